#!/usr/bin/env python3
"""End-to-end in the browser: serves the page's folder on 127.0.0.1, drives it in the
system's headless Chromium (through cdp.py) and checks the canvas's pixels and the end of
the program.
    page_test.py SITE_DIR MKGAME EXPECTED_PAGE [MARLTERRAIN]
The tools may be the browser build's .js files, run here by node ($NODE, else `node`).
EXPECTED_PAGE renders what the headless host shows after the same steps; the canvas must
show exactly that. The steps run in the order of STEPS, each on the same page.
"""

import base64
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import typing
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'terrain'))
import cdp  # noqa: E402
import patch_reader  # noqa: E402
import png_files  # noqa: E402

BLOCK = 42563
COLUMNS = 3000
PAINTED_FIRST, PAINTED_LAST, PAINTED_ROW = 150, 160, 40
FLAT_HEIGHT = 100
WHITE, BLACK, LIGHT_MAGENTA = (255, 255, 255), (0, 0, 0), (255, 85, 255)
EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


class Failure(Exception):
    pass


class Pixels:
    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def at(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.rgba[i:i + 3])


def until(what, test, timeout=10.0):
    """Polls `test` until it gives something true, which it returns."""
    end = time.monotonic() + timeout
    while not (result := test()):
        if time.monotonic() > end:
            raise Failure(f'timed out waiting for {what}')
        time.sleep(0.05)
    return result


def settled(what, errors_now, timeout=5.0):
    """Polls `errors_now` until it lists none; fails with the last list if that does not come."""
    end = time.monotonic() + timeout
    while errors := errors_now():
        if time.monotonic() > end:
            raise Failure(f"{what}: {'; '.join(errors[:10])}")
        time.sleep(0.05)


class Run:
    """What the steps share: the tab, the work folder, the tools and the script so far."""

    def __init__(self, tab, url, work, mkgame, expected_tool, marlterrain=None):
        self.tab, self.url, self.work = tab, url, work
        self.marlterrain = marlterrain
        self.mkgame, self.expected_tool = mkgame, expected_tool
        self.game = work / 'vandrel2.exe'
        self.heights = []  # the terrain the view should show after the drag
        self.script = []  # the headless host's steps matching what the browser got so far
        self.timings = {}
        self.started = time.monotonic()

    def tool(self, tool, *args):
        command = [str(tool), *map(str, args)]
        if str(tool).endswith('.js'):
            command.insert(0, os.environ.get('NODE') or shutil.which('node') or 'nodejs')
        subprocess.run(command, cwd=self.work, check=True)

    def expected_page(self):
        """The headless host's page after self.script, as colour triples."""
        out = self.work / 'expected.page'
        self.tool(self.expected_tool, out, *(str(part) for step in self.script for part in step))
        indices = out.read_bytes()
        out.unlink()
        return [((EGA[i] >> 16) & 255, (EGA[i] >> 8) & 255, EGA[i] & 255) for i in indices]

    def pixels(self):
        return Pixels(*self.tab.canvas('#screen'))

    def point_at(self, x, y):
        """Moves the mouse to the middle of the picture's pixel (x, y)."""
        box = self.tab.box('#screen')
        self.tab.mouse_move(box['left'] + (x + 0.5) * box['width'] / 320,
                            box['top'] + (y + 0.5) * box['height'] / 200)

    def saved(self, name):
        """The bytes behind the link of `name` in the list of saved files, or None."""
        got = self.tab.call('''async (name) => {
            const link = [...document.querySelectorAll('#saved a')]
                .find((a) => a.download === name);
            if (!link) return null;
            const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
              text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            return btoa(text);
        }''', name)
        return None if got is None else base64.b64decode(got)

    def report(self):
        return self.tab.evaluate("document.getElementById('report').textContent")


def page_differences(pixels, expected):
    errors = []
    for y in range(200):
        for x in range(320):
            if pixels.at(x, y) != expected[y * 320 + x]:
                errors.append(f'({x},{y}) {pixels.at(x, y)} not {expected[y * 320 + x]}')
    return errors


