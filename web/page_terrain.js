// The page's terrain forms: "Export terrain" as PNG, CSV and TER of the terrain in the editor
// now, "Import terrain" into a copy of the game in the page's folder, and for each saved copy
// its BPS patch against the game file. The forms themselves are marlterrain's own code, in the
// program's module (terrain_exports.cpp); pictures are decoded by the browser.
'use strict';

(() => {
  const kColumns = 3000;
  const kBlockOffset = 42563;
  const kKinds = {ter: 0, csv: 1, png: 2};
  const kTypes = {ter: 'application/octet-stream', csv: 'text/csv', png: 'image/png'};
  const $ = (id) => document.getElementById(id);
  // The running program's module, or the last one's: it holds the forms' code.
  const module = () => window.page.program || window.page.lastProgram;

  const gameName = () =>
    [...window.page.folder.keys()].find((name) => name.toLowerCase() === 'vandrel2.exe');

  // Bytes into the module's memory for the length of `use`.
  function withBytes(forms, bytes, use) {
    const at = forms._malloc(Math.max(1, bytes.length));
    forms.HEAPU8.set(bytes, at);
    try {
      return use(at);
    } finally {
      forms._free(at);
    }
  }

  const result = (forms) => forms.HEAPU8.slice(forms._marl_result(),
                                               forms._marl_result() + forms._marl_result_size());

  // The terrain as the editor has it now: the running (or last) program's heights, else the
  // game file's block; null before there is either.
  function currentTerrain() {
    const program = module();
    if (program) {
      const at = program._marl_heights() / 2;
      return Uint8Array.from(program.HEAP16.subarray(at, at + kColumns), (h) => h & 255);
    }
    const game = gameName() && window.page.folder.get(gameName());
    if (!game) return null;
    const block = new Uint8Array(kColumns);
    block.set(game.subarray(kBlockOffset, kBlockOffset + kColumns));
    return block;
  }

  function say(text) {
    $('import-status').textContent = text;
  }

  // The link's bytes are made as it is clicked, from the terrain at that moment.
  function exportLink(kind) {
    const link = $(`export-${kind}`);
    link.addEventListener('click', (event) => {
      const forms = module();
      const terrain = forms && currentTerrain();
      if (!terrain) {
        event.preventDefault();
        say('Open vandrel2.exe first: there is no terrain to export yet.');
        return;
      }
      forms.HEAPU8.set(terrain, forms._marl_terrain());
      forms._marl_export(kKinds[kind]);
      if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([result(forms)], {type: kTypes[kind]}));
    });
  }

  async function decodePicture(file) {
    const bitmap = await createImageBitmap(file, {colorSpaceConversion: 'none',
                                                  premultiplyAlpha: 'none'});
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    return context.getImageData(0, 0, canvas.width, canvas.height);
  }

  async function importTerrain(file) {
    const dot = file.name.lastIndexOf('.');
    const extension = dot < 0 ? '' : file.name.slice(dot + 1).toLowerCase();
    if (!(extension in kKinds)) {
      say(`${file.name}: not a terrain (.png, .csv or .ter).`);
      return;
    }
    const stem = file.name.slice(0, dot).slice(0, 8).toLowerCase();
    const name = `${stem}.exe`;
    const forms = module();
    if (!gameName() || !forms) {
      say('Open vandrel2.exe first: the copy is made from it.');
      return;
    }
    if (stem === '') {
      say(`${file.name}: no name to give the copy.`);
      return;
    }
    if (stem === 'vandrel2') {
      say(`${file.name}: vandrel2.exe is the game file itself; rename the file to import it.`);
      return;
    }
    if ([...window.page.folder.keys()].some((other) => other.toLowerCase() === name)) {
      say(`${file.name}: ${name} is in the folder already; rename the file to import it.`);
      return;
    }
    let ok;
    if (extension === 'png') {
      let picture;
      try {
        picture = await decodePicture(file);
      } catch (error) {
        say(`${file.name}: not a picture the browser can read.`);
        return;
      }
      ok = withBytes(forms, picture.data, (at) => forms._marl_import(2, at, picture.data.length,
                                                                picture.width, picture.height));
    } else {
      const bytes = new Uint8Array(await file.arrayBuffer());
      ok = withBytes(forms, bytes, (at) => forms._marl_import(kKinds[extension], at, bytes.length, 0, 0));
    }
    if (!ok) {
      const line = forms._marl_problem_line();
      say(`${file.name}${line ? `:${line}` : ''}: ${forms.UTF8ToString(forms._marl_problem())}.`);
      return;
    }
    const game = window.page.folder.get(gameName());
    if (!withBytes(forms, game, (at) => forms._marl_with_terrain(at, game.length))) {
      say(`${gameName()}: ${forms.UTF8ToString(forms._marl_problem())}.`);
      return;
    }
    const copy = result(forms);
    window.page.put(name, copy, true);
    say(`F3 ${stem} loads it`);
  }

  // Each saved copy of the game gets a second link: its BPS patch against the game file,
  // made as it is clicked.
  function addPatchLinks() {
    for (const item of $('saved').querySelectorAll('li')) {
      const copy = item.querySelector('a:not(.patch)');
      if (!copy || item.querySelector('a.patch') || !/\.exe$/i.test(copy.download) ||
          copy.download.toLowerCase() === 'vandrel2.exe')
        continue;
      const patch = document.createElement('a');
      patch.className = 'patch';
      patch.download = copy.download.replace(/\.exe$/i, '.bps');
      patch.href = '#';
      patch.textContent = 'BPS patch';
      patch.addEventListener('click', (event) => {
        const game = gameName() && window.page.folder.get(gameName());
        const target = window.page.folder.get(copy.download);
        const forms = module();
        if (!forms || !game || !target) {
          event.preventDefault();
          return;
        }
        withBytes(forms, game, (from) => withBytes(forms, target, (to) =>
          forms._marl_bps(from, game.length, to, target.length)));
        if (patch.href.startsWith('blob:')) URL.revokeObjectURL(patch.href);
        patch.href = URL.createObjectURL(new Blob([result(forms)], {type: 'application/octet-stream'}));
      });
      item.append(' ', patch);
    }
  }

  for (const kind of Object.keys(kKinds)) exportLink(kind);
  $('import').addEventListener('change', (event) => {
    const [file] = event.target.files;
    event.target.value = '';
    if (file) importTerrain(file).catch((error) => say(`${file.name}: ${error.message}`));
  });
  new MutationObserver(addPatchLinks).observe($('saved'), {childList: true});
})();
