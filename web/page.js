// The page around marledit: the folder the program runs in, the files going in (picker or
// drop) and coming out (a download link for each file the program writes), the scale of
// the canvas and the pointer drawn over it, and the start and end of each run.
'use strict';

const kGameFile = 'vandrel2.exe';
const kWidth = 320;
const kHeight = 200;

// The pointer of the graphics modes: 'X' outline, '#' fill, hot spot at the top left.
const kArrow = [
  'X..........', 'XX.........', 'X#X........', 'X##X.......', 'X###X......', 'X####X.....',
  'X#####X....', 'X######X...', 'X#######X..', 'X########X.', 'X#####XXXXX', 'X##X##X....',
  'X#X.X##X...', 'XX...X##X..', 'X....X##X..', '.....XXXX..',
];

// The page's state; `window.page` for a look from the browser's console or a test.
const page = window.page = {
  folder: new Map(),    // name -> bytes: the program's current folder between runs
  unsaved: new Set(),   // names written by the program and not yet downloaded
  program: null,        // the running module, if any
  running: false,
  scale: 1,
};

const $ = (id) => document.getElementById(id);

// The largest whole number of screen pixels a picture pixel that fits the window, in CSS
// pixels (which are not screen pixels where the device pixel ratio is not 1).
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const room = Math.min((window.innerWidth - 16) * ratio / kWidth,
                        (window.innerHeight - 140) * ratio / kHeight);
  page.scale = Math.max(1, Math.floor(room)) / ratio;
  $('stage').style.width = `${kWidth * page.scale}px`;
  $('stage').style.height = `${kHeight * page.scale}px`;
  $('pointer').style.transform = `scale(${page.scale})`;
}

function drawArrow() {
  const ctx = $('pointer').getContext('2d');
  const image = ctx.createImageData(11, 16);
  kArrow.forEach((row, y) => [...row].forEach((c, x) => {
    const at = (y * 11 + x) * 4;
    const v = c === '#' ? 255 : 0;
    image.data.set([v, v, v, c === '.' ? 0 : 255], at);
  }));
  ctx.putImageData(image, 0, 0);
}

function showPointer(x, y, visible) {
  const arrow = $('pointer');
  arrow.style.display = visible ? 'block' : 'none';
  arrow.style.left = `${x * page.scale}px`;
  arrow.style.top = `${y * page.scale}px`;
}

function hasGameFile() {
  return [...page.folder.keys()].some((name) => name.toLowerCase() === kGameFile);
}

function offer(name, bytes) {
  page.folder.set(name, bytes);
  page.unsaved.add(name);
  const list = $('saved');
  for (const old of [...list.querySelectorAll('a')])
    if (old.download === name) {
      URL.revokeObjectURL(old.href);
      old.parentElement.remove();
    }
  const link = document.createElement('a');
  link.download = name;
  link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  link.textContent = `${name} (${bytes.length} bytes)`;
  // Only the user's own click counts as kept: the browser may have held the offer back.
  link.addEventListener('click', (event) => {
    if (event.isTrusted) page.unsaved.delete(name);
  });
  const item = document.createElement('li');
  item.append(link);
  list.append(item);
  // Offered at once; a browser may hold an .exe back, and the link stays for later.
  link.click();
}

// Every file the program closes after writing to it is offered as a download.
function watchWrites(FS) {
  const write = FS.write;
  const close = FS.close;
  FS.write = function (stream, ...rest) {
    stream.marlWritten = true;
    return write.call(FS, stream, ...rest);
  };
  FS.close = function (stream) {
    const result = close.call(FS, stream);
    if (stream.marlWritten && stream.path) {
      const name = stream.path.split('/').pop();
      offer(name, FS.readFile(stream.path));
    }
    return result;
  };
}

async function addFiles(files) {
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    page.folder.set(file.name, bytes);
    if (page.program) page.program.FS.writeFile(file.name, bytes);
  }
  if (!page.running && hasGameFile()) start();
}

async function start() {
  $('again').hidden = true;
  $('report').hidden = true;
  $('report').textContent = '';
  $('status').textContent = 'Running: F2 saves, F3 loads, Esc and a key ends.';
  page.running = true;
  const program = await Marledit({
    marlPointer: showPointer,
    marlStdout: (text) => console.log(text),
    marlReport: (text) => {
      $('report').textContent += text.replace(/\r/g, '');
      $('report').hidden = false;
    },
    marlEnded: (status) => {
      page.running = false;
      page.program = null;
      showPointer(0, 0, false);
      $('status').textContent = `The program ended (status ${status}).`;
      $('again').hidden = false;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  });
  page.program = program;
  for (const [name, bytes] of page.folder) program.FS.writeFile(name, bytes);
  watchWrites(program.FS);
  $('screen').focus();
  program.callMain([]);
}

window.addEventListener('resize', fit);
matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', fit);
window.addEventListener('beforeunload', (event) => {
  if (page.running || page.unsaved.size > 0) {
    event.preventDefault();
    event.returnValue = '';
  }
});
$('open').addEventListener('change', (event) => addFiles([...event.target.files]));
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  addFiles([...event.dataTransfer.files]);
});
$('screen').addEventListener('mousedown', () => $('screen').focus());
$('screen').addEventListener('contextmenu', (event) => event.preventDefault());
$('again').addEventListener('click', () => {
  if (hasGameFile()) start();
});
fit();
drawArrow();