def view_errors(pixels, heights):
    """What the view at ViewLeft 0 shows after the drag: the ground line, the separator, the
    overview's first segment in light magenta."""
    errors = []
    if (pixels.width, pixels.height) != (320, 200):
        return [f'canvas {pixels.width}x{pixels.height}']
    for x in range(320):
        y = 199 - heights[x]
        if 0 <= y <= 180 and pixels.at(x, y) != WHITE:
            errors.append(f'column {x}: no ground at row {y}')
    for x in range(PAINTED_FIRST, PAINTED_LAST + 1):
        if pixels.at(x, PAINTED_ROW) != WHITE:
            errors.append(f'painted column {x} not at row {PAINTED_ROW}')
    errors += [f'separator missing at {x}' for x in range(320) if pixels.at(x, 181) == BLACK]
    if pixels.at(169, 184) != LIGHT_MAGENTA:
        errors.append(f'overview at {pixels.at(169, 184)}')
    return errors


def open_game(run):
    """Without vandrel2.exe the page asks for it, whatever else it was given; the game file
    through the file picker starts the editor, also under its name in capitals."""
    run.tool(run.mkgame, run.game)
    run.heights = list(run.game.read_bytes()[BLOCK:BLOCK + COLUMNS])
    for c in range(PAINTED_FIRST, PAINTED_LAST + 1):
        run.heights[c] = 199 - PAINTED_ROW
    started = time.monotonic()
    run.tab.goto(run.url)
    run.timings['load'] = time.monotonic() - started
    other = run.work / 'other' / 'vandrel1.exe'
    other.parent.mkdir()
    other.write_bytes(run.game.read_bytes())
    run.tab.set_files('#open', [other])
    until('the other file in the folder',
          lambda: run.tab.evaluate("window.page.folder.has('vandrel1.exe')"))
    asked = run.tab.evaluate("[window.page.running, document.getElementById('status').textContent]")
    if asked != [False, 'Open vandrel2.exe to start.']:
        raise Failure(f'without the game file: {asked}')
    capitals = run.work / 'capitals' / 'VANDREL2.EXE'
    capitals.parent.mkdir()
    capitals.write_bytes(run.game.read_bytes())
    run.tab.set_files('#open', [capitals])
    opened = time.monotonic()
    until('the first picture', lambda: run.pixels().at(0, 181) != BLACK)
    run.timings['first picture'] = time.monotonic() - opened


def drag_and_overview(run):
    """A drag across the main view at row 40 paints columns 150 to 160 of the terrain (the view
    starts at ViewLeft 100), then a click in the overview box goes to ViewLeft 0."""
    run.point_at(50, PAINTED_ROW)
    run.tab.mouse_down()
    for x in range(50, 61):
        run.point_at(x, PAINTED_ROW)
    run.tab.mouse_up()
    run.point_at(177, 190)
    run.tab.mouse_down()
    run.tab.mouse_up()
    run.point_at(5, 196)
    run.script += [('p', 0, 50, PAINTED_ROW), ('p', 1, 50, PAINTED_ROW)]
    run.script += [('p', 1, x, PAINTED_ROW) for x in range(51, 61)]
    run.script += [('p', 0, 60, PAINTED_ROW), ('p', 0, 177, 190), ('p', 1, 177, 190),
                   ('p', 0, 177, 190), ('p', 0, 5, 196)]
    expected = run.expected_page()

    def errors():
        pixels = run.pixels()
        return view_errors(pixels, run.heights) + page_differences(pixels, expected)

    settled('view', errors)


class Look(typing.NamedTuple):
    """A window (CSS pixels and device pixel ratio) and the picture's boxes in it, in CSS
    pixels, with the 4:3 look's canvas in device pixels."""
    window: tuple
    ratio: int
    four_by_three: tuple
    look_canvas: tuple
    square: tuple

    def __str__(self):
        return f'{self.window[0]}x{self.window[1]} at {self.ratio}x'


