// The page around marledit: the folder the program runs in, the files going in (picker or
// drop) and coming out (a download link for each file the program writes), the size and
// look of the picture and the pointer drawn over it, and the start and end of each run.
'use strict';

const kGameFile = 'vandrel2.exe';
const kWidth = 320;
const kHeight = 200;
const kRing = 5;  // the focus ring around the picture, in CSS pixels

// The pointer of the graphics modes: 'X' outline, '#' fill, hot spot at the top left.
const kArrow = [
  'X..........', 'XX.........', 'X#X........', 'X##X.......', 'X###X......', 'X####X.....',
  'X#####X....', 'X######X...', 'X#######X..', 'X########X.', 'X#####XXXXX', 'X##X##X....',
  'X#X.X##X...', 'XX...X##X..', 'X....X##X..', '.....XXXX..',
];

// The page's state; `window.page` for a look from the browser's console or a test.
const page = window.page = {
  folder: new Map(),    // name -> bytes: the program's current folder between runs
  written: new Set(),   // paths the program wrote to since its main loop last waited
  unsaved: new Set(),   // names offered as downloads and not yet taken through their link
  putting: false,       // the page itself writes into the program's folder
  program: null,        // the running module, if any
  lastProgram: null,    // the module of the last run, ended or not
  running: false,
  edited: false,        // the running editor's terrain differs from what it last read or wrote
  waiting: 'other',     // what the program waits in: 'editing', 'prompt' or 'other'
  square: false,        // square pixels; otherwise the 4:3 look of the old screens
  box: {width: kWidth, height: kHeight},  // the picture on screen, in device pixels
  middle: null,         // the 4:3 look's picture scaled up by whole numbers
  pointer: {x: 0, y: 0, visible: false},  // the arrow, in picture pixels
  statusText: '',       // the editor's latest status line
  statusShown: -Infinity,  // when the line was last put up (performance.now())
  statusTimer: 0,       // the wait before the next one may go up, if one is asked for
  statusFrame: 0,       // the animation frame that puts it up, if one is asked for
  statusHeld: 0,        // its read-out timer
  next: null,           // what starts once the running program has ended
  starting: [],         // what each wants of the next run's module before the program starts
};

const $ = (id) => document.getElementById(id);

// The program's code, fetched and compiled as it streams in while the page loads (from the
// page's head, index.html); each run makes its own instance of it.
const code = window.marlCode;

function instantiate(imports, done) {
  code.then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch(() => { $('status').textContent = 'The program did not load.'; });
  return {};
}

// The picture's box in screen pixels (CSS pixels are not screen pixels where the device
// pixel ratio is not 1), in the room the page's layout leaves it, less the focus ring.
// Square pixels: the largest whole multiple of 320x200 that fits. The 4:3 look: the largest
// 4:3 rectangle that fits, as a 4:3 monitor showed the 200 lines.
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const room = $('room');
  const roomWidth = (room.clientWidth - 2 * kRing) * ratio;
  const roomHeight = (room.clientHeight - 2 * kRing) * ratio;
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
  page.arrowScale = `scale(${page.box.width / ratio / kWidth}, ${page.box.height / ratio / kHeight})`;
  $('look').width = page.box.width;
  $('look').height = page.box.height;
  paintLook();
  showPointer(page.pointer.x, page.pointer.y, page.pointer.visible);
}

