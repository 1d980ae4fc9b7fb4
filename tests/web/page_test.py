#!/usr/bin/env python3
"""End-to-end in the browser: serves the page's folder on 127.0.0.1, drives it in the
system's headless Chromium (through cdp.py) and checks the canvas's pixels and the end of
the program.
    page_test.py SITE_DIR MKGAME EXPECTED_PAGE [MARLTERRAIN]
The tools may be the browser build's .js files, run here by node ($NODE, else `node`).
EXPECTED_PAGE renders what the headless host shows after the same steps; the canvas must
show exactly that. The steps run in the order of STEPS, each on the same page; every step
runs, and the end names each one that failed.
"""

import base64
import functools
import hashlib
import http.server
import json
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

    def __init__(self, tab, url, work, mkgame, expected_tool, server, marlterrain=None):
        self.tab, self.url, self.work, self.server = tab, url, work, server
        self.marlterrain = marlterrain
        self.downloads = work / 'downloads'  # where the browser puts them, by their guid
        self.mkgame, self.expected_tool = mkgame, expected_tool
        self.game = work / 'vandrel2.exe'
        self.heights = []  # the terrain the view should show after the drag
        self.script = []  # the headless host's steps matching what the browser got so far
        self.timings = {}
        self.fast_drag = (0, 0, 0)  # positions, pictures put, animation frames
        self.paced_moves = (0, 0, 0, 0)  # moves, wakes, animation frames, status lines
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

    def downloaded(self, name):
        """The downloads of `name` begun so far, each its bytes once complete, else None."""
        browser = self.tab.browser
        done = {e['guid'] for e in browser.events('Browser.downloadProgress')
                if e['state'] == 'completed'}
        return [(self.downloads / e['guid']).read_bytes() if e['guid'] in done else None
                for e in browser.events('Browser.downloadWillBegin')
                if e['suggestedFilename'] == name]

    def drop(self, name, data):
        """Drops a file of `data` on the page, as from a file manager."""
        self.tab.call('''(name, base64) => {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const files = new DataTransfer();
            files.items.add(new File([bytes], name));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true}));
        }''', name, base64.b64encode(data).decode())

    def waiting(self):
        return self.tab.evaluate('window.page.waiting')


def copy_errors(name, got, game, heights):
    """What differs between a saved copy and the game file with `heights` in its block."""
    if got is None:
        return [f'no {name}']
    if len(got) != len(game):
        return [f'{name} holds {len(got)} bytes, not {len(game)}']
    if got[:BLOCK] != game[:BLOCK] or got[BLOCK + COLUMNS:] != game[BLOCK + COLUMNS:]:
        return [f'{name} is not the game file outside the block']
    if list(got[BLOCK:BLOCK + COLUMNS]) != heights:
        return [f'the block of {name} is not the terrain of the editor']
    return []


def saved_once(run, name, heights):
    """Errors while `name` is not downloaded exactly once with `heights` in its block, nor
    listed with the same bytes."""
    game = run.game.read_bytes()
    downloads = run.downloaded(name)
    if len(downloads) != 1:
        return [f'{len(downloads)} downloads of {name}']
    return (copy_errors(f'the download of {name}', downloads[0], game, heights) +
            copy_errors(f'the link of {name}', run.saved(name), game, heights))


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
    # The program's code comes as the page loads, before any game file is given.
    until('the program fetched as the page loads', lambda: '/marledit.wasm' in run.server.served)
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


def status_text(run):
    return run.tab.evaluate("document.getElementById('status').textContent")


def expect_status(run, want):
    try:
        until(f'the status {want!r}', lambda: status_text(run) == want, timeout=5.0)
    except Failure:
        raise Failure(f'the status reads {status_text(run)!r}, not {want!r}') from None


def status_line(run):
    """The line under the canvas names the game file as it is spelled and, over the view, the
    column and height under the pointer, checked at three places; below the view, the file
    alone."""
    start = run.game.read_bytes()[BLOCK:BLOCK + COLUMNS]
    for x, y in ((0, 10), (157, 90), (319, 179)):
        run.point_at(x, y)
        expect_status(run, f'VANDREL2.EXE \u2014 column {100 + x}, height {start[100 + x]}, '
                           f'pointer {199 - y}')
    run.point_at(200, 190)
    expect_status(run, 'VANDREL2.EXE')


def status_live(run):
    """How Chromium gives the status line to a screen reader: as 'polite' live region, or not
    live ('off'), which it leaves unsaid."""
    node = run.tab.send('DOM.querySelector', selector='#status',
                        nodeId=run.tab.send('DOM.getDocument')['root']['nodeId'])['nodeId']
    found = run.tab.send('Accessibility.getPartialAXTree', nodeId=node,
                         fetchRelatives=False)['nodes'][0]
    return next((p['value']['value'] for p in found.get('properties', []) if p['name'] == 'live'),
                'off')


def status_read_when_still(run):
    """The status line is read to a screen reader once it holds still: changing with each move
    of the pointer it is not live, and half a second after the last move it is live again,
    naming the column and height under the pointer."""
    start = run.game.read_bytes()[BLOCK:BLOCK + COLUMNS]
    live = []
    for x in range(10, 310):
        run.point_at(x, 50)
        live.append(status_live(run))
        if live[-1] == 'off':
            break
    if live[-1] != 'off':
        raise Failure(f'the status line stays {live[-1]!r} while the pointer moves')
    run.point_at(x + 1, 50)
    expect_status(run, f'VANDREL2.EXE \u2014 column {101 + x}, height {start[101 + x]}, '
                       'pointer 149')
    until('the status line live again', lambda: status_live(run) == 'polite')
    expect_status(run, f'VANDREL2.EXE \u2014 column {101 + x}, height {start[101 + x]}, '
                       'pointer 149')


# A script's count of the animation frames that go by, in `count.frames`, until
# `count.stopped`.
COUNT_FRAMES = '''
    const tick = () => {
      count.frames++;
      if (!count.stopped) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
'''


def paced_moves(run):
    """Moves that come faster than the display's frames (one every 2.5 ms, each an event of
    its own) wake the program at most once a frame, and put the status line up at most ten
    times a second (a number that changes faster cannot be read, and each change lays the
    line out again); the last position's line always shows."""
    start = run.game.read_bytes()[BLOCK:BLOCK + COLUMNS]
    run.tab.evaluate('''(() => {
        const count = window.paced = {wakes: 0, frames: 0, lines: []};
        const line = document.getElementById('status');
        new MutationObserver(() => {
          const lines = count.lines;
          if (!lines.length || lines[lines.length - 1].text !== line.textContent)
            lines.push({at: performance.now(), text: line.textContent});
        }).observe(line, {childList: true, characterData: true, subtree: true});
        // Each wake of the program's sleep counted, from the one it sleeps in now.
        const program = window.page.program;
        const counted = (f) => f && (() => { count.wakes++; f(); });
        let wake = counted(program.marlWake);
        Object.defineProperty(program, 'marlWake', {configurable: true, get: () => wake,
                                                    set: (f) => { wake = counted(f); }});
    ''' + COUNT_FRAMES + '})()')
    box = run.tab.box('#screen')
    posted = []
    began = time.monotonic()
    for step in range(300):
        while time.monotonic() < began + step * 0.0025:
            time.sleep(0.0005)
        posted.append(run.tab.browser.post(
            'Input.dispatchMouseEvent', run.tab.session, type='mouseMoved',
            x=box['left'] + (10 + step + 0.5) * box['width'] / 320,
            y=box['top'] + 50.5 * box['height'] / 200, button='none', buttons=0))
    for reply in posted:
        run.tab.browser.result(reply)
    last = 100 + 10 + 299
    expect_status(run, f'VANDREL2.EXE \u2014 column {last}, height {start[last]}, pointer 149')
    count = run.tab.evaluate('''(() => {
        const count = window.paced;
        count.stopped = true;
        const program = window.page.program;
        const wake = program.marlWake;
        delete program.marlWake;
        program.marlWake = wake;
        return count;
    })()''')
    lines = count['lines']
    gaps = [b['at'] - a['at'] for a, b in zip(lines, lines[1:])]
    run.paced_moves = (len(posted), count['wakes'], count['frames'], len(lines))
    if count['wakes'] > count['frames'] + 1:
        raise Failure(f"{len(posted)} moves woke the program {count['wakes']} times in "
                      f"{count['frames']} animation frames")
    if len(lines) < 3 or min(gaps) < 95:
        raise Failure(f'{len(lines)} status lines in {len(posted)} moves, the least time '
                      f'between two {min(gaps, default=0):.0f} ms')


def unsaved_status(run):
    """After the drag the terrain is unsaved: a star before the name."""
    expect_status(run, '*VANDREL2.EXE')