# The page leaves 16x140 CSS pixels of the window to the rest of it.
LOOKS = [
    # 1008x628 left: the picture doubled across and tripled down, then smoothed; square x3.
    Look((1024, 768), 1, (836, 627), (836, 627), (960, 600)),
    # 1568x920 device pixels left: tripled across and quadrupled down; square x4.
    Look((800, 600), 2, (612, 459), (1224, 918), (640, 400)),
]


def look_errors(run, look):
    """What differs from `look` in the window it names, in the 4:3 look and then with square
    pixels; each picture pixel's middle in the 4:3 look shows the pixel's colour."""
    box = run.tab.box('#screen')
    if (box['width'], box['height']) != look.four_by_three or run.tab.box('#look') != box:
        return [f"4:3 box {box}, look {run.tab.box('#look')}"]
    screen = run.pixels()
    shown = Pixels(*run.tab.canvas('#look'))
    if (shown.width, shown.height) != look.look_canvas:
        return [f'look canvas {shown.width}x{shown.height}']
    errors = []
    for y in range(200):
        for x in range(320):
            middle = shown.at(int((x + 0.5) * shown.width / 320),
                              int((y + 0.5) * shown.height / 200))
            if middle != screen.at(x, y):
                errors.append(f'4:3 look ({x},{y}) {middle} not {screen.at(x, y)}')
    run.tab.click('#square')
    box = run.tab.box('#screen')
    shown = run.tab.evaluate("""[getComputedStyle(document.getElementById('look')).display,
                                 getComputedStyle(document.getElementById('screen')).opacity]""")
    if (box['width'], box['height']) != look.square or shown != ['none', '1']:
        errors.append(f'square pixels: box {box}, look and canvas {shown}')
    if run.pixels().rgba != screen.rgba:
        errors.append('square pixels changed the canvas')
    run.tab.click('#square')
    return errors


def four_by_three_look(run):
    """The picture shows in the 4:3 look by default, in the largest 4:3 box that fits the
    window; the picture scaled up by whole numbers across and down, then smoothed to the box.
    Square pixels instead: the largest whole multiple of 320x200, the canvas itself shown."""
    for look in LOOKS:
        run.tab.viewport(*look.window, look.ratio)
        until(f'the box in {look}',
              lambda: run.tab.box('#screen')['height'] == look.four_by_three[1])
        if errors := look_errors(run, look):
            raise Failure(f'{look}: ' + '; '.join(errors[:10]))
    run.tab.viewport(*LOOKS[0].window, LOOKS[0].ratio)
    until('the first window again', lambda: run.tab.box('#screen')['height'] == 627)
    run.tab.focus('#screen')


def save_copy(run):
    """F2 with a name makes the copy in the page: offered at once as a link whose bytes are
    the game file's outside the block and the edited terrain inside it."""
    run.script += [('s', 60), ('t', 'copy1'), ('k', 13)]
    expected = run.expected_page()
    run.tab.press('F2')
    run.tab.type('copy1')
    run.tab.press('Enter')
    game = run.game.read_bytes()

    def errors():
        got = run.saved('copy1.exe')
        if got is None:
            return ['no link for copy1.exe']
        found = []
        if len(got) != len(game):
            found.append(f'copy1.exe holds {len(got)} bytes, not {len(game)}')
        elif got[:BLOCK] != game[:BLOCK] or got[BLOCK + COLUMNS:] != game[BLOCK + COLUMNS:]:
            found.append('copy1.exe is not the game file outside the block')
        if list(got[BLOCK:BLOCK + COLUMNS]) != run.heights:
            found.append('the block of copy1.exe is not the edited terrain')
        return found + page_differences(run.pixels(), expected)

    settled('after F2', errors)


