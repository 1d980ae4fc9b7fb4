// End-to-end in the browser: serves the page's folder on 127.0.0.1, drives it in the system's
// headless Chromium and checks the canvas's pixels and the end of the program.
//   node page_test.js SITE_DIR MKGAME EXPECTED_PAGE
// (the tools may be the browser build's .js files, run here by node). EXPECTED_PAGE renders
// what the headless host shows after the same steps; the canvas must show exactly that.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const kBlock = 42563;
const kColumns = 3000;
const kPainted = {first: 150, last: 160, row: 40};
const kFlatHeight = 100;
const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

function serve(root) {
  const server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const kEga = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];

function run(tool, args, cwd) {
  if (tool.endsWith('.js')) execFileSync(process.execPath, [tool, ...args], {cwd});
  else execFileSync(tool, args, {cwd});
}

// The headless host's page after `steps`, run in `folder`, as colour triples.
function expectedPage(tool, folder, steps) {
  const out = path.join(folder, 'expected.page');
  run(tool, [out, ...steps.flat().map(String)], folder);
  const indices = fs.readFileSync(out);
  fs.rmSync(out);
  return Array.from(indices, (i) => [kEga[i] >> 16, (kEga[i] >> 8) & 255, kEga[i] & 255].join(','));
}

function pageDifferences(pixels, expected) {
  const errors = [];
  for (let y = 0; y < 200; ++y)
    for (let x = 0; x < 320; ++x)
      if (pixels.at(x, y) !== expected[y * 320 + x])
        errors.push(`(${x},${y}) ${pixels.at(x, y)} not ${expected[y * 320 + x]}`);
  return errors;
}

async function until(what, test, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const result = await test();
    if (result) return result;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The canvas as colour triples, read back with getImageData.
async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.width, c.height, Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)];
  });
  const [width, height, rgba] = data;
  return {width, height, at: (x, y) => rgba.slice((y * width + x) * 4, (y * width + x) * 4 + 3).join(',')};
}

// What the view at ViewLeft 0 shows after the drag: the ground line, the separator, the
// overview's first segment in light magenta.
function viewErrors(pixels, heights) {
  const white = '255,255,255';
  const errors = [];
  if (pixels.width !== 320 || pixels.height !== 200) errors.push(`canvas ${pixels.width}x${pixels.height}`);
  for (let x = 0; x < 320; ++x) {
    const y = 199 - heights[x];
    if (y >= 0 && y <= 180 && pixels.at(x, y) !== white) errors.push(`column ${x}: no ground at row ${y}`);
  }
  for (let x = kPainted.first; x <= kPainted.last; ++x)
    if (pixels.at(x, kPainted.row) !== white) errors.push(`painted column ${x} not at row ${kPainted.row}`);
  for (let x = 0; x < 320; ++x)
    if (pixels.at(x, 181) === '0,0,0') errors.push(`separator missing at ${x}`);
  if (pixels.at(169, 184) !== '255,85,255') errors.push(`overview at ${pixels.at(169, 184)}`);
  return errors;
}

