// The page's terrain forms: "Export terrain" as PNG, CSV and TER of the terrain in the editor
// now, named after the copy it came from, "Import terrain" into a copy of the game in the
// page's folder, which the editor opens at once, for each saved copy its BPS patch against
// the game file, and the terrain shared as a link and opened from one. The forms, their
// table, the links and the game's facts are marlterrain's own code, in the program's module
// (terrain_exports.cpp); pictures are decoded by the browser.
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

  // Text into the module's memory, as UTF-8, for the length of `use(at, size)`.
  function withText(forms, text, use) {
    const bytes = new TextEncoder().encode(text);
    return withBytes(forms, bytes, (at) => use(at, bytes.length));
  }

  // The stem a copy of the game gets from a file's name, by the prompt's rules.
  const stemOf = (forms, name) =>
    forms.UTF8ToString(withText(forms, name, (at, size) => forms._marl_copy_stem(at, size)));

  // The stem of the copy the editor's terrain came from or went into last ('terrain' before
  // there is one).
  const openStem = (forms) => stemOf(forms, forms.UTF8ToString(forms._marl_terrain_file())) ||
                              'terrain';

  // The editor opens the copy `name` of its folder, or `terrain` unsaved under that name, as
  // one step, once it waits in its main loop (at once when it does). Without a run, a run
  // starts in the folder and opens it.
  function openInEditor(name, terrain = new Uint8Array(0)) {
    const open = (program) => withText(program, name, (at, size) => withBytes(
        program, terrain, (bytes) => program._marl_open_copy(at, size, bytes, terrain.length)));
    const page = window.page;
    if (page.program) {
      open(page.program);
    } else {
      page.starting.push(open);
      if (!page.running) start();
    }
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
      link.download = `${openStem(forms)}.${extension}`;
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
    const stem = stemOf(forms, file.name);
    const name = `${stem}.exe`;
    if (stem === '') {
      say(`${file.name}: no name to give the copy.`);
      return;
    }
    if (name === kGameFile) {
      say(`${file.name}: ${kGameFile} is the game file itself; rename the file to import it.`);
      return;
    }
    say(`${file.name} becomes ${name}.`);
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
    const page = window.page;
    const earlier = [...page.folder.keys()].filter((other) => other.toLowerCase() === name);
    if (earlier.length &&
        !confirm(`${name} is in the folder already. Replace it with the terrain of ${file.name}?`)) {
      say(`${file.name}: not imported; ${name} stays as it was.`);
      return;
    }
    for (const other of earlier) {
      page.folder.delete(other);
      if (page.program && page.program.FS.analyzePath(other).exists) page.program.FS.unlink(other);
    }
    const now = page.waiting === 'editing' || !page.running;
    page.put(name, copy, true);
    openInEditor(name);
    say(now
            ? `${file.name} is open as ${name}.`
            : `${file.name} is ${name}; it opens when editing resumes.`);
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

  // A terrain shared as a link: "Share as a link" puts this page's address with the editor's
  // terrain, as a patch of the game file, on the clipboard and shows it; an address with such
  // a fragment, or a link or a fragment pasted into "Open a link", opens that terrain in the
  // editor, unsaved, under the link's name, once the game file it was made for is open.
  const kMostText = 65536;  // far more than a link's fragment may hold
  const tell = (text) => {
    $('link-status').textContent = text;
  };
  const problem = (forms) => `${forms.UTF8ToString(forms._marl_problem())}.`;

  // Opens the link in `text` with the game file in the folder, in the running editor or, when
  // none runs, in the run that starts with it.
  function openWith(program, text) {
    const game = window.page.folder.get(gameName());
    const name = withText(program, text, (at, size) => withBytes(
        program, game, (bytes) => program._marl_open_link(at, size, bytes, game.length)));
    if (!name) {
      tell(problem(program));
      return;
    }
    const copy = `${program.UTF8ToString(name)}.exe`;
    const at = program._marl_terrain();
    openInEditor(copy, program.HEAPU8.slice(at, at + program._marl_columns()));
    tell(`The link's terrain is open as ${copy}, not saved yet.`);
  }

  function openLink(text) {
    if (text.length > kMostText) {
      tell('This text is far too long to be a link of a terrain.');
      return;
    }
    const page = window.page;
    const program = module();
    if (!gameName() || !program) {
      tell(`Open ${kGameFile} to open the link's terrain: the link is a patch of it.`);
      page.starting.push((started) => openWith(started, text));
      return;
    }
    openWith(program, text);
  }

  $('share').addEventListener('click', async () => {
    const forms = module();
    const game = gameName() && window.page.folder.get(gameName());
    if (!forms || !game) {
      tell(`Open ${kGameFile} first: there is no terrain to share yet.`);
      return;
    }
    takeTerrain(forms);
    const fragment = withBytes(forms, game, (at) => withText(
        forms, openStem(forms), (name, size) => forms._marl_make_link(at, game.length, name, size)));
    if (!fragment) {
      tell(problem(forms));
      return;
    }
    const url = location.href.split('#')[0] + forms.UTF8ToString(fragment);
    $('share-url').value = url;
    $('share-url').hidden = false;
    try {
      await navigator.clipboard.writeText(url);
      tell('The link is on the clipboard.');
    } catch (error) {
      tell('Copy the link from the field.');
      $('share-url').select();
    }
  });
  $('open-link').addEventListener('paste', (event) => {
    event.preventDefault();
    $('open-link').value = '';
    openLink(event.clipboardData.getData('text'));
  });
  $('open-link-form').addEventListener('submit', (event) => {
    event.preventDefault();
    openLink($('open-link').value);
    $('open-link').value = '';
  });
  const fromAddress = () => {
    if (location.hash.includes('bps1=')) openLink(location.href);
  };
  window.addEventListener('hashchange', fromAddress);
  fromAddress();

  for (const extension of kExtensions) exportLink(extension);
  $('import').addEventListener('change', (event) => {
    const [file] = event.target.files;
    event.target.value = '';
    if (file) importTerrain(file).catch((error) => say(`${file.name}: ${error.message}`));
  });
  new MutationObserver(addPatchLinks).observe($('saved'), {childList: true});
})();