def load_dropped_copy(run):
    """A copy with level ground dropped on the page goes into the program's folder; F3 of its
    name brings its heights in, and the editor's keys are kept from the browser."""
    flat = bytearray(run.game.read_bytes())
    flat[BLOCK:BLOCK + COLUMNS] = bytes([FLAT_HEIGHT]) * COLUMNS
    (run.work / 'flat.exe').write_bytes(flat)
    run.script += [('s', 61), ('t', 'flat'), ('k', 13)]
    expected = run.expected_page()
    run.tab.call('''(name, base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const files = new DataTransfer();
        files.items.add(new File([bytes], name));
        document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true}));
    }''', 'flat.exe', base64.b64encode(flat).decode())
    # The page reads a dropped file in its own time; F3 must find it in the folder.
    until('the dropped copy in the folder',
          lambda: run.tab.evaluate("window.page.program.FS.analyzePath('flat.exe').exists"))
    run.tab.evaluate('''window.keysSeen = [];
        window.addEventListener('keydown',
                                (e) => window.keysSeen.push(`${e.key}:${e.defaultPrevented}`));''')
    run.tab.press('F3')
    run.tab.type('flat')
    run.tab.press('Enter')

    def errors():
        pixels = run.pixels()
        found = [f'no level ground at {x}' for x in range(320)
                 if pixels.at(x, 199 - FLAT_HEIGHT) != WHITE]
        return found + page_differences(pixels, expected)

    settled('after F3', errors)
    seen = ' '.join(run.tab.evaluate('window.keysSeen'))
    if seen != 'F3:true f:true l:true a:true t:true Enter:true':
        raise Failure(f'keys: {seen}')


def load_saved_copy(run):
    """F3 of the saved copy brings the edited terrain back."""
    run.script += [('s', 61), ('t', 'copy1'), ('k', 13)]
    expected = run.expected_page()
    run.tab.press('F3')
    run.tab.type('copy1')
    run.tab.press('Enter')

    def errors():
        pixels = run.pixels()
        return view_errors(pixels, run.heights) + page_differences(pixels, expected)

    settled('after F3 of the saved copy', errors)


def saved_link(run):
    """Any file written in the program's folder is listed at once as a link to its bytes."""
    got = run.tab.evaluate('''(async () => {
        const FS = window.page.program.FS;
        const stream = FS.open('written.exe', 'w');
        FS.write(stream, new Uint8Array([77, 90, 0, 255]), 0, 4);
        FS.close(stream);
        const link = document.querySelector('#saved a[download="written.exe"]');
        if (!link) return null;
        return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
    })()''')
    if got != [77, 90, 0, 255]:
        raise Failure(f'saved link: {got}')


def link_bytes(run, selector):
    """Clicks the link (the page makes its bytes then) and reads them back, with its name."""
    got = run.tab.call('''async (selector) => {
        const link = document.querySelector(selector);
        if (!link) return null;
        link.click();
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return [link.download, btoa(text)];
    }''', selector)
    if got is None:
        raise Failure(f'no link {selector}')
    return got[0], base64.b64decode(got[1])


def exported_terrain(run):
    """The page's TER export of the editor's terrain now."""
    return list(link_bytes(run, '#export-ter')[1])


def terrain_exports(run):
    """The export links give the editor's terrain now; the PNG, imported by marlterrain on
    the command line, gives the same block."""
    until('the terrain module', lambda: run.tab.evaluate(
        "document.body.classList.contains('terrain-ready')"))
    name, ter = link_bytes(run, '#export-ter')
    if name != 'terrain.ter' or list(ter) != run.heights:
        raise Failure(f'TER export {name}: not the terrain in the editor')
    name, csv = link_bytes(run, '#export-csv')
    expected = 'column,height\n' + ''.join(f'{c},{h}\n' for c, h in enumerate(run.heights))
    if name != 'terrain.csv' or csv.decode() != expected:
        raise Failure(f'CSV export {name}: not the terrain in the editor')
    name, png = link_bytes(run, '#export-png')
    (run.work / 'page.png').write_bytes(png)
    if run.marlterrain and Path(run.marlterrain).exists():
        run.tool(run.marlterrain, 'import', 'page.png', run.game, 'from_page.exe')
        block = list((run.work / 'from_page.exe').read_bytes()[BLOCK:BLOCK + COLUMNS])
        (run.work / 'from_page.exe').unlink()
    else:  # no native build beside this one: the profile read by the tests' own reader
        print('page_test: no marlterrain; the exported PNG is read by png_files.py')
        _, _, rows = png_files.read_grey8(png)
        block = [255 - next(r for r in range(256) if rows[r][c] >= 128) for c in range(COLUMNS)]
    if name != 'terrain.png' or block != run.heights:
        raise Failure(f'PNG export {name}: the command line reads another terrain from it')


