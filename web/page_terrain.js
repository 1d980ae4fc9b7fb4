// The page's terrain forms: "Export terrain" as PNG, CSV and TER of the terrain in the editor
// now, "Import terrain" into a copy of the game in the page's folder, and for each saved copy
// its BPS patch against the game file. The forms, their table and the game's facts are
// marlterrain's own code, in the program's module (terrain_exports.cpp); pictures are decoded
// by the browser.
'use strict';

(() => {
  const kExtensions = ['png', 'csv', 'ter'];  // the page's export links, export-EXT
  const $ = (id) => document.getElementById(id);
  // The running program's module, or the last one's: it holds the forms' code.
  const module = () => window.page.program || window.page.lastProgram;

  const gameName = () =>
    [...window.page.folder.keys()].find((name) => name.toLowerCase() === kGameFile);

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

  // The form a file's name ends in, as the module's table has it, or -1.
  function formNamed(forms, name) {
    const bytes = new TextEncoder().encode(name);
    return withBytes(forms, bytes, (at) => forms._marl_form_named(at, bytes.length));
  }

  // The terrain as the editor has it now, in the module's terrain: the running (or last)
  // program's heights.
  function takeTerrain(program) {
    const at = program._marl_heights() / 2;
    const heights = program.HEAP16.subarray(at, at + program._marl_columns());
    program.HEAPU8.set(Uint8Array.from(heights, (h) => h & 255), program._marl_terrain());
  }

  function say(text) {
    $('import-status').textContent = text;
  }

  // The link's bytes are made as it is clicked, from the terrain at that moment.
  function exportLink(extension) {
    const link = $(`export-${extension}`);
    link.addEventListener('click', (event) => {
      const forms = module();
      if (!forms) {
        event.preventDefault();
        say(`Open ${kGameFile} first: there is no terrain to export yet.`);
        return;
      }
      takeTerrain(forms);
      const form = formNamed(forms, link.download);
      forms._marl_export(form);
      if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
      const type = forms.UTF8ToString(forms._marl_form_media_type(form));
      link.href = URL.createObjectURL(new Blob([result(forms)], {type}));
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
    const forms = module();
    if (!gameName() || !forms) {
      say(`Open ${kGameFile} first: the copy is made from it.`);
      return;
    }
    const form = formNamed(forms, file.name);
    if (form < 0) {
      say(`${file.name}: not a terrain (${forms.UTF8ToString(forms._marl_form_endings())}).`);
      return;
    }
    const dot = file.name.lastIndexOf('.');
    const stem = file.name.slice(0, dot).slice(0, 8).toLowerCase();
    const name = `${stem}.exe`;
    if (stem === '') {
      say(`${file.name}: no name to give the copy.`);
      return;
    }
    if (name === kGameFile) {
      say(`${file.name}: ${kGameFile} is the game file itself; rename the file to import it.`);
      return;
    }
    if ([...window.page.folder.keys()].some((other) => other.toLowerCase() === name)) {
      say(`${file.name}: ${name} is in the folder already; rename the file to import it.`);
      return;
    }
    const refused = () => {
      const line = forms._marl_problem_line();
      say(`${file.name}${line ? `:${line}` : ''}: ${forms.UTF8ToString(forms._marl_problem())}.`);
    };
    // A file larger than its form may hold is refused before it is read.
    if (!forms._marl_check_size(form, file.size)) {
      refused();
      return;
    }
    let ok;
    if (forms._marl_form_is_picture(form)) {
      const head = new Uint8Array(await file.slice(0, forms._marl_picture_head_size()).arrayBuffer());
      if (!withBytes(forms, head, (at) => forms._marl_check_picture(at, head.length))) {
        refused();
        return;
      }
      let picture;
      try {
        picture = await decodePicture(file);
      } catch (error) {
        say(`${file.name}: not a picture the browser can read.`);
        return;
      }
      ok = withBytes(forms, picture.data, (at) => forms._marl_import(form, at, picture.data.length,
                                                                picture.width, picture.height));
    } else {
      const bytes = new Uint8Array(await file.arrayBuffer());
      ok = withBytes(forms, bytes, (at) => forms._marl_import(form, at, bytes.length, 0, 0));
    }
    if (!ok) {
      refused();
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
          copy.download.toLowerCase() === kGameFile)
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

  for (const extension of kExtensions) exportLink(extension);
  $('import').addEventListener('change', (event) => {
    const [file] = event.target.files;
    event.target.value = '';
    if (file) importTerrain(file).catch((error) => say(`${file.name}: ${error.message}`));
  });
  new MutationObserver(addPatchLinks).observe($('saved'), {childList: true});
})();