// The 4:3 look of the canvas `screen` (which keeps the program's 320x200 frame): each axis
// scaled up by the largest whole number that fits the box, pixel by pixel, then smoothly
// (a context's default) to the box. Only the picture's `bands` changed, each rows [first,
// end) and, where it gives them, only columns [left, right) of them: each step redraws only
// what they reach, the smoothing's neighbours included, clipped out of the same drawing of
// the whole, so that its pixels are a whole redraw's.
function paintLook(bands = [[0, kHeight]]) {
  if (page.square) return;
  const look = $('look');
  const across = $('screen').width;  // picture columns: 640 for the text screen
  const middle = page.middle || (page.middle = document.createElement('canvas'));
  const width = kWidth * Math.max(1, Math.floor(look.width / kWidth));
  const height = kHeight * Math.max(1, Math.floor(look.height / kHeight));
  if (middle.width !== width || middle.height !== height) {
    middle.width = width;
    middle.height = height;
    bands = [[0, kHeight]];
  }
  const clipped = (context, parts, from) => {
    const {width, height} = context.canvas;
    context.save();
    context.beginPath();
    for (const [top, bottom, left, right] of parts) context.rect(left, top, right - left, bottom - top);
    context.clip();
    context.drawImage(from, 0, 0, width, height);
    context.restore();
  };
  const sharp = middle.getContext('2d');
  sharp.imageSmoothingEnabled = false;
  const parts = bands.map(([first, end, left = 0, right = across]) => [first, end, left, right]);
  clipped(sharp, parts.map(([first, end, left, right]) => [
    first * height / kHeight, end * height / kHeight, left * width / across, right * width / across,
  ]), $('screen'));
  // The smoothing reads a middle row or column beyond each part: at most two of the look's.
  const down = look.height / kHeight;  // look rows per picture row
  const along = look.width / across;  // look columns per picture column
  clipped(look.getContext('2d'), parts.map(([first, end, left, right]) => [
    Math.max(0, Math.floor(first * down) - 3), Math.min(look.height, Math.ceil(end * down) + 3),
    Math.max(0, Math.floor(left * along) - 3), Math.min(look.width, Math.ceil(right * along) + 3),
  ]), middle);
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

// The arrow moves on a layer of its own, at a whole device pixel: nothing else is laid out or
// painted again.
function showPointer(x, y, visible) {
  page.pointer = {x, y, visible};
  const arrow = $('pointer');
  const ratio = window.devicePixelRatio || 1;
  arrow.style.display = visible ? 'block' : 'none';
  const left = Math.round(x * page.box.width / kWidth) / ratio;
  const top = Math.round(y * page.box.height / kHeight) / ratio;
  arrow.style.transform = `translate(${left}px, ${top}px) ${page.arrowScale}`;
}

// DOS names are the same in capitals and small letters (the program's files find them so).
function hasGameFile() {
  return [...page.folder.keys()].some((name) => name.toLowerCase() === kGameFile);
}

// The entry of `name` in the list of saved files, newest first, with a link to `bytes`;
// `download` offers it at once (a browser may hold an .exe back: the link stays for later).
function list(name, bytes, download) {
  const list = $('saved');
  for (const old of [...list.children])
    if (old.dataset.name === name) {
      URL.revokeObjectURL(old.querySelector('a').href);
      old.remove();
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
  item.dataset.name = name;
  item.append(link);
  list.prepend(item);
  if (download) {
    page.unsaved.add(name);
    link.click();
  } else {
    page.unsaved.delete(name);
  }
}

// A file the page puts into the program's folder (opened, dropped, the sample, an imported
// terrain): never offered back nor counted as unsaved; `listed` shows it with its link.
function put(name, bytes, listed = false) {
  page.folder.set(name, bytes);
  if (page.program) {
    page.written.delete(page.program.FS.cwd() + '/' + name);
    page.putting = true;
    try {
      page.program.FS.writeFile(name, bytes);
    } finally {
      page.putting = false;
    }
  }
  if (listed) list(name, bytes, false);
}
page.put = put;

// Every file the program writes is offered once its command has finished: when the main
// loop waits again, or the program has ended, with the bytes on disk then.
function watchWrites(FS) {
  const write = FS.write;
  FS.write = function (stream, ...rest) {
    if (!page.putting && stream.path) page.written.add(stream.path);
    return write.call(FS, stream, ...rest);
  };
}

function offerWritten(FS) {
  for (const path of page.written) {
    if (!FS.analyzePath(path).exists) continue;
    const name = path.split('/').pop();
    const bytes = FS.readFile(path);
    page.folder.set(name, bytes);
    list(name, bytes, true);
  }
  page.written.clear();
}

// What the program waits in: the name prompt shows the text field that types into it.
function waitingIn(wait) {
  page.waiting = wait;
  document.body.dataset.waiting = wait;
  if (wait === 'editing' && page.program) offerWritten(page.program.FS);
  const typing = $('typing');
  const shown = wait === 'prompt';
  if (typing.hidden === !shown) return;
  typing.hidden = !shown;
  $('type').value = '';
  page.typed = '';
  if (shown && page.fromButton) $('type').focus();
  if (!shown && document.activeElement === $('type')) $('screen').focus();
}

// A key to the program as the keyboard would give it, at the canvas.
function sendKey(init) {
  $('screen').dispatchEvent(new KeyboardEvent('keydown', {bubbles: true, cancelable: true, ...init}));
}


async function addFiles(files) {
  for (const file of files) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      $('status').textContent = `${file.name} could not be read.`;  // a dropped folder, say
      continue;
    }
    put(file.name, bytes);
  }
  if (!page.running && hasGameFile()) start();
}

// The editor's status line: the file, a star while unsaved, the column and height under the
// pointer. Put up at most ten times a second, whatever the rate it comes at (the last one
// always), with an animation frame, in a fixed box laid out alone (no flex item); live to a
// screen reader once it holds still for half a second.
const kStatusPace = 100;  // ms