def import_status(run, path, says):
    run.tab.set_files('#import', [path])
    status = lambda: run.tab.evaluate("document.getElementById('import-status').textContent")
    try:
        until(f'the import of {path.name}', lambda: says in status())
    except Failure as error:
        raise Failure(f'{error}: the page says {status()!r}, not {says!r}') from None


def terrain_imports(run):
    """A terrain file becomes a copy of the game under its stem, listed but not offered;
    F3 of that name loads it. The game's own name and a name in the folder are refused."""
    rng = __import__('random').Random(22)
    block = [rng.randrange(256) for _ in range(COLUMNS)]
    for h, c in enumerate(rng.sample(range(COLUMNS), 256)):
        block[c] = h
    rows = [b''.join(bytes([40, 220, 90, 255]) if row >= 255 - h else bytes([200, 30, 10, 255])
                     for h in block) for row in range(256)]
    picture = run.work / 'TerrainOne.png'
    picture.write_bytes(png_files.write_png(COLUMNS, 256, 6, 8, rows))
    import_status(run, picture, 'F3 terraino loads it')
    game = run.game.read_bytes()
    copy = run.saved('terraino.exe')
    if copy != game[:BLOCK] + bytes(block) + game[BLOCK + COLUMNS:]:
        raise Failure('terraino.exe is not the game file with the picture\'s terrain')
    if run.tab.evaluate("window.page.unsaved.has('terraino.exe')"):
        raise Failure('an imported copy counts as unsaved work')
    run.tab.focus('#screen')
    run.tab.press('F3')
    run.tab.type('terraino')
    run.tab.press('Enter')
    until('F3 of the imported copy', lambda: exported_terrain(run) == block)
    flat = run.work / 'Level.csv'
    flat.write_bytes(b'\xef\xbb\xbf' + b''.join(f'{c} , 77\r\n'.encode() for c in range(COLUMNS)))
    import_status(run, flat, 'F3 level loads it')
    raw = run.work / 'raw.ter'
    raw.write_bytes(bytes(block[::-1]))
    import_status(run, raw, 'F3 raw loads it')
    if run.saved('raw.exe')[BLOCK:BLOCK + COLUMNS] != bytes(block[::-1]):
        raise Failure('raw.exe does not hold the raw terrain')
    game_stem = run.work / 'Vandrel2.ter'
    game_stem.write_bytes(bytes(COLUMNS))
    import_status(run, game_stem, 'vandrel2.exe is the game file itself')
    again = run.work / 'terraino.csv'
    again.write_bytes(b'0,1\n')
    import_status(run, again, 'terraino.exe is in the folder already')
    bad = run.work / 'bad.csv'
    bad.write_bytes(b'column,height\n0,1\n1,2\n2,3\n3,300\n')
    import_status(run, bad, 'bad.csv:5: height 300 is outside 0 to 255')
    if run.saved('bad.exe') is not None:
        raise Failure('a refused import left a copy')


def patch_links(run):
    """Each saved copy has a second link, its BPS patch against vandrel2.exe, which an
    independent reader applies to the game file to give the copy back."""
    game = run.game.read_bytes()
    for copy in ('copy1.exe', 'terraino.exe'):
        name, patch = link_bytes(run, f'#saved li:has(a[download="{copy}"]) a.patch')
        if name != copy.replace('.exe', '.bps'):
            raise Failure(f'the patch of {copy} downloads as {name}')
        if patch_reader.apply_bps(patch, game) != run.saved(copy):
            raise Failure(f'the patch of {copy} does not give it back')


def end_program(run, what='the end'):
    """Esc and one more key end the program with status 0; the page offers to start again."""
    run.tab.press('Escape')
    run.tab.press('Space')
    until(what, lambda: run.tab.evaluate("!document.getElementById('again').hidden"))
    status = run.tab.evaluate("document.getElementById('status').textContent")
    if not re.search(r'status 0\)', status):
        raise Failure(f'{what}: {status}')