def page_explains_itself(run):
    """The page says what it is: a heading, a paragraph, the mouse and the keys as the help
    lists them (the window's own left out), the sample to try; the icon as its favicon."""
    got = run.tab.evaluate("""[document.querySelector('h1').textContent.trim(),
        document.querySelector('header p').textContent.length > 80,
        [...document.querySelectorAll('#key-list dt')].map((dt) => dt.textContent),
        document.getElementById('sample').textContent,
        document.querySelector('link[rel=icon]').href.split('/').pop()]""")
    want = ['marledit', True, ['Left button', 'Shift+Left', 'Right button', 'Left button', 'F2',
                               'F3', 'F4', 'Ctrl+Z', 'Ctrl+Y', 'Esc, any key', 'F1', '[ or ,',
                               '] or .', 'Backspace', 'F', 'L', 'S', 'C', 'V', 'Ctrl+V', 'M',
                               '+ or =, -'],
            'Try a sample landscape', 'icon-32.png']
    if got != want:
        raise Failure(f'the page says {got}, not {want}')
    icon = run.tab.evaluate("""fetch(document.querySelector('link[rel=icon]').href)
        .then((r) => r.ok && r.headers.get('content-type'))""")
    if icon != 'image/png':
        raise Failure(f'the favicon is not there: {icon}')


# The roles Chromium gives landmarks, and those of the nodes that only hold others.
LANDMARKS = {'banner', 'main', 'navigation', 'complementary', 'contentinfo', 'region', 'form',
             'search'}
HOLDERS = {'RootWebArea', 'generic', 'none', 'InlineTextBox', 'LineBreak'}


def landmarks(run):
    """As a screen reader finds the page, in Chromium's accessibility tree: one main landmark,
    and nothing it reads outside a landmark (axe-core's landmark-one-main and region)."""
    nodes = run.tab.send('Accessibility.getFullAXTree')['nodes']
    by_id = {node['nodeId']: node for node in nodes}

    def role(node):
        return node.get('role', {}).get('value')

    mains = [node for node in nodes if role(node) == 'main' and not node.get('ignored')]
    outside = []

    def walk(node):
        if role(node) in LANDMARKS and not node.get('ignored'):
            return
        if not node.get('ignored') and role(node) not in HOLDERS:
            name = node.get('name', {}).get('value', '')
            outside.append(f'{role(node)} {name[:40]!r}')
        for child in node.get('childIds', []):
            if child in by_id:
                walk(by_id[child])

    walk(next(node for node in nodes if role(node) == 'RootWebArea'))
    if len(mains) != 1 or outside:
        raise Failure(f'{len(mains)} main landmarks; outside every landmark: {outside[:8]}')


def would_ask_on_leaving(run):
    """Whether the page's leave prompt would ask now, without leaving."""
    return run.tab.evaluate('''(() => {
        const leaving = new Event('beforeunload', {cancelable: true});
        window.dispatchEvent(leaving);
        return leaving.defaultPrevented;
    })()''')


def unsaved_edits_ask(run):
    """With the terrain edited and not saved, leaving would ask first."""
    if not would_ask_on_leaving(run):
        raise Failure('unsaved edits: leaving would not ask')


def joined_strokes(run):
    """With "Joined strokes" ticked, a drag in steps of 6 pixels sets every column between two
    samples on the segment between them (the row exact, then half up), seen in the status
    line over each column; Ctrl+Z takes the whole stroke back as one step. The view shows
    terrain columns from 0 here."""
    before = run.pixels()
    heights = run.heights
    run.tab.evaluate("document.getElementById('joined').click()")
    points = [(200, 100), (206, 103), (212, 90), (218, 131), (224, 60)]
    run.point_at(*points[0])
    run.tab.mouse_down()
    for x, y in points[1:]:
        run.point_at(x, y)
        expect_status(run, f'*VANDREL2.EXE \u2014 column {x}, height {199 - y}, pointer {199 - y}')
    run.tab.mouse_up()
    want = {x: 199 - y for x, y in points}
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        for x in range(x1 + 1, x2):
            n, d = y1 * (x2 - x1) + (y2 - y1) * (x - x1), x2 - x1
            want[x] = 199 - (2 * n + d) // (2 * d)
    for x in range(200, 225):
        run.point_at(x, 5)
        expect_status(run, f'*VANDREL2.EXE \u2014 column {x}, height {want[x]}, pointer 194')
    run.tab.evaluate("document.getElementById('joined').click()")
    run.tab.press('z', ctrl=True)
    for x in (203, 215):
        run.point_at(x, 5)
        expect_status(run, f'*VANDREL2.EXE \u2014 column {x}, height {heights[x]}, pointer 194')
    run.point_at(5, 196)
    settled('the picture after the undo', lambda: page_differences(run.pixels(), [
        before.at(x, y) for y in range(200) for x in range(320)]))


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


TOUCHED_FIRST, TOUCHED_LAST, TOUCHED_ROW = 70, 80, 60
PHONE = (390, 844, 3)


def touch_at(run, kind, x, y):
    """A touch event with one finger on the middle of the picture's pixel (x, y), as the
    mouse's, or, for touchEnd, none left."""
    box = run.tab.box('#screen')
    at = (box['left'] + (x + 0.5) * box['width'] / 320, box['top'] + (y + 0.5) * box['height'] / 200)
    run.tab.touch(kind, [] if kind == 'touchEnd' else [at])


def touch_drag_and_tap(run):
    """On a phone's touch screen one finger is the left button, mapped as the mouse is: a
    drag at row 60 paints columns 70 to 80 exactly as the same mouse drag, a tap in the
    overview box moves the view, a second tap brings it back; the page neither scrolls nor
    zooms meanwhile."""
    run.tab.viewport(*PHONE, mobile=True)
    until('the phone-sized box', lambda: run.tab.box('#screen')['width'] < 390)
    run.tab.evaluate('window.scrollTo(0, 0)')
    touch_at(run, 'touchStart', TOUCHED_FIRST, TOUCHED_ROW)
    for x in range(TOUCHED_FIRST + 1, TOUCHED_LAST + 1):
        touch_at(run, 'touchMove', x, TOUCHED_ROW)
    touch_at(run, 'touchEnd', TOUCHED_LAST, TOUCHED_ROW)
    touch_at(run, 'touchStart', 200, 190)
    touch_at(run, 'touchEnd', 200, 190)
    run.script += [('p', 1, x, TOUCHED_ROW) for x in range(TOUCHED_FIRST, TOUCHED_LAST + 1)]
    run.script += [('p', 0, TOUCHED_LAST, TOUCHED_ROW), ('p', 1, 200, 190), ('p', 0, 200, 190)]
    expected = run.expected_page()
    settled('after the touch drag and tap', lambda: page_differences(run.pixels(), expected))
    touch_at(run, 'touchStart', 177, 190)
    touch_at(run, 'touchEnd', 177, 190)
    run.script += [('p', 1, 177, 190), ('p', 0, 177, 190)]
    for c in range(TOUCHED_FIRST, TOUCHED_LAST + 1):
        run.heights[c] = 199 - TOUCHED_ROW
    expected = run.expected_page()

    def errors():
        pixels = run.pixels()
        return view_errors(pixels, run.heights) + page_differences(pixels, expected)

    settled('after the tap back', errors)
    moved = run.tab.evaluate('[window.scrollX, window.scrollY, window.visualViewport.scale]')
    if moved != [0, 0, 1]:
        raise Failure(f'the touches moved the page: scroll and zoom {moved}')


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