function showStatus(text) {
  page.statusText = text;
  page.edited = text.startsWith('*');
  if (page.statusTimer || page.statusFrame) return;
  const wait = page.statusShown + kStatusPace - performance.now();
  if (wait > 0) {
    page.statusTimer = setTimeout(() => {
      page.statusTimer = 0;
      putStatus();
    }, wait);
  } else {
    putStatus();
  }
}

function putStatus() {
  page.statusFrame = requestAnimationFrame(() => {
    page.statusFrame = 0;
    page.statusShown = performance.now();
    const line = $('status');
    line.ariaLive = 'off';
    line.textContent = page.statusText;
    clearTimeout(page.statusHeld);
    page.statusHeld = setTimeout(() => {
      line.ariaLive = null;
      line.textContent = line.textContent;
    }, 500);
  });
}

function report(text) {
  $('report').textContent += text.replace(/\r/g, '');
  $('report').hidden = false;
}

// The sample game file, made by the program's own generator in the module.
function sampleFile(program) {
  program._marl_make_sample();
  return program.marlSample;
}

// The program's script comes after this one: a start asked for while it is still on its way
// (the page's controls work as soon as they show) waits for it.
const scriptsRun = new Promise((resolve) => {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', resolve);
  else resolve();
});

// Starts the program in the page's folder; `sample` first replaces the folder with the
// sample game file alone.
async function start(sample = false) {
  $('again').hidden = true;
  $('report').hidden = true;
  $('report').textContent = '';
  $('status').textContent = 'Running: F2 saves, F3 loads, Esc and a key ends.';
  page.running = true;
  page.edited = false;
  page.written.clear();
  await scriptsRun;
  const program = await Marledit({
    marlPointer: showPointer,
    marlStatus: showStatus,
    // Read at the start, and again at each change of the box while the editor runs.
    marlJoined: () => $('joined').checked,
    // Read as the editor starts.
    marlClassic: () => $('classic').checked,
    marlTool: () => page.tool,
    marlPromptAsks: (asks) => { $('type-label').textContent = `${asks}:`; },
    marlClipboardRefused: (what) => {
      $('clipboard-note').textContent = `The browser did not let the editor ${what} the clipboard.`;
      $('clipboard-note').hidden = false;
    },
    marlFrame: paintLook,
    marlWaiting: waitingIn,
    // Standard output (the reports) shows under the canvas, as a terminal would show it.
    marlStdout: report,
    marlReport: report,
    marlEnded: (status) => {
      offerWritten(program.FS);
      page.running = false;
      page.program = null;
      waitingIn('other');
      showPointer(0, 0, false);
      clearTimeout(page.statusTimer);
      cancelAnimationFrame(page.statusFrame);
      page.statusTimer = page.statusFrame = 0;
      $('status').textContent = `The program ended (status ${status}).`;
      $('again').hidden = false;
      const next = page.next;
      page.next = null;
      if (next) next();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    instantiateWasm: instantiate,
  });
  if (sample) page.folder = new Map([[kGameFile, sampleFile(program)]]);
  page.program = page.lastProgram = program;
  for (const [name, bytes] of page.folder) put(name, bytes);
  watchWrites(program.FS);
  for (const use of page.starting.splice(0)) use(program);
  $('screen').focus();
  program.callMain([]);
}

// Leaving, or another start, loses the running editor's unsaved edits and the offers not
// taken.
function workAtStake() {
  return (page.running && page.edited) || page.unsaved.size > 0;
}

function trySample() {
  if (page.running && !page.program) return;  // a run is on its way already
  if (workAtStake() &&
      !confirm('Start the sample landscape? Unsaved edits and the files not downloaded are ' +
               'lost.'))
    return;
  if (!page.running) {
    start(true);
    return;
  }
  page.next = () => start(true);
  page.program.marlEndAsked = true;
  if (page.program.marlWake) page.program.marlWake();
}

window.addEventListener('resize', fit);
matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', fit);
window.addEventListener('beforeunload', (event) => {
  if (workAtStake()) {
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
$('screen').addEventListener('touchstart', () => $('screen').focus(), {passive: true});
$('screen').addEventListener('keydown', (event) => {
  if (event.isTrusted) page.fromButton = false;
});
// The keys a phone has not: each button gives its key to the program.
const kKeyButtons = {
  'key-f1': {key: 'F1'}, 'key-f2': {key: 'F2'}, 'key-f3': {key: 'F3'},
  'key-esc': {key: 'Escape'}, 'key-undo': {key: 'z', ctrlKey: true},
  'key-redo': {key: 'y', ctrlKey: true}, 'key-enter': {key: 'Enter'},
};
for (const [id, init] of Object.entries(kKeyButtons)) {
  // A press leaves the focus where it was: on the canvas, or in the name's text field.
  $(id).addEventListener('mousedown', (event) => event.preventDefault());
  $(id).addEventListener('click', () => {
    if (!page.running) return;
    if (document.activeElement !== $('type')) $('screen').focus();
    sendKey(init);
    page.fromButton = true;
  });
}
// The tools' buttons. The two toggles make the left button and one finger draw straight
// lines or flat strokes; each other button gives its key with the pointer put back first
// where the view was last touched or clicked, so that the range's ends and a paste land on
// that column.
page.tool = '';
for (const tool of ['line', 'flat']) {
  $(`tool-${tool}`).addEventListener('click', () => {
    page.tool = page.tool === tool ? '' : tool;
    for (const other of ['line', 'flat'])
      $(`tool-${other}`).setAttribute('aria-pressed', String(page.tool === other));
  });
}
const kToolKeys = {
  'range-first': '[', 'range-last': ']', 'range-clear': 'Backspace', 'range-fill': 'f',
  'range-ramp': 'l', 'range-smooth': 's', 'range-copy': 'c', 'range-paste': 'v',
  'range-mirror': 'm', 'range-raise': '+', 'range-lower': '-', 'reference': 'F4',
};
const noteSpot = (event) => {
  const box = $('screen').getBoundingClientRect();
  const point = event.touches ? event.touches[0] : event;
  if (!point) return;
  const fx = (point.clientX - box.left) / box.width;
  const fy = (point.clientY - box.top) / box.height;
  if (fx >= 0 && fx < 1 && fy >= 0 && fy < 180 / 200) page.spot = {fx, fy};
};
for (const kind of ['pointerdown', 'pointermove', 'touchstart', 'touchmove'])
  $('screen').addEventListener(kind, noteSpot, {passive: true});
for (const [id, key] of Object.entries(kToolKeys)) {
  $(id).addEventListener('mousedown', (event) => event.preventDefault());
  $(id).addEventListener('click', () => {
    if (!page.running) return;
    $('screen').focus();
    if (page.spot) {
      const box = $('screen').getBoundingClientRect();
      document.dispatchEvent(new PointerEvent('pointermove', {
        bubbles: true, buttons: 0, clientX: box.left + page.spot.fx * box.width,
        clientY: box.top + page.spot.fy * box.height}));
    }
    sendKey({key});
    page.fromButton = true;
  });
}
// The name prompt's text field: what is typed goes to the program key by key (printable
// ASCII, as the keyboard gives it), a change inside the text as Backspaces and the rest again.
// Any other character goes to the program too, which refuses it aloud, and leaves the field.
page.typed = '';
$('type').addEventListener('input', () => {
  const now = $('type').value.replace(/[^ -~]/g, '');
  const before = page.typed;
  let same = 0;
  while (same < before.length && same < now.length && before[same] === now[same]) ++same;
  for (let i = same; i < before.length; ++i) sendKey({key: 'Backspace'});
  for (const c of now.slice(same)) sendKey({key: c});
  for (const c of $('type').value) if (c > '~') sendKey({key: c});
  page.typed = now;
  if ($('type').value !== now) $('type').value = now;
});
$('type').addEventListener('keydown', (event) => {
  if (event.key === 'Backspace' && $('type').value === '') sendKey({key: 'Backspace'});
  if (event.key === 'Escape') sendKey({key: 'Escape'});
});
$('typing').addEventListener('submit', (event) => {
  event.preventDefault();
  $('type').value = '';
  page.typed = '';
  sendKey({key: 'Enter'});
});
$('sample').addEventListener('click', trySample);
$('screen').addEventListener('contextmenu', (event) => event.preventDefault());
$('joined').addEventListener('change', () => page.program?._marl_options_changed());
$('square').addEventListener('change', (event) => {
  page.square = event.target.checked;
  fit();
});
$('again').addEventListener('click', () => {
  if (hasGameFile()) start();
});
// The site kept for use offline (and the page installable as an app), once the page has
// loaded it: the worker finds it in the browser's cache.
if ('serviceWorker' in navigator) {
  addEventListener('load', () => code.finally(() => navigator.serviceWorker.register('sw.js'))
      .catch(() => {}));
}
page.square = $('square').checked;  // a reload may keep the box ticked
fit();
drawArrow();