async function main() {
  const [site, mkgame, expectedTool] = process.argv.slice(2).map((p) => path.resolve(p));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'marledit-web-'));
  const game = path.join(work, 'vandrel2.exe');
  run(mkgame, [game]);
  const heights = Array.from(fs.readFileSync(game).subarray(kBlock, kBlock + kColumns));
  for (let c = kPainted.first; c <= kPainted.last; ++c) heights[c] = 199 - kPainted.row;

  const server = await serve(site);
  const args = ['--headless=new', '--window-size=1024,768'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args});
  const timings = {};
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'deny'});
    await page.setViewport({width: 1024, height: 768});
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    const started = Date.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/`, {waitUntil: 'load'});
    timings.load = Date.now() - started;

    const open = await page.$('#open');
    await open.uploadFile(game);
    const opened = Date.now();
    await until('the first picture', async () => (await canvasPixels(page)).at(0, 181) !== '0,0,0');
    timings.firstPicture = Date.now() - opened;

    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {left: r.left, top: r.top, scale: r.width / 320};
    });
    const at = (x, y) => page.mouse.move(box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale);
    // Drag across the main view at row 40: columns 150 to 160 of the terrain (the view
    // starts at ViewLeft 100), then a click in the overview box goes to ViewLeft 0.
    await at(50, kPainted.row);
    await page.mouse.down();
    for (let x = 50; x <= 60; ++x) await at(x, kPainted.row);
    await page.mouse.up();
    await at(177, 190);
    await page.mouse.down();
    await page.mouse.up();
    await at(5, 196);
    const dragSteps = [['p', 0, 50, kPainted.row], ['p', 1, 50, kPainted.row]];
    for (let x = 51; x <= 60; ++x) dragSteps.push(['p', 1, x, kPainted.row]);
    dragSteps.push(['p', 0, 60, kPainted.row], ['p', 0, 177, 190], ['p', 1, 177, 190],
                   ['p', 0, 177, 190], ['p', 0, 5, 196]);
    const afterDrag = expectedPage(expectedTool, work, dragSteps);
    let errors = [];
    await until('the view after the drag', async () => {
      const pixels = await canvasPixels(page);
      errors = [...viewErrors(pixels, heights), ...pageDifferences(pixels, afterDrag)];
      return errors.length === 0;
    }, 5000).catch(() => {});
    if (errors.length) throw new Error(`view: ${errors.slice(0, 10).join('; ')}`);

    // A copy with level ground dropped on the page goes into the program's folder; F3 of its
    // name brings its heights in.
    const flat = Buffer.from(fs.readFileSync(game));
    flat.fill(kFlatHeight, kBlock, kBlock + kColumns);
    fs.writeFileSync(path.join(work, 'flat.exe'), flat);
    const afterLoad = expectedPage(expectedTool, work, [...dragSteps, ['s', 61], ['t', 'flat'], ['k', 13]]);
    await page.evaluate((name, base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], name));
      document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true}));
    }, 'flat.exe', flat.toString('base64'));
    // The editor's keys are kept from the browser while the canvas has focus.
    await page.evaluate(() => {
      window.keysSeen = [];
      window.addEventListener('keydown', (e) => window.keysSeen.push(`${e.key}:${e.defaultPrevented}`));
    });
    await page.keyboard.press('F3');
    await page.keyboard.type('flat');
    await page.keyboard.press('Enter');
    await until('the loaded heights', async () => {
      const pixels = await canvasPixels(page);
      errors = [];
      for (let x = 0; x < 320; ++x)
        if (pixels.at(x, 199 - kFlatHeight) !== '255,255,255') errors.push(`no level ground at ${x}`);
      errors.push(...pageDifferences(pixels, afterLoad));
      return errors.length === 0;
    }, 5000).catch(() => {});
    if (errors.length) throw new Error(`after F3: ${errors.slice(0, 10).join(', ')}`);
    const seen = (await page.evaluate(() => window.keysSeen)).join(' ');
    if (seen !== 'F3:true f:true l:true a:true t:true Enter:true') throw new Error(`keys: ${seen}`);

    // A file written in the program's folder is listed at once as a link to its bytes (the
    // page's side of F2's copy, which the page cannot make yet).
    const bytes = await page.evaluate(async () => {
      const FS = window.page.program.FS;
      const stream = FS.open('written.exe', 'w');
      FS.write(stream, new Uint8Array([77, 90, 0, 255]), 0, 4);
      FS.close(stream);
      const link = document.querySelector('#saved a[download="written.exe"]');
      return link ? Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())) : null;
    });
    if (!bytes || bytes.join(',') !== '77,90,0,255') throw new Error(`saved link: ${bytes}`);

    // Esc and one more key end the program; the page offers to start again.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Space');
    await until('the end', () => page.evaluate(() => !document.getElementById('again').hidden));
    const status = await page.$eval('#status', (e) => e.textContent);
    if (!/status 0\)/.test(status)) throw new Error(`end: ${status}`);
    const lastScreen = await canvasPixels(page);
    if (lastScreen.at(0, 181) === '0,0,0') throw new Error('the canvas lost the last screen');

    // Start again: a new run in the same folder, ended the same way.
    await page.click('#again');
    await until('the second run', () => page.evaluate(() => window.page.running && window.page.program !== null));
    await page.focus('#screen');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Space');
    await until('the second end', () => page.evaluate(() => !document.getElementById('again').hidden));
    if (problems.length) throw new Error(`page errors: ${problems.join('; ')}`);

    // The written file was offered but never taken through its link: leaving asks first.
    let asked = false;
    page.once('dialog', async (dialog) => {
      asked = dialog.type() === 'beforeunload';
      await dialog.accept();
    });
    await page.reload({waitUntil: 'load'});
    if (!asked) throw new Error('leaving with a file not downloaded did not ask');
    timings.total = Date.now() - started;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(`page load ${timings.load} ms, first picture ${timings.firstPicture} ms, run ${timings.total} ms`);
  console.log('web end-to-end: 1 passed, 0 failed');
}

main().catch((error) => {
  console.error(`FAIL: ${error.message}`);
  console.log('web end-to-end: 0 passed, 1 failed');
  process.exit(1);
});
