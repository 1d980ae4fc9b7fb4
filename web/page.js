// The page around marledit: the folder the program runs in, the files going in (picker or
// drop) and coming out (a download link for each file the program writes), the size and
// look of the picture and the pointer drawn over it, and the start and end of each run.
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
  lastProgram: null,    // the module of the last run, ended or not
  running: false,
  square: false,        // square pixels; otherwise the 4:3 look of the old screens
  box: {width: kWidth, height: kHeight},  // the picture on screen, in device pixels
  middle: null,         // the 4:3 look's picture scaled up by whole numbers
  pointer: {x: 0, y: 0, visible: false},  // the arrow, in picture pixels
};

const $ = (id) => document.getElementById(id);

// The picture's box in screen pixels (CSS pixels are not screen pixels where the device
// pixel ratio is not 1). Square pixels: the largest whole multiple of 320x200 that fits the
// window. The 4:3 look: the largest 4:3 rectangle that fits, as a 4:3 monitor showed the
// 200 lines.
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const roomWidth = (window.innerWidth - 16) * ratio;
  const roomHeight = (window.innerHeight - 140) * ratio;
  if (page.square) {
    const scale = Math.max(1, Math.floor(Math.min(roomWidth / kWidth, roomHeight / kHeight)));
    page.box = {width: kWidth * scale, height: kHeight * scale};
  } else {
    const width = Math.max(kWidth, 4 * Math.floor(Math.min(roomWidth, roomHeight * 4 / 3) / 4));
    page.box = {width, height: width * 3 / 4};
  }
  document.body.classList.toggle('aspect', !page.square);
  $('stage').style.width = `${page.box.width / ratio}px`;
  $('stage').style.height = `${page.box.height / ratio}px`;
  $('pointer').style.transform =
      `scale(${page.box.width / ratio / kWidth}, ${page.box.height / ratio / kHeight})`;
  $('look').width = page.box.width;
  $('look').height = page.box.height;
  paintLook();
  showPointer(page.pointer.x, page.pointer.y, page.pointer.visible);
}

// The 4:3 look of the canvas `screen` (which keeps the program's 320x200 frame): each axis
// scaled up by the largest whole number that fits the box, pixel by pixel, then smoothly
// to the box.
function paintLook() {
  if (page.square) return;
  const look = $('look');
  const middle = page.middle || (page.middle = document.createElement('canvas'));
  const width = kWidth * Math.max(1, Math.floor(look.width / kWidth));
  const height = kHeight * Math.max(1, Math.floor(look.height / kHeight));
  if (middle.width !== width || middle.height !== height) {
    middle.width = width;
    middle.height = height;
  }
  const sharp = middle.getContext('2d');
  sharp.imageSmoothingEnabled = false;
  sharp.drawImage($('screen'), 0, 0, width, height);
  const smooth = look.getContext('2d');
  smooth.imageSmoothingEnabled = true;
  smooth.imageSmoothingQuality = 'low';
  smooth.drawImage(middle, 0, 0, look.width, look.height);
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
  page.pointer = {x, y, visible};
  const arrow = $('pointer');
  const ratio = window.devicePixelRatio || 1;
  arrow.style.display = visible ? 'block' : 'none';
  arrow.style.left = `${x * page.box.width / ratio / kWidth}px`;
  arrow.style.top = `${y * page.box.height / ratio / kHeight}px`;
}

// DOS names are the same in capitals and small letters (the program's files find them so).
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
    if (stream.marlWritten && stream.path && !page.placing) {
      const name = stream.path.split('/').pop();
      offer(name, FS.readFile(stream.path));
    }
    return result;
  };
}

// A file put into the folder by the page itself: not offered, not unsaved work.
page.place = (name, bytes) => {
  page.folder.set(name, bytes);
  if (!page.program) return;
  page.placing = true;
  try {
    page.program.FS.writeFile(name, bytes);
  } finally {
    page.placing = false;
  }
};

async function addFiles(files) {
  for (const file of files) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      $('status').textContent = `${file.name} could not be read.`;  // a dropped folder, say
      continue;
    }
    page.folder.set(file.name, bytes);
    if (page.program) page.program.FS.writeFile(file.name, bytes);
  }
  if (!page.running && hasGameFile()) start();
}

function report(text) {
  $('report').textContent += text.replace(/\r/g, '');
  $('report').hidden = false;
}

async function start() {
  $('again').hidden = true;
  $('report').hidden = true;
  $('report').textContent = '';
  $('status').textContent = 'Running: F2 saves, F3 loads, Esc and a key ends.';
  page.running = true;
  const program = await Marledit({
    marlPointer: showPointer,
    marlFrame: paintLook,
    // Standard output (the reports) shows under the canvas, as a terminal would show it.
    marlStdout: report,
    marlReport: report,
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
  page.program = page.lastProgram = program;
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
$('square').addEventListener('change', (event) => {
  page.square = event.target.checked;
  fit();
});
$('again').addEventListener('click', () => {
  if (hasGameFile()) start();
});
page.square = $('square').checked;  // a reload may keep the box ticked
fit();
drawArrow();