# Beside a column of 340 CSS pixels, the page leaves the picture 16 less than the rest of
# the window's width across, and less the key buttons and the status line down; the focus
# ring takes 5 on each side of the picture.
LOOKS = [
    # 650 across: the picture doubled across and down, then smoothed; square x2.
    Look((1024, 768), 1, (648, 486), (648, 486), (640, 400)),
    # 852x933 device pixels: doubled across and tripled down; square x2.
    Look((800, 600), 2, (426, 319.5), (852, 639), (320, 200)),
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
    until('the first window again',
          lambda: run.tab.box('#screen')['height'] == LOOKS[0].four_by_three[1])
    run.tab.focus('#screen')


# The picture columns and rows whose left and top edges the pointer is put just before, just
# past and, where the edge falls on a whole CSS pixel, exactly on: in the 4:3 box a column and
# a row are fractions of a CSS pixel (2.025 x 2.43 in the 648x486 box), and an edge belongs to
# the pixel right of or below it.
EDGE_COLUMNS = [1, 40, 80, 161, 319]
EDGE_ROWS = [1, 57, 100, 199]


def edge_positions(width, height):
    """((x, y), (column, row)) from the box's top left, for a box of that CSS size."""
    cases = []
    for k, j in zip(EDGE_COLUMNS, EDGE_ROWS + EDGE_ROWS[:1]):
        x, y = k * width / 320, j * height / 200
        cases += [((x - 0.01, y - 0.01), (k - 1, j - 1)), ((x + 0.01, y + 0.01), (k, j))]
        if (k * width) % 320 == 0 and (j * height) % 200 == 0:
            cases.append(((x, y), (k, j)))
    for k in EDGE_COLUMNS:
        if (k * width) % 320 == 0:
            cases.append(((k * width / 320, 10.0), (k, int(10.0 * 200 / height))))
    for j in EDGE_ROWS:
        if (j * height) % 200 == 0:
            cases.append(((10.0, j * height / 200), (int(10.0 * 320 / width), j)))
    return cases


def fractional_positions(run):
    """In the 4:3 look a pointer at a fractional position lands on the picture pixel under
    it, as the desktop maps a window position: the fraction is not cut off first."""
    box = run.tab.box('#screen')
    if (box['width'], box['height']) != LOOKS[0].four_by_three:
        raise Failure(f'4:3 box {box}')
    for (x, y), (column, row) in edge_positions(box['width'], box['height']):
        run.tab.mouse_move(box['left'] + x, box['top'] + y)
        run.script.append(('p', 0, column, row))
        try:
            until(f'the pointer at ({x:.3f}, {y:.3f}) on pixel ({column}, {row})',
                  lambda: run.tab.evaluate('[page.pointer.x, page.pointer.y]') == [column, row],
                  timeout=5)
        except Failure as failure:
            at = run.tab.evaluate('[page.pointer.x, page.pointer.y]')
            raise Failure(f'{failure}; it is on {at}')


def paints_once_a_frame(run):
    """A fast drag (its moves sent without waiting, so that several come within one
    animation frame) puts at most one picture on the canvas, and draws the 4:3 look at
    most once, each animation frame; every position still reaches the program."""
    run.tab.evaluate('''(() => {
        const count = window.paintCount = {puts: 0, looks: 0, frames: 0};
        const proto = CanvasRenderingContext2D.prototype;
        const put = proto.putImageData;
        const draw = proto.drawImage;
        proto.putImageData = function (...args) {
          if (this.canvas.id === 'screen') count.puts++;
          return put.apply(this, args);
        };
        proto.drawImage = function (...args) {
          if (this.canvas.id === 'look') count.looks++;
          return draw.apply(this, args);
        };
    ''' + COUNT_FRAMES + '})()')
    box = run.tab.box('#screen')
    route = [(x, PAINTED_ROW + 1) for x in range(PAINTED_FIRST, PAINTED_LAST + 1)]
    route += [(x, PAINTED_ROW) for x in range(PAINTED_LAST, PAINTED_FIRST - 1, -1)]
    route = route * 4
    posted = []

    def send(kind, x, y, buttons, **more):
        posted.append(run.tab.browser.post(
            'Input.dispatchMouseEvent', run.tab.session, type=kind,
            x=box['left'] + (x + 0.5) * box['width'] / 320,
            y=box['top'] + (y + 0.5) * box['height'] / 200,
            button='left' if buttons or kind == 'mouseReleased' else 'none', buttons=buttons,
            **more))

    send('mouseMoved', *route[0], 0)
    send('mousePressed', *route[0], 1, clickCount=1)
    for x, y in route[1:]:
        send('mouseMoved', x, y, 1)
    send('mouseReleased', *route[-1], 0, clickCount=1)
    for reply in posted:
        run.tab.browser.result(reply)
    run.script += [('p', 0, *route[0]), ('p', 1, *route[0])]
    run.script += [('p', 1, x, y) for x, y in route[1:]]
    run.script.append(('p', 0, *route[-1]))
    expected = run.expected_page()
    settled('the view after the fast drag',
            lambda: view_errors(run.pixels(), run.heights) + page_differences(run.pixels(), expected))
    count = run.tab.evaluate('''(() => {
        const count = window.paintCount;
        count.stopped = true;
        return count;
    })()''')
    # One frame may be under way when the count is read.
    if not 0 < count['puts'] <= count['frames'] + 1 or count['looks'] > 2 * (count['frames'] + 1):
        raise Failure(f'{len(route)} positions: {count}')
    run.fast_drag = (len(route), count['puts'], count['frames'])


# Whether the 4:3 look, once a picture's band of rows is drawn, is pixel for pixel the look
# drawn afresh from the whole canvas: the rows that differ, after each picture.
WATCH_LOOK_BANDS = '''(() => {
    const whole = () => {
        const look = document.getElementById('look');
        const middle = document.createElement('canvas');
        middle.width = 320 * Math.max(1, Math.floor(look.width / 320));
        middle.height = 200 * Math.max(1, Math.floor(look.height / 200));
        const sharp = middle.getContext('2d');
        sharp.imageSmoothingEnabled = false;
        sharp.drawImage(document.getElementById('screen'), 0, 0, middle.width, middle.height);
        const fresh = document.createElement('canvas');
        fresh.width = look.width;
        fresh.height = look.height;
        fresh.getContext('2d').drawImage(middle, 0, 0, look.width, look.height);
        const want = fresh.getContext('2d').getImageData(0, 0, look.width, look.height).data;
        const shown = look.getContext('2d').getImageData(0, 0, look.width, look.height).data;
        const rows = new Set();
        for (let i = 0; i < want.length; ++i)
          if (want[i] !== shown[i]) rows.add(Math.floor(i / 4 / look.width));
        return [...rows];
    };
    const program = window.page.program;
    const frame = program.marlFrame;
    window.lookBands = [];
    program.marlFrame = (bands) => {
        frame(bands);
        window.lookBands.push([bands, whole()]);
    };
})()'''


def watch_look_bands(run):
    """From here on, the 4:3 look is compared after each picture with the look drawn afresh
    (look_band_as_whole)."""
    run.tab.evaluate(WATCH_LOOK_BANDS)


def look_band_as_whole(run):
    """During the drag, each picture of which changed bands of rows (more than one in some),
    and the view's move, the 4:3 look was after each picture pixel for pixel the one drawn
    afresh from the whole canvas."""
    pictures = run.tab.evaluate('window.lookBands')
    wrong = [picture for picture in pictures if picture[1]]
    parts = sum(1 for bands, _ in pictures if bands != [[0, 200]])
    if parts < 5 or not any(len(bands) > 1 for bands, _ in pictures) or wrong:
        raise Failure(f'{len(pictures)} pictures, bands {[p[0] for p in pictures][:10]}; '
                      f'differing from a whole redraw: ' +
                      '; '.join(f'bands {p[0]}: rows {p[1][:6]}' for p in wrong[:5]))


def first_visit_once(run):
    """A first visit fetches each file of the site once: nothing again for the service worker
    that keeps the site."""
    until('the worker active', lambda: run.tab.evaluate(
        "navigator.serviceWorker.ready.then((r) => r.active.state === 'activated')"))
    twice = sorted({p for p in run.server.served if run.server.served.count(p) > 1})
    if twice:
        raise Failure(f'served twice: {twice} (all: {run.server.served})')


def sample_before_the_code(run):
    """#sample clicked while the program's script is still on its way (its server holding it
    back) is taken: the sample runs once the script has come. The page comes from the network,
    past the worker and the browser's cache."""
    tab = run.tab.browser.new_tab(1024, 768)
    tab.send('Network.enable')
    tab.send('Network.setCacheDisabled', cacheDisabled=True)
    tab.send('Network.setBypassServiceWorker', bypass=True)
    run.server.code_sent.clear()
    try:
        tab.send('Page.navigate', url=run.url)
        until('the page\'s controls, the program\'s script held back', lambda: tab.evaluate(
            "typeof window.page === 'object' && document.getElementById('sample') !== null"))
        tab.evaluate("document.getElementById('sample').click()")
        if tab.evaluate("typeof Marledit") != 'undefined':
            raise Failure('the program\'s script came before #sample was clicked')
        run.server.code_sent.set()
        until('the sample running', lambda: tab.evaluate(
            "window.page.running && window.page.program !== null && "
            "window.page.waiting === 'editing'"))
    finally:
        run.server.code_sent.set()
        tab.close()


def save_copy(run):
    """F2 with a name makes the copy in the page: offered once, after the save has ended, as
    one download and one link whose bytes are the game file's outside the block and the
    edited terrain inside it."""
    run.script += [('s', 60), ('t', 'copy1'), ('k', 13)]
    expected = run.expected_page()
    run.tab.press('F2')
    run.tab.type('copy1')
    run.tab.press('Enter')
    settled('after F2', lambda: saved_once(run, 'copy1.exe', run.heights) +
            page_differences(run.pixels(), expected))


def dropped_file_not_offered(run):
    """A copy with level ground dropped on the page while the editor runs goes into the
    program's folder, and is neither offered back as a download, nor listed as saved, nor
    counted as unsaved work."""
    flat = bytearray(run.game.read_bytes())
    flat[BLOCK:BLOCK + COLUMNS] = bytes([FLAT_HEIGHT]) * COLUMNS
    (run.work / 'flat.exe').write_bytes(flat)
    run.drop('flat.exe', flat)
    # The page reads a dropped file in its own time; F3 must find it in the folder.
    until('the dropped copy in the folder',
          lambda: run.tab.evaluate("window.page.program.FS.analyzePath('flat.exe').exists"))
    state = run.tab.evaluate("""[document.querySelectorAll('#saved li').length,
                                 [...window.page.unsaved], window.page.written.size]""")
    if state != [0, [], 0]:
        raise Failure(f'the dropped file was offered back: listed, unsaved, written {state}')
    # Nothing is at stake: leaving asks nothing. Then the game and the copy again.
    asked = []
    run.tab.reload(lambda dialog: asked.append(dialog['type']) or True)
    if asked:
        raise Failure(f'leaving with nothing unsaved asked first (dialogs: {asked})')
    run.tab.set_files('#open', [run.work / 'capitals' / 'VANDREL2.EXE'])
    until('the first picture again', lambda: run.pixels().at(0, 181) != BLACK)
    run.drop('flat.exe', flat)
    until('the dropped copy in the folder again',
          lambda: run.tab.evaluate("window.page.program.FS.analyzePath('flat.exe').exists"))


def watch_keys(run):
    """From now on window.keysSeen lists each key press: its key and whether the page kept
    it from the browser."""
    run.tab.evaluate('''window.keysSeen = [];
        if (!window.keysWatched)
          window.addEventListener('keydown',
                                  (e) => window.keysSeen.push(`${e.key}:${e.defaultPrevented}`));
        window.keysWatched = true;''')


def load_dropped_copy(run):
    """F3 of the dropped copy's name brings its heights in, and the editor's keys are kept
    from the browser."""
    run.script += [('s', 61), ('t', 'flat'), ('k', 13)]
    expected = run.expected_page()
    watch_keys(run)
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
    """F3 of the saved copy brings the edited terrain back. A file written into the folder
    while the prompt waits (as a command writes) is offered only once the command has
    ended, with the bytes it holds then, and listed first."""
    run.script += [('s', 61), ('t', 'copy1'), ('k', 13)]
    expected = run.expected_page()
    run.tab.press('F3')
    until('the prompt', lambda: run.waiting() == 'prompt')
    run.tab.evaluate('''(() => {
        const FS = window.page.program.FS;
        const stream = FS.open('written.exe', 'w');
        FS.write(stream, new Uint8Array([77, 90, 0, 255]), 0, 4);
        FS.close(stream);
        const again = FS.open('written.exe', 'w');
        FS.write(again, new Uint8Array([77, 90, 1, 254]), 0, 4);
        FS.close(again);
    })()''')
    if run.saved('written.exe') is not None or run.downloaded('written.exe'):
        raise Failure('a file was offered before its command ended')
    run.tab.type('copy1')
    run.tab.press('Enter')

    def errors():
        pixels = run.pixels()
        found = view_errors(pixels, run.heights) + page_differences(pixels, expected)
        downloads = run.downloaded('written.exe')
        if downloads != [bytes([77, 90, 1, 254])] or run.saved('written.exe') != downloads[0]:
            found.append(f'written.exe: downloads {downloads}, link {run.saved("written.exe")}')
        newest = run.tab.evaluate("document.querySelector('#saved li').dataset.name")
        if newest != 'written.exe':
            found.append(f'the newest saved file listed first is {newest}')
        return found

    settled('after F3 of the saved copy', errors)


def name_field_shown(run):
    return run.tab.evaluate(
        "!document.getElementById('typing').hidden && document.activeElement.id === 'type'")


def key_buttons_save_and_load(run):
    """Without a keyboard: #key-f2 opens the name prompt, and the text field #type shows,
    takes the focus and types into the program key by key, a Backspace too; a character that
    cannot go into a DOS name rings the bell and types nothing; Enter in it saves, once.
    #key-f3, the field and #key-enter load the saved copy back."""
    run.script += [('s', 60), ('t', 'tapx'), ('k', 8), ('t', 'ped'), ('k', 13)]
    expected = run.expected_page()
    run.tab.evaluate("""window.bells = 0;
        const tone = AudioContext.prototype.createOscillator;
        AudioContext.prototype.createOscillator = function () {
          ++window.bells;
          return tone.call(this);
        };
        true""")
    run.tab.click('#key-f2')
    until('the name field', lambda: name_field_shown(run))
    run.tab.type('tapx')
    run.tab.press('é')
    until('the bell for é', lambda: run.tab.evaluate('window.bells') == 1)
    if run.tab.evaluate("document.getElementById('type').value") != 'tapx':
        raise Failure('é stays in the name field')
    run.tab.press('Backspace')
    run.tab.type('ped')
    run.tab.press('Enter')
    flat = [FLAT_HEIGHT] * COLUMNS
    settled('after F2 through the buttons', lambda: saved_once(run, 'tapped.exe', flat) +
            page_differences(run.pixels(), expected))
    field = run.tab.evaluate("[document.getElementById('typing').hidden, "
                             "document.getElementById('type').value]")
    if field != [True, '']:
        raise Failure(f'after the prompt the name field is (hidden, text) {field}')
    run.script += [('s', 61), ('t', 'copy1'), ('k', 13)]
    expected = run.expected_page()
    run.tab.click('#key-f3')
    until('the name field', lambda: name_field_shown(run))
    run.tab.type('copy1')
    run.tab.click('#key-enter')

    def errors():
        pixels = run.pixels()
        return view_errors(pixels, run.heights) + page_differences(pixels, expected)

    settled('after F3 through the buttons', errors)


def tab_moves_focus_on(run):
    """At the editing screen Tab leaves the canvas for the next control, as F12 is left to
    the browser; at the name prompt Tab goes to the line editor (blanks to the next stop)."""
    run.tab.focus('#screen')
    until('the editing screen', lambda: run.waiting() == 'editing')
    watch_keys(run)
    run.tab.press('F12')
    run.tab.press('Tab')
    focused = run.tab.evaluate('document.activeElement.id')
    seen = ' '.join(run.tab.evaluate('window.keysSeen'))
    if focused != 'key-f1' or seen != 'F12:false Tab:false':
        raise Failure(f'Tab at the editing screen: focus on {focused!r}, keys {seen}')
    run.tab.focus('#screen')
    run.script += [('s', 61), ('k', 9)]
    expected = run.expected_page()
    run.tab.press('F3')
    run.tab.press('Tab')
    settled('Tab at the prompt', lambda: page_differences(run.pixels(), expected))
    focused = run.tab.evaluate('document.activeElement.id')
    if focused != 'screen':
        raise Failure(f'Tab at the prompt moved the focus to {focused!r}')
    run.script += [('t', 'flat'), ('k', 13)]
    expected = run.expected_page()
    run.tab.type('flat')
    run.tab.press('Enter')
    settled('F3 after the Tab', lambda: page_differences(run.pixels(), expected))


def download_of(run, selector, name):
    """Clicks the link (the page makes its bytes then); the bytes the browser downloads."""
    before = len(run.downloaded(name))
    run.tab.call('(selector) => document.querySelector(selector).click()', selector)
    return until(f'the download of {name} by {selector}',
                 lambda: (got := run.downloaded(name)[before:]) and got[0])


def editor_terrain(run):
    """The heights the editor holds now, read from the running module (None without one)."""
    return run.tab.evaluate('''(() => {
        const program = window.page.program;
        if (!program) return null;
        const at = program._marl_heights() / 2;
        return Array.from(program.HEAP16.subarray(at, at + 3000));
    })()''')


def terrain_exports(run):
    """The export links download the editor's terrain now, named after the copy it came from
    (copy1, loaded last); the PNG, imported by marlterrain on the command line, gives the
    same block."""
    if editor_terrain(run) != run.heights:
        raise Failure('the editor does not hold the terrain the test expects')
    ter = download_of(run, '#export-ter', 'copy1.ter')
    if list(ter) != run.heights:
        raise Failure('the TER export is not the terrain in the editor')
    csv = download_of(run, '#export-csv', 'copy1.csv')
    expected = 'column,height\n' + ''.join(f'{c},{h}\n' for c, h in enumerate(run.heights))
    if csv.decode() != expected:
        raise Failure('the CSV export is not the terrain in the editor')
    png = download_of(run, '#export-png', 'copy1.png')
    (run.work / 'page.png').write_bytes(png)
    if run.marlterrain and Path(run.marlterrain).exists():
        run.tool(run.marlterrain, 'import', 'page.png', run.game, 'from_page.exe')
        block = list((run.work / 'from_page.exe').read_bytes()[BLOCK:BLOCK + COLUMNS])
        (run.work / 'from_page.exe').unlink()
    else:  # no native build beside this one: the profile read by the tests' own reader
        print('page_test: no marlterrain; the exported PNG is read by png_files.py')
        _, _, rows = png_files.read_grey8(png)
        block = [255 - next(r for r in range(256) if rows[r][c] >= 128) for c in range(COLUMNS)]
    if block != run.heights:
        raise Failure('the command line reads another terrain from the PNG export')


def import_status(run, path, says):
    run.tab.set_files('#import', [path])
    status = lambda: run.tab.evaluate("document.getElementById('import-status').textContent")
    try:
        until(f'the import of {path.name}', lambda: says in status())
    except Failure as error:
        raise Failure(f'{error}: the page says {status()!r}, not {says!r}') from None


def load_by_f3(run, name):
    run.tab.focus('#screen')
    run.tab.press('F3')
    until('the prompt', lambda: run.waiting() == 'prompt')
    run.tab.type(name)
    run.tab.press('Enter')
    until('the editor again', lambda: run.waiting() == 'editing')


def import_answering(run, path, accept):
    """Imports `path`, answers the question the import must ask, and gives its text."""
    since = run.tab.mark()
    run.tab.set_files('#import', [path])
    dialog = run.tab.wait_event('Page.javascriptDialogOpening', since, timeout=5)
    run.tab.send('Page.handleJavaScriptDialog', accept=accept)
    return dialog['message']


def import_text(run):
    return run.tab.evaluate("document.getElementById('import-status').textContent")


def terrain_imports(run):
    """A terrain file becomes a copy of the game under its stem by the prompt's rules for a
    name, listed but not downloaded nor unsaved, and the editor opens it at once as one step
    (Ctrl+Z gives the terrain before it back), its name in the status line and on the
    exports. While F1 or the prompt is open an import waits for editing to resume. A second
    import of the same DOS name asks first, naming it: a no keeps the earlier copy, a yes
    replaces it. The game's own name is refused, and so is a bad table, with its line."""
    rng = __import__('random').Random(22)
    block = [rng.randrange(256) for _ in range(COLUMNS)]
    for h, c in enumerate(rng.sample(range(COLUMNS), 256)):
        block[c] = h
    rows = [b''.join(bytes([40, 220, 90, 255]) if row >= 255 - h else bytes([200, 30, 10, 255])
                     for h in block) for row in range(256)]
    picture = run.work / 'TerrainOne.png'
    picture.write_bytes(png_files.write_png(COLUMNS, 256, 6, 8, rows))
    import_status(run, picture, 'TerrainOne.png is open as terraino.exe.')
    until('the imported terrain in the editor', lambda: editor_terrain(run) == block)
    until('its name in the status line', lambda: status_text(run).startswith('terraino.exe'))
    game = run.game.read_bytes()
    if run.saved('terraino.exe') != game[:BLOCK] + bytes(block) + game[BLOCK + COLUMNS:]:
        raise Failure('terraino.exe is not the game file with the picture\'s terrain')
    if run.tab.evaluate("window.page.unsaved.has('terraino.exe')"):
        raise Failure('an imported copy counts as unsaved work')
    if list(download_of(run, '#export-ter', 'terraino.ter')) != block:
        raise Failure('the export after the import is not the imported terrain')
    run.tab.focus('#screen')
    run.tab.press('z', ctrl=True)
    until('the terrain before the import after Ctrl+Z', lambda: editor_terrain(run) == run.heights)
    run.tab.press('y', ctrl=True)
    until('the import again after Ctrl+Y', lambda: editor_terrain(run) == block)

    level = run.work / '\u00e9 x+y.v2.csv'
    level.write_bytes(b'\xef\xbb\xbf' + b''.join(f'{c} , 77\r\n'.encode() for c in range(COLUMNS)))
    import_status(run, level, f'{level.name} is open as __x_y_v2.exe.')
    until('the level table in the editor', lambda: editor_terrain(run) == [77] * COLUMNS)

    # A light sky and a dark ground: the top and bottom rows' colours decide, as on the
    # command line; and a table as a spreadsheet saves it.
    for stem, sky, ground in (('LightSky', (135, 206, 235), (34, 139, 34)),
                              ('Inverted', (255, 255, 255), (0, 0, 0))):
        rows = [b''.join(bytes(ground if row >= 255 - h else sky) for h in block)
                for row in range(256)]
        (run.work / f'{stem}.png').write_bytes(png_files.write_png(COLUMNS, 256, 2, 8, rows))
        import_status(run, run.work / f'{stem}.png', f'{stem}.png is open as {stem.lower()}.exe.')
        if run.saved(f'{stem.lower()}.exe')[BLOCK:BLOCK + COLUMNS] != bytes(block):
            raise Failure(f'{stem.lower()}.exe does not hold the heights painted')
    sheet = run.work / 'Sheet.csv'
    sheet.write_bytes(('"x";"y"\r\n' + ''.join(f'"{c}";"{h},0"\r\n' for c, h in enumerate(block))
                       + '\r\n').encode())
    import_status(run, sheet, 'Sheet.csv is open as sheet.exe.')
    if run.saved('sheet.exe')[BLOCK:BLOCK + COLUMNS] != bytes(block):
        raise Failure('sheet.exe does not hold the table\'s heights')

    # The help closes at the key on its last page: Esc turns the first.
    for number, (opening, closing) in enumerate(((['F1'], ['Escape', 'Escape']),
                                                 (['F3'], [*'copy1', 'Enter'])), 1):
        raw = run.work / f'raw{number}.ter'
        terrain = [(h + 40 * number) % 256 for h in block[::-1]]
        raw.write_bytes(bytes(terrain))
        before = editor_terrain(run)
        run.tab.focus('#screen')
        for key in opening:
            run.tab.press(key)
        until(f'{opening[0]} open', lambda: run.waiting() == ('prompt' if number == 2 else 'other'))
        import_status(run, raw, f'{raw.name} is raw{number}.exe; it opens when editing resumes.')
        if editor_terrain(run) != before or run.waiting() == 'editing':
            raise Failure(f'{raw.name} opened while {opening[0]} was open')
        for key in closing:
            run.tab.press(key)
        until(f'{raw.name} open once {opening[0]} has closed',
              lambda: editor_terrain(run) == terrain)
    if run.saved('raw2.exe')[BLOCK:BLOCK + COLUMNS] != bytes(terrain):
        raise Failure('raw2.exe does not hold the raw terrain')

    again = run.work / 'TERRAINO.ter'
    again.write_bytes(bytes([33]) * COLUMNS)
    asked = import_answering(run, again, False)
    if 'terraino.exe' not in asked:
        raise Failure(f'the question of the second terraino names no terraino.exe: {asked!r}')
    until('the no to the question',
          lambda: import_text(run) == 'TERRAINO.ter: not imported; terraino.exe stays as it was.')
    if run.saved('terraino.exe')[BLOCK:BLOCK + COLUMNS] != bytes(block):
        raise Failure('a no to the question replaced terraino.exe')
    import_answering(run, again, True)
    until('the yes to the question', lambda: import_text(run) == 'TERRAINO.ter is open as terraino.exe.')
    until('the second terraino in the editor', lambda: editor_terrain(run) == [33] * COLUMNS)
    if run.saved('terraino.exe')[BLOCK:BLOCK + COLUMNS] != bytes([33]) * COLUMNS:
        raise Failure('a yes to the question did not replace terraino.exe')

    game_stem = run.work / 'Vandrel2.ter'
    game_stem.write_bytes(bytes(COLUMNS))
    import_status(run, game_stem, 'vandrel2.exe is the game file itself')
    bad = run.work / 'bad.csv'
    bad.write_bytes(b'column,height\n0,1\n1,2\n2,3\n3,300\n')
    import_status(run, bad, 'bad.csv:5: height 300 is outside 0 to 255')
    if run.saved('bad.exe') is not None:
        raise Failure('a refused import left a copy')
    # Refused by their sizes before they are read or decoded, as marlterrain refuses them.
    large = run.work / 'large.ter'
    large.write_bytes(bytes(COLUMNS + 1))
    import_status(run, large, "large.ter: is 3001 bytes, more than a terrain's .ter file holds (3000)")
    huge = run.work / 'huge.png'
    huge.write_bytes(b'\x89PNG\r\n\x1a\n' + bytes([0, 0, 0, 13]) + b'IHDR' +
                     (60000).to_bytes(4, 'big') * 2 + bytes([8, 6, 0, 0, 0]))
    import_status(run, huge, "huge.png: is 60000x60000 pixels; a terrain's profile is 3000x256")
    if run.saved('large.exe') is not None or run.saved('huge.exe') is not None:
        raise Failure('a refused import left a copy')
    load_by_f3(run, 'copy1')  # back to the terrain the later steps expect
    until('F3 of copy1 again', lambda: editor_terrain(run) == run.heights)


def patch_links(run):
    """Each saved copy has a second link, its BPS patch against vandrel2.exe, which an
    independent reader applies to the game file to give the copy back."""
    game = run.game.read_bytes()
    for copy in ('copy1.exe', 'terraino.exe'):
        name = copy.replace('.exe', '.bps')
        patch = download_of(run, f'#saved li[data-name="{copy}"] a.patch', name)
        if patch_reader.apply_bps(patch, game) != run.saved(copy):
            raise Failure(f'the patch of {copy} does not give it back')


def link_text(run):
    return run.tab.evaluate("document.getElementById('link-status').textContent")


def game_with(game, block):
    return game[:BLOCK] + bytes(block) + game[BLOCK + COLUMNS:]


def open_on_fresh_page(run, url, game, block, name):
    """Opens `url` in a browser of its own, on a new profile: the page asks for the game file,
    and once it has it, the editor holds `block`, unsaved, under `name`."""
    browser = cdp.Browser(os.environ.get('CHROMIUM', '/usr/bin/chromium'),
                          ['--window-size=1024,768'])
    try:
        tab = browser.new_tab(1024, 768)
        tab.goto(url)
        asked = tab.evaluate("document.getElementById('link-status').textContent")
        if asked != "Open vandrel2.exe to open the link's terrain: the link is a patch of it.":
            raise Failure(f'a fresh page with a link says {asked!r}')
        tab.set_files('#open', [game])
        fresh = Run(tab, url, run.work, run.mkgame, run.expected_tool, run.server)
        until('the link\'s terrain on the fresh page', lambda: editor_terrain(fresh) == block)
        until('its name on the fresh page', lambda: status_text(fresh).startswith(f'*{name}'))
    finally:
        browser.close()


def share_on_page(run):
    """#share puts the address of this page with the editor's terrain as a link on the
    clipboard and shows it; the link opens on a fresh page (a new profile) and through
    marlterrain apply to the same bytes, copy1's."""
    origin = run.url.rstrip('/')
    run.tab.browser.send('Browser.grantPermissions', origin=origin,
                         permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'])
    run.tab.send('Emulation.setFocusEmulationEnabled', enabled=True)
    run.tab.click('#share')
    until('the link made', lambda: link_text(run) == 'The link is on the clipboard.')
    url = run.tab.evaluate("document.getElementById('share-url').value")
    on_clipboard = run.tab.evaluate('navigator.clipboard.readText()')
    if on_clipboard != url or not re.fullmatch(re.escape(run.url) + r'#bps1=[-_A-Za-z0-9]+&name=copy1',
                                                url):
        raise Failure(f'the link {url[:80]!r}, the clipboard {on_clipboard[:80]!r}')
    game = run.game.read_bytes()
    run.tool(run.marlterrain, 'apply', url, run.game, 'shared.exe')
    if (run.work / 'shared.exe').read_bytes() != game_with(game, run.heights):
        raise Failure('marlterrain apply of the page\'s link is not copy1')
    open_on_fresh_page(run, url, run.game, run.heights, 'copy1.exe')


def marlterrain_link_on_page(run):
    """A link that marlterrain link makes (--base= the page) opens in this tab, which has the
    game open, at once when the address changes to it, unsaved under the copy's DOS name;
    and so does its bare fragment pasted into #open-link."""
    game = run.game.read_bytes()
    block = [(c * 7) % 180 + 20 for c in range(COLUMNS)]
    (run.work / 'My Mod.exe').write_bytes(game_with(game, block))
    made = subprocess.run([str(run.marlterrain), 'link', run.game, 'My Mod.exe',
                           f'--base={run.url}'], cwd=run.work, check=True, capture_output=True,
                          text=True).stdout.strip()
    run.tab.call('(url) => { location.href = url; }', made)  # the same page, another fragment
    until('the link in this tab', lambda: editor_terrain(run) == block)
    until('its name in the status line', lambda: status_text(run).startswith('*my_mod.exe'))
    if link_text(run) != "The link's terrain is open as my_mod.exe, not saved yet.":
        raise Failure(f'the link opened, saying {link_text(run)!r}')
    load_by_f3(run, 'copy1')
    until('copy1 again', lambda: editor_terrain(run) == run.heights)
    run.tab.focus('#open-link')
    run.tab.send('Input.insertText', text=made[made.index('#'):])
    run.tab.press('Enter')
    until('the pasted fragment', lambda: editor_terrain(run) == block)
    # The address without the link again: the later reloads open the page alone.
    run.tab.evaluate("history.replaceState(null, '', location.pathname)")


def link_for_another_game(run):
    """A link made for another vandrel2.exe is refused with its message, pasted into
    #open-link, and the editor keeps its terrain."""
    other = bytearray(run.game.read_bytes())
    other[100] ^= 0xFF
    (run.work / 'other.exe').write_bytes(other)
    (run.work / 'othermod.exe').write_bytes(game_with(bytes(other), [50] * COLUMNS))
    made = subprocess.run([str(run.marlterrain), 'link', 'other.exe', 'othermod.exe'],
                          cwd=run.work, check=True, capture_output=True, text=True).stdout.strip()
    before = editor_terrain(run)
    run.tab.focus('#open-link')
    run.tab.send('Input.insertText', text=made)
    run.tab.press('Enter')
    until('the refusal', lambda: link_text(run) == 'This link was made for another vandrel2.exe.')
    if editor_terrain(run) != before:
        raise Failure('a link for another game file changed the terrain')
    load_by_f3(run, 'copy1')  # back to the terrain, saved, that the later steps expect
    until('copy1 again', lambda: editor_terrain(run) == run.heights)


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


def ramp_height(x1, h1, x2, h2, x):
    """The straight line's height at x, x1 < x2, rounded half down."""
    num, den = h1 * (x2 - x1) + (h2 - h1) * (x - x1), x2 - x1
    return (2 * num + den - 1) // (2 * den)


def shapes_by_keys(run):
    """A plateau at 150 over columns 1000 to 1400 and a ramp from 1400 at 150 down to 1600 at
    60, made with the range's keys, F (whose prompt labels the text field "Height:"), L, clicks
    on the overview and one editing click; the saved copy holds exactly those shapes over the
    terrain as it was saved just before."""
    run.tab.focus('#screen')
    until('the editing screen', lambda: run.waiting() == 'editing')
    run.tab.press('F2')
    run.tab.type('preshape')
    run.tab.press('Enter')
    until('the copy before the shapes', lambda: run.saved('preshape.exe') is not None)
    heights = list(run.saved('preshape.exe')[BLOCK:BLOCK + COLUMNS])

    def click(x, y):
        run.point_at(x, y)
        run.tab.mouse_down()
        run.tab.mouse_up()

    def point_at_column(x, y, column):  # and until the program has the pointer there
        run.point_at(x, y)
        until(f'the pointer at column {column}',
              lambda: f'column {column}, height' in status_text(run))

    def expect_range(first, last):
        try:
            until(f'the range {first}-{last}',
                  lambda: status_text(run).endswith(f'range {first}\u2013{last}'))
        except Failure:
            raise Failure(f'the status reads {status_text(run)!r}, not the range {first}-{last}')

    click(227, 190)  # the view to 1000
    point_at_column(0, 90, 1000)
    run.tab.press('[')
    expect_range(1000, 1000)
    click(247, 190)  # to 1400
    point_at_column(0, 90, 1400)
    run.tab.press(']')
    expect_range(1000, 1400)
    run.tab.press('F')
    until('the height field', lambda: run.waiting() == 'prompt')
    label = run.tab.evaluate("document.getElementById('type-label').textContent")
    if label != 'Height:':
        raise Failure(f'the fill\'s text field is labelled {label!r}')
    run.tab.type('150')
    run.tab.press('Enter')
    until('the plateau', lambda: run.waiting() == 'editing')
    click(200, 139)  # column 1600 to height 60
    until('the click', lambda: 'column 1600, height 60,' in status_text(run))
    point_at_column(0, 90, 1400)
    run.tab.press('[')
    expect_range(1400, 1400)
    point_at_column(200, 90, 1600)
    run.tab.press(']')
    expect_range(1400, 1600)
    run.tab.press('L')
    run.point_at(10, 90)
    expect_status(run, '*preshape.exe \u2014 column 1410, height 145, pointer 109, '
                       'range 1400\u20131600')
    run.tab.press('Backspace')
    run.tab.press('F2')
    until('the name prompt', lambda: run.waiting() == 'prompt')
    label = run.tab.evaluate("document.getElementById('type-label').textContent")
    if label != 'Name:':
        raise Failure(f'the name\'s text field is labelled {label!r}')
    run.tab.type('shaped')
    run.tab.press('Enter')
    for c in range(1000, 1401):
        heights[c] = 150
    for c in range(1400, 1601):
        heights[c] = ramp_height(1400, 150, 1600, 60, c)
    settled('the shapes saved', lambda: saved_once(run, 'shaped.exe', heights))


def tool_buttons(run):
    """Without a keyboard: #range-first and #range-last put the range's ends at the column the
    pointer was last on in the view, #range-fill fills it through the text field and
    #range-raise raises it; with #tool-line on the left button draws a straight line, with
    #tool-flat a flat stroke; #range-clear clears the range. The saved copy holds all of it."""
    run.tab.focus('#screen')
    until('the editing screen', lambda: run.waiting() == 'editing')
    run.tab.press('F2')
    run.tab.type('prebtn')
    run.tab.press('Enter')
    until('the copy before the buttons', lambda: run.saved('prebtn.exe') is not None)
    heights = list(run.saved('prebtn.exe')[BLOCK:BLOCK + COLUMNS])

    def hover(x, y, column):
        run.point_at(x, y)
        until(f'the pointer at column {column}', lambda: f'column {column}, height' in status_text(run))

    def status_has(text):
        try:
            until(repr(text), lambda: text in status_text(run))
        except Failure:
            raise Failure(f'the status reads {status_text(run)!r}, without {text!r}') from None

    hover(50, 90, 1450)
    run.tab.click('#range-first')
    status_has('range 1450\u20131450')
    hover(80, 90, 1480)
    run.tab.click('#range-last')
    status_has('range 1450\u20131480')
    run.tab.click('#range-fill')
    until('the height field', lambda: name_field_shown(run))
    run.tab.type('100')
    run.tab.press('Enter')
    until('the fill', lambda: run.waiting() == 'editing')
    run.tab.click('#range-raise')
    hover(60, 90, 1460)
    status_has('column 1460, height 101,')
    run.tab.click('#range-clear')
    hover(61, 90, 1461)
    if 'range' in status_text(run):
        raise Failure(f'#range-clear left {status_text(run)!r}')
    for c in range(1450, 1481):
        heights[c] = 101
    run.tab.click('#tool-line')
    run.point_at(100, 50)
    run.tab.mouse_down()
    run.point_at(150, 100)
    status_has('column 1550, height 99, pointer 99')
    run.tab.mouse_up()
    for c in range(1500, 1551):
        heights[c] = ramp_height(1500, 149, 1550, 99, c)
    run.tab.click('#tool-flat')  # the flat strokes in place of the lines
    run.point_at(200, 60)
    run.tab.mouse_down()
    run.point_at(250, 120)
    status_has('column 1650, height 139, pointer 79')
    run.tab.mouse_up()
    run.tab.click('#tool-flat')
    for c in range(1600, 1651):
        heights[c] = 139
    pressed = run.tab.evaluate("['tool-line', 'tool-flat'].map((id) => "
                               "document.getElementById(id).getAttribute('aria-pressed'))")
    if pressed != ['false', 'false']:
        raise Failure(f'the toggles are pressed: {pressed}')
    run.tab.focus('#screen')
    run.tab.press('F2')
    run.tab.type('buttons')
    run.tab.press('Enter')
    settled('the buttons\' shapes saved', lambda: saved_once(run, 'buttons.exe', heights))


def clipboard_on_the_page(run):
    """With the browser's leave, C puts the range's heights on the system clipboard, one a
    line, and Ctrl+V pastes the clipboard's text at the pointer's column; refused, a line
    under the canvas says so, the prompt row says the clipboard gave no text and nothing
    changes."""
    run.tab.focus('#screen')
    until('the editing screen', lambda: run.waiting() == 'editing')
    origin = run.url.rstrip('/')
    run.tab.browser.send('Browser.grantPermissions', origin=origin,
                         permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'])

    def hover(x, y, column):
        run.point_at(x, y)
        until(f'the pointer at column {column}',
              lambda: f'column {column}, height' in status_text(run))

    hover(0, 90, 1400)  # the plateau's end and the ramp's start
    run.tab.press('[')
    hover(2, 90, 1402)
    run.tab.press(']')
    until('the range', lambda: status_text(run).endswith('range 1400\u20131402'))
    run.tab.press('c')
    until('the heights on the clipboard', lambda: run.tab.evaluate(
        'navigator.clipboard.readText()') == '150\n150\n149\n')
    run.tab.evaluate("navigator.clipboard.writeText('33; 44\\n55')")
    hover(300, 90, 1700)
    run.tab.press('v', ctrl=True)
    until('the paste', lambda: 'column 1700, height 33,' in status_text(run))
    hover(302, 90, 1702)
    until('the paste', lambda: 'column 1702, height 55,' in status_text(run))
    run.tab.press('z', ctrl=True)
    until('its undo', lambda: 'column 1702, height 55,' not in status_text(run))
    run.tab.browser.send('Browser.resetPermissions')
    run.tab.press('v', ctrl=True)
    until('the refusal said', lambda: run.tab.evaluate(
        "document.getElementById('clipboard-note').hidden === false && "
        "document.getElementById('clipboard-note').textContent"
    ) == 'The browser did not let the editor read the clipboard.')
    run.tab.press('x')  # the message on the prompt row goes
    run.tab.press('Backspace')
    until('the range cleared', lambda: 'range' not in status_text(run))
    run.tab.evaluate('window.scrollTo(0, 0)')  # as the steps after these expect the page


class Layout(typing.NamedTuple):
    name: str
    window: tuple  # width, height, device pixel ratio
    mobile: bool

    def __str__(self):
        return self.name


LAYOUTS = [Layout('a laptop at 1280x720', (1280, 720, 1), False),
           Layout('a phone at 390x844', PHONE, True)]
IN_VIEW = ['#stage', '#key-f1', '#key-f2', '#key-f3', '#key-esc', '#key-undo', '#key-redo',
           '#key-enter', '#saved li:first-child a']


def layout_fits(run):
    """The picture, every key button and the newest saved file are in view without
    scrolling, on a laptop and on a phone."""
    for layout in LAYOUTS:
        run.tab.viewport(*layout.window, mobile=layout.mobile)
        width, height = layout.window[:2]
        until(f'the box on {layout}', lambda: run.tab.box('#screen')['width'] < width - 300
              if not layout.mobile else run.tab.box('#screen')['width'] < width)
        run.tab.evaluate('window.scrollTo(0, 0)')
        errors = []
        for selector in IN_VIEW:
            box = run.tab.box(selector)
            if (box['left'] < 0 or box['top'] < 0 or box['left'] + box['width'] > width or
                    box['top'] + box['height'] > height or box['width'] == 0):
                errors.append(f'{selector} at {box}')
        if errors:
            raise Failure(f'out of view on {layout}: ' + '; '.join(errors))
    run.tab.viewport(*LOOKS[0].window, LOOKS[0].ratio)
    until('the first window again',
          lambda: run.tab.box('#screen')['height'] == LOOKS[0].four_by_three[1])
    run.tab.focus('#screen')


# The colours of a control against the page behind it: text at least 4.5:1, the edge that
# shows where it is at least 3:1.
CONTRAST = '''(selector) => {
    const rgb = (c) => c.match(/[\\d.]+/g).slice(0, 3).map(Number);
    const lum = (c) => {
      const [r, g, b] = rgb(c).map((v) => v / 255)
          .map((v) => v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
    const page = getComputedStyle(document.body).backgroundColor;
    return [...document.querySelectorAll(selector)].map((e) => {
      const s = getComputedStyle(e);
      const fill = s.backgroundColor.startsWith('rgba(0, 0, 0, 0)') ? page : s.backgroundColor;
      return [e.id || e.tagName, ratio(s.color, fill), ratio(s.borderTopColor, page)];
    });
}'''


def controls_contrast(run):
    """The page's controls stand out: their text 4.5:1 against their fill, their edge 3:1
    against the page (the drop zone's dashed edge too)."""
    errors = []
    for selector in ['button', '#type', '#drop']:
        for name, text, edge in run.tab.call(CONTRAST, selector):
            if text < 4.5 or edge < 3:
                errors.append(f'{name}: text {text:.2f}:1, edge {edge:.2f}:1')
    if errors:
        raise Failure('; '.join(errors))


def sample_page(run):
    """The headless host's first picture of the project's sample game file."""
    sample = run.work / 'sample'
    sample.mkdir(exist_ok=True)
    run.tool(run.mkgame, sample / 'vandrel2.exe')
    out = sample / 'expected.page'
    command = [str(run.expected_tool), str(out)]
    if str(run.expected_tool).endswith('.js'):
        command.insert(0, os.environ.get('NODE') or shutil.which('node') or 'nodejs')
    subprocess.run(command, cwd=sample, check=True)
    indices = out.read_bytes()
    return [((EGA[i] >> 16) & 255, (EGA[i] >> 8) & 255, EGA[i] & 255) for i in indices], \
        (sample / 'vandrel2.exe').read_bytes()


def sample_runs(run, what):
    """#sample's run: the folder holds the sample game file alone, mkgame's bytes, and the
    canvas shows the headless host's first picture of it."""
    expected, game = sample_page(run)
    until(f'{what}: the sample running', lambda: run.tab.evaluate(
        "window.page.running && window.page.program !== null && window.page.waiting === 'editing'"))
    names = run.tab.evaluate('[...window.page.folder.keys()]')
    got = run.tab.call('''() => btoa(String.fromCharCode.apply(null,
        window.page.program.FS.readFile('vandrel2.exe')))''')
    if names != ['vandrel2.exe'] or base64.b64decode(got) != game:
        raise Failure(f'{what}: the sample folder holds {names}, not mkgame\'s vandrel2.exe alone')
    settled(f'{what}: the sample\'s first picture',
            lambda: page_differences(run.pixels(), expected))


def click_answering(run, selector, accept):
    """Clicks `selector`, answers the dialog that the click must open, and gives its type."""
    since = run.tab.mark()
    # The click returns only once the dialog is answered: sent without waiting for it.
    posted = run.tab.browser.post(
        'Runtime.evaluate', run.tab.session, userGesture=True,
        expression=f'document.querySelector({json.dumps(selector)}).click()')
    dialog = run.tab.wait_event('Page.javascriptDialogOpening', since, timeout=5)
    run.tab.send('Page.handleJavaScriptDialog', accept=accept)
    run.tab.browser.result(posted)
    return [dialog['type']]


def sample_asks_first(run):
    """With files not taken through their links #sample asks first, and a no keeps
    everything; with a game running it asks too, and a yes ends that run and starts the
    sample."""
    until('the end of the earlier run', lambda: not run.tab.evaluate('window.page.running'))
    asked = click_answering(run, '#sample', False)
    state = run.tab.evaluate('[window.page.running, window.page.folder.has("copy1.exe")]')
    if asked != ['confirm'] or state != [False, True]:
        raise Failure(f'#sample with files at stake: dialogs {asked}, running and kept {state}')
    run.tab.click('#again')
    until('the run again', lambda: run.tab.evaluate("window.page.waiting === 'editing'"))
    asked = click_answering(run, '#sample', True)
    if asked != ['confirm']:
        raise Failure(f'#sample with a game running: dialogs {asked}')
    sample_runs(run, '#sample')


def installable_offline(run):
    """The page is an installable app whose worker keeps the site: with the network off (and
    the server refusing) a reload opens the page and #sample runs the editor."""
    until('the worker in charge', lambda: run.tab.evaluate(
        "navigator.serviceWorker.controller !== null"))
    errors = run.tab.send('Page.getInstallabilityErrors')['installabilityErrors']
    if errors:
        raise Failure(f'not installable: {errors}')
    run.tab.send('Network.enable')
    run.tab.send('Network.emulateNetworkConditions', offline=True, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)
    run.server.refusing = True
    try:
        run.tab.reload(lambda dialog: True)
        if run.tab.evaluate("document.getElementById('sample') === null"):
            raise Failure('offline, the reload did not open the page')
        run.tab.click('#sample')
        sample_runs(run, 'offline')
        if run.server.served_while_refusing:
            raise Failure(f'offline, the server was asked for {run.server.served_while_refusing}')
    finally:
        run.server.refusing = False
        run.tab.send('Network.emulateNetworkConditions', offline=False, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)


def new_version_takes_over(run):
    """A new version of the site (another worker: the build names it for the site's files)
    is fetched beside the old one at the next visit, and serves the page once the old one is
    closed; the old version's cache is gone then."""
    caches = 'caches.keys()'
    old = run.tab.evaluate(caches)
    worker = run.site / 'sw.js'
    text = worker.read_text()
    name = re.search(r"'(marledit-[^']*)'", text).group(1)
    page = run.site / 'page.js'
    page.write_text(page.read_text() + '\n// the new version\n')
    # As the build writes it: each file with the start of its hash.
    hash = hashlib.sha256(page.read_bytes()).hexdigest()[:8]
    text = re.sub(r"('page\.js':\s*')[0-9a-f]+'", rf"\g<1>{hash}'", text)
    worker.write_text(text.replace(name, name + '-new'))
    run.tab.reload(lambda dialog: True)
    until('the new version beside the old', lambda: sorted(run.tab.evaluate(caches)) ==
          sorted(old + [name + '-new']))
    run.tab.close()
    run.tab = run.tab.browser.new_tab(1024, 768)
    # The next visit once the new worker has taken over (the old one ends only when no page
    # of it is left; a visit before that would keep it).
    since = run.tab.mark()
    run.tab.send('ServiceWorker.enable')

    def statuses():
        last = {}
        for event in run.tab.events('ServiceWorker.workerVersionUpdated', since):
            for version in event['versions']:
                last[version['versionId']] = version['status']
        return sorted(last.values())

    until('the new worker in charge', lambda: statuses() == ['activated', 'redundant'])
    run.tab.goto(run.url)
    until('the old version gone', lambda: run.tab.evaluate(caches) == [name + '-new'])
    served = run.tab.evaluate("fetch('page.js').then((r) => r.text())")
    if not served.endswith('// the new version\n'):
        raise Failure('the new version does not serve the page')


# Every file the program wrote, downloaded once; the files the page put in, never.
DOWNLOADS = [('copy1.exe', 1), ('tapped.exe', 1), ('written.exe', 1), ('flat.exe', 0),
             ('terraino.exe', 0), ('copy1.png', 1),
             ('copy1.bps', 1), ('terrain.png', 0), ('terraino.ter', 1), ('__x_y_v2.exe', 0),
             ('raw1.exe', 0), ('raw2.exe', 0),
             ('vandrel1.exe', 0), ('vandrel2.exe', 0), ('VANDREL2.EXE', 0)]


def each_download_once(run):
    counts = [(name, len(run.downloaded(name))) for name, _ in DOWNLOADS]
    if counts != DOWNLOADS:
        raise Failure(f'downloads (name, count): {counts}')


def no_page_errors(run):
    thrown = [e['exceptionDetails'] for e in run.tab.events('Runtime.exceptionThrown')]
    if thrown:
        raise Failure('page errors: ' + '; '.join(
            e.get('exception', {}).get('description', e['text']) for e in thrown))


def leave_asks(run):
    """The written files were offered but never taken through their links: leaving asks
    first."""
    asked = []

    def answer(dialog):
        asked.append(dialog['type'])
        return True

    run.tab.reload(answer)
    if asked != ['beforeunload']:
        raise Failure(f'leaving with a file not downloaded did not ask (dialogs: {asked})')


STEPS = [open_game, first_visit_once, sample_before_the_code, page_explains_itself, landmarks, status_line, status_read_when_still, paced_moves,
         dropped_file_not_offered, watch_look_bands, drag_and_overview, look_band_as_whole,
         unsaved_status, unsaved_edits_ask,
         joined_strokes, touch_drag_and_tap, four_by_three_look, fractional_positions, paints_once_a_frame,
         save_copy, load_dropped_copy, key_buttons_save_and_load, tab_moves_focus_on,
         load_saved_copy, terrain_exports, terrain_imports, patch_links, share_on_page,
         marlterrain_link_on_page, link_for_another_game, layout_fits,
         controls_contrast, shapes_by_keys, tool_buttons, clipboard_on_the_page,
         end_keeps_last_screen,
         start_again_to_a_break, sample_asks_first, each_download_once, no_page_errors,
         leave_asks, installable_offline,
         new_version_takes_over]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                      '.webmanifest': 'application/manifest+json', '.png': 'image/png',
                      '': 'application/octet-stream'}

    def do_GET(self):
        # With the network "off" nothing is served: the page must come from its worker.
        if self.server.refusing:
            # DevTools asks for its own file of the site, with or without a network.
            if not self.path.startswith('/.well-known/appspecific/'):
                self.server.served_while_refusing.append(self.path)
            self.send_error(503)
            return
        self.server.served.append(self.path)
        if self.path == '/marledit.js':
            self.server.code_sent.wait(20)
        super().do_GET()

    def log_message(self, *args):
        pass


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    built, mkgame, expected_tool = (Path(a).resolve() for a in argv[1:4])
    marlterrain = Path(argv[4]).resolve() if len(argv) == 5 else None
    browser = None
    server = None
    failed = []  # (step, what went wrong)
    passed = 0
    try:
        with tempfile.TemporaryDirectory(prefix='marledit-web-') as work:
            # A copy of the site is served, which a step changes into a new version.
            site = Path(work) / 'site'
            shutil.copytree(built, site)
            handler = functools.partial(_QuietHandler, directory=str(site))
            server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
            server.refusing = False
            server.served_while_refusing = []
            server.served = []
            server.code_sent = threading.Event()  # cleared: marledit.js is held back
            server.code_sent.set()
            threading.Thread(target=server.serve_forever, daemon=True).start()
            browser = cdp.Browser(os.environ.get('CHROMIUM', '/usr/bin/chromium'),
                                  ['--window-size=1024,768'])
            run = Run(browser.new_tab(1024, 768), f'http://127.0.0.1:{server.server_port}/',
                      Path(work), mkgame, expected_tool, server, marlterrain)
            run.site = site
            run.downloads.mkdir()
            browser.send('Browser.setDownloadBehavior', behavior='allowAndName',
                         downloadPath=str(run.downloads), eventsEnabled=True)
            # Every step runs and says how it went, so that one failure hides no other; a
            # step after a failed one starts from whatever state that one left.
            for step in STEPS:
                try:
                    step(run)
                    passed += 1
                except (Failure, subprocess.CalledProcessError, OSError) as error:
                    failed.append((step.__name__, error))
                    print(f'FAIL in {step.__name__}: {error}', file=sys.stderr)
            total = time.monotonic() - run.started
    except (cdp.ProtocolError, OSError) as error:
        # The browser or the server went away: no later step can run.
        print(f'FAIL: the browser run ended: {error}', file=sys.stderr)
        failed.append(('the browser', error))
    finally:
        if browser:
            if failed:
                print('browser log (tail):\n' + browser.log()[-2000:], file=sys.stderr)
            browser.close()
        if server:
            server.shutdown()
            server.server_close()
    not_run = len(STEPS) - passed - sum(1 for name, _ in failed if name != 'the browser')
    if failed:
        print('failed steps: ' + ', '.join(name for name, _ in failed) +
              (f' ({not_run} steps not run)' if not_run else ''))
        print(f'web end-to-end: {passed} passed, {len(STEPS) - passed} failed')
        return 1
    ms = {k: round(v * 1000) for k, v in run.timings.items()}
    print(f"page load {ms['load']} ms, first picture {ms['first picture']} ms, "
          f"run {round(total * 1000)} ms")
    positions, puts, frames = run.fast_drag
    print(f'fast drag: {positions} positions, {puts} pictures put in {frames} animation frames')
    moves, wakes, frames, lines = run.paced_moves
    print(f'paced moves: {moves} moves, {wakes} wakes of the program and {lines} status lines '
          f'in {frames} animation frames')
    print(f'web end-to-end: {passed} passed, 0 failed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