def end_keeps_last_screen(run):
    end_program(run)
    if run.pixels().at(0, 181) == BLACK:
        raise Failure('the canvas lost the last screen')


def start_again_to_a_break(run):
    """Start again: a new run in the same folder. Ctrl-C at F2's prompt ends it through the
    tail of the error report, which waits for a key; the canvas keeps the last screen and
    the page shows the program's text as it wrote it."""
    run.tab.click('#again')
    until('the second run',
          lambda: run.tab.evaluate('window.page.running && window.page.program !== null'))
    run.tab.focus('#screen')
    run.script = [('s', 60), ('t', 'ab'), ('k', 3)]
    expected = run.expected_page()
    run.tab.press('F2')
    run.tab.type('ab')
    run.tab.press('c', ctrl=True)
    text = '*Break*\nHit any key to return to system'
    until('the break', lambda: run.report() == text)
    if run.tab.evaluate('window.page.running') is not True:
        raise Failure('the break did not wait for a key')
    run.tab.press('Space')
    until('the end after the break',
          lambda: run.tab.evaluate("!document.getElementById('again').hidden"))
    status = run.tab.evaluate("document.getElementById('status').textContent")
    if not re.search(r'status 0\)', status) or run.report() != text + '\n':
        raise Failure(f'after the break: {status}, report {run.report()!r}')
    if differences := page_differences(run.pixels(), expected):
        raise Failure('the canvas lost the last screen: ' + '; '.join(differences[:10]))


def no_page_errors(run):
    thrown = [e['exceptionDetails'] for e in run.tab.events('Runtime.exceptionThrown')]
    if thrown:
        raise Failure('page errors: ' + '; '.join(
            e.get('exception', {}).get('description', e['text']) for e in thrown))


def leave_asks(run):
    """The written file was offered but never taken through its link: leaving asks first."""
    asked = []

    def answer(dialog):
        asked.append(dialog['type'])
        return True

    run.tab.reload(answer)
    if asked != ['beforeunload']:
        raise Failure(f'leaving with a file not downloaded did not ask (dialogs: {asked})')


STEPS = [open_game, drag_and_overview, four_by_three_look, save_copy, load_dropped_copy,
         load_saved_copy, saved_link, terrain_exports, terrain_imports, patch_links,
         end_keeps_last_screen, start_again_to_a_break,
         no_page_errors, leave_asks]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                      '': 'application/octet-stream'}

    def log_message(self, *args):
        pass


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    site, mkgame, expected_tool = (Path(a).resolve() for a in argv[1:4])
    marlterrain = Path(argv[4]).resolve() if len(argv) == 5 else None
    handler = functools.partial(_QuietHandler, directory=str(site))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = None
    done = None
    try:
        with tempfile.TemporaryDirectory(prefix='marledit-web-') as work:
            browser = cdp.Browser(os.environ.get('CHROMIUM', '/usr/bin/chromium'),
                                  ['--window-size=1024,768'])
            browser.send('Browser.setDownloadBehavior', behavior='deny')
            run = Run(browser.new_tab(1024, 768), f'http://127.0.0.1:{server.server_port}/',
                      Path(work), mkgame, expected_tool, marlterrain)
            for done, step in enumerate(STEPS):
                step(run)
            done = len(STEPS)
            total = time.monotonic() - run.started
    except (Failure, cdp.ProtocolError, subprocess.CalledProcessError, OSError) as error:
        step_name = STEPS[done].__name__ if done is not None and done < len(STEPS) else 'start'
        print(f'FAIL in {step_name}: {error}', file=sys.stderr)
        if browser:
            print('browser log (tail):\n' + browser.log()[-2000:], file=sys.stderr)
        print('web end-to-end: 0 passed, 1 failed')
        return 1
    finally:
        if browser:
            browser.close()
        server.shutdown()
        server.server_close()
    ms = {k: round(v * 1000) for k, v in run.timings.items()}
    print(f"page load {ms['load']} ms, first picture {ms['first picture']} ms, "
          f"run {round(total * 1000)} ms")
    print('web end-to-end: 1 passed, 0 failed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
