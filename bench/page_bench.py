#!/usr/bin/env python3
"""The page's figures in headless Chromium against a bare canvas page.

  page_bench.py [--smoke] SITE_DIR PEER_PAGE GAME_FILE

One browser, one tab of 1024x768 CSS pixels; the page in its 4:3 look (a 648x486 box), the
peer's canvas in a box of the same size; the game's terrain flat. Measured, each in this one
run, as CPU of the whole browser (every process it started), in three rounds, each figure
their median:
  - the peer putting a changing ImageData every animation frame, for 7 s;
  - the page during the editing stroke of bench_common (a position every 2.4 ms, about 415
    a second, each setting a column of its own, the view moved on every 320 columns), sent
    over the DevTools pipe without waiting for each, the positions that edited read back from
    the editor's terrain in the module; and the same drag over the peer, which does nothing
    with it. The goal is the page at most the peer under the same drag:
    the input alone costs the browser more than the bare peer's whole figure, so the bare
    figure is given beside it;
  - the pictures the page put on its canvas and the 4:3 look's draws during that drag,
    against the animation frames that went by;
  - the browser's CPU and the page's pictures while the pointer moves along the same stroke
    without the button (a hover), once;
  - the start: from the navigation to the first picture on the canvas, each in a browser of
    its own on a new profile, the page with #sample clicked as soon as its handler is there
    (at DOMContentLoaded) against the peer's first picture, three rounds each, the goal at
    most twice the peer; and the bytes a first visit moves (the server's bodies until the
    service worker is active), from a server that compresses with gzip and from one that
    does not, as python3 -m http.server.
With --smoke, one round of a short stroke across one scroll and moments for the rest: no goal
is judged, but a run fails that measures nothing (nothing edited, no pictures, a page or a
peer that does not start).
"""
import functools
import gzip
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / 'tests' / 'web'))
sys.path.insert(0, str(here))
import bench_common as bc  # noqa: E402
import cdp  # noqa: E402

SECONDS = 7
ROUNDS = 3


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                      '': 'application/octet-stream'}

    def log_message(self, *args):
        pass

class CountingHandler(QuietHandler):
    """The site's files, each body counted into server.moved; with server.gzip, compressed."""

    def do_GET(self):
        path = Path(self.translate_path(self.path))
        if path.is_dir():
            path = path / 'index.html'
        if not path.is_file():
            self.send_error(404)
            return
        body = path.read_bytes()
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(str(path)))
        self.send_header('Last-Modified', self.date_time_string(int(path.stat().st_mtime)))
        if self.server.gzip and 'gzip' in self.headers.get('Accept-Encoding', ''):
            body = gzip.compress(body, 6)
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.server.moved.append((self.path, len(body)))


def browser_cpu(browser, seconds, action=None):
    """% of a core that the whole browser used over `seconds`, while `action` ran."""
    return bc.cpu_during([bc.descendants(browser.pid)], seconds, action)[0]


HEIGHTS = '''(() => {
    const program = window.page.program;
    const at = program._marl_heights() / 2;
    return Array.from(program.HEAP16.subarray(at, at + 3000));
})()'''


COUNTERS = '''(() => {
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
    const tick = () => { count.frames++; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
})()'''


def main(argv):
    args, smoke = bc.options(argv)
    site, peer_page, game = (Path(a).resolve() for a in args[1:4])
    with tempfile.TemporaryDirectory(prefix='marledit-page-bench-') as served:
        for item in site.iterdir():
            os.symlink(item, Path(served) / item.name)
        shutil.copy(peer_page, Path(served) / 'canvas_peer.html')
        flat = Path(served) / 'game' / 'vandrel2.exe'
        flat.parent.mkdir()
        shutil.copy(game, flat)
        bc.flat_game(flat)
        server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(QuietHandler, directory=served))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f'http://127.0.0.1:{server.server_port}/'
        browser = cdp.Browser(os.environ.get('CHROMIUM', '/usr/bin/chromium'),
                              ['--window-size=1024,768'])
        try:
            status = measure(browser, url, flat, smoke)
        finally:
            browser.close()
            server.shutdown()
            server.server_close()
        return start(served, smoke) or status


# In every new document: the time of the first picture put on the canvas #screen; on the
# page, #sample clicked as soon as its handler is there.
FIRST_PICTURE = '''(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (this.canvas.id === 'screen' && window.firstPicture === undefined)
        window.firstPicture = performance.now();
      return put.apply(this, args);
    };
    document.addEventListener('DOMContentLoaded', () => {
      const sample = document.getElementById('sample');
      if (sample) sample.click();
    });
})()'''


def first_visit(served, path, compressed):
    """A first visit to `path` in a browser on a new profile: the time from the navigation to
    the first picture, in ms, and the bytes the server sent until the service worker (if any)
    is active."""
    server = http.server.ThreadingHTTPServer(
        ('127.0.0.1', 0), functools.partial(CountingHandler, directory=served))
    server.gzip, server.moved = compressed, []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = cdp.Browser(os.environ.get('CHROMIUM', '/usr/bin/chromium'),
                          ['--window-size=1024,768'])
    try:
        tab = browser.new_tab(1024, 768)
        tab.send('Page.addScriptToEvaluateOnNewDocument', source=FIRST_PICTURE)
        tab.goto(f'http://127.0.0.1:{server.server_port}/{path}')
        first = until('the first picture', lambda: tab.evaluate('window.firstPicture'))
        if path == '':
            until('the service worker active', lambda: tab.evaluate(
                "navigator.serviceWorker.ready.then((r) => r.active.state === 'activated')"))
            time.sleep(0.5)
        return first, sum(size for _, size in server.moved), [p for p, _ in server.moved]
    finally:
        browser.close()
        server.shutdown()
        server.server_close()


def start(served, smoke):
    """The start's figures, and a non-zero status when a goal is missed or nothing came."""
    report = bc.Report(smoke)
    pages, peers = [], []
    for _ in range(1 if smoke else ROUNDS):
        pages.append(first_visit(served, '', False))
        peers.append(first_visit(served, 'canvas_peer.html', False))
    page_ms = statistics.median(p[0] for p in pages)
    peer_ms = statistics.median(p[0] for p in peers)
    report.must(f"first picture (a new profile, navigation to the picture, #sample clicked as "
                f"soon as it can be): the page {page_ms:.0f} ms, the bare canvas page "
                f"{peer_ms:.0f} ms (each round: page "
                f"{' '.join(f'{p[0]:.0f}' for p in pages)}, peer "
                f"{' '.join(f'{p[0]:.0f}' for p in peers)})", page_ms > 0 and peer_ms > 0)
    report.goal(f"first picture: {page_ms / peer_ms:.2f} times the bare canvas page's (goal: at "
                f"most 2)", page_ms <= 2 * peer_ms)
    plain = pages[-1]
    packed = first_visit(served, '', True)
    for name, (_, moved, paths) in (('uncompressed, as python3 -m http.server', plain),
                                    ('compressed with gzip', packed)):
        twice = sorted({p for p in paths if paths.count(p) > 1})
        report.goal(f"a first visit, {name}, moves {moved:,} bytes in {len(paths)} files"
                    f"{', twice: ' + ', '.join(twice) if twice else ''} (goal: nothing twice)",
                    not twice)
    return report.status()


def until(what, ready, timeout=20):
    end = time.monotonic() + timeout
    while not (found := ready()):
        if time.monotonic() > end:
            sys.exit(f'timed out waiting for {what}')
        time.sleep(0.05)
    return found


def measure(browser, url, game, smoke):
    seconds = 0.3 if smoke else SECONDS  # of the bare peer
    width = 40 if smoke else bc.VIEW_WIDTH
    tab = browser.new_tab(1024, 768)
    tab.goto(url)
    tab.set_files('#open', [game])
    until('the page to start the editor',
          lambda: tab.evaluate("window.page.running && window.page.program !== null && "
                               "window.page.waiting === 'editing'"))
    time.sleep(0.2 if smoke else 1)
    look_box = tab.box('#screen')
    tab.click('#square')
    square_box = tab.box('#screen')
    tab.click('#square')
    tab.evaluate(COUNTERS)

    def peer_tab(box):
        peer = browser.new_tab(1024, 768)
        peer.goto(f"{url}canvas_peer.html?width={box['width']}&height={box['height']}")
        until('the peer\'s first picture', lambda: peer.evaluate('window.frames_put > 0'))
        return peer

    peer, square_peer = peer_tab(look_box), peer_tab(square_box)
    box = look_box

    posted = []

    def send(on, kind, x, y, buttons):
        posted.append(browser.post(
            'Input.dispatchMouseEvent', on.session, type=kind,
            x=box['left'] + (x + 0.5) * box['width'] / 320,
            y=box['top'] + (y + 0.5) * box['height'] / 200,
            button='left' if buttons or kind != 'mouseMoved' else 'none', buttons=buttons,
            clickCount=1 if kind != 'mouseMoved' else 0))

    def settle():
        for reply in posted:
            browser.result(reply)
        posted.clear()

    def dragged(on, stroke, held=True):
        """% of a core during the stroke over `on`, its seconds, and the page's paint counts
        during it; without `held`, the pointer moved along it alone."""
        on.send('Page.bringToFront')  # one tab on view: the other's animation frames stop
        time.sleep(0.1 if smoke else 0.5)
        first = stroke[0]
        send(on, 'mouseMoved', first.x, first.y, 0)
        if held:
            send(on, 'mousePressed', first.x, first.y, 1)
        settle()
        took = 0

        def drag(_):
            nonlocal took
            took = bc.drag_along(stroke, lambda p: send(on, 'mouseMoved', p.x, p.y, int(held)))

        counted = tab.evaluate('({...window.paintCount})')
        cpu = browser_cpu(browser, None, drag)
        counts = tab.evaluate('({...window.paintCount})')
        if held:
            send(on, 'mouseReleased', stroke[-1].x, stroke[-1].y, 0)
        settle()
        return cpu, took, {k: counts[k] - counted[k] for k in counts}

    def kept(stroke, round_number):
        """The stroke's positions the editor's terrain shows, once it has taken them all in
        (no change for half a second)."""
        seen, since = None, time.monotonic()
        while time.monotonic() - since < 0.5:
            now = bc.edited(stroke, tab.evaluate(HEIGHTS), round_number)
            if now != seen:
                seen, since = now, time.monotonic()
            time.sleep(0.05)
        return seen

    # Each round: the bare peer, the same drag over the peer (whose page does nothing with
    # it: what the input costs), then over the page; each figure the median of the rounds.
    # Each round paints every column one row off the round before, so every position edits.
    rounds = {'peer': [], 'peer_rate': [], 'peer_drag': [], 'page': [], 'rate': [], 'puts': [],
              'looks': [], 'frames': [], 'square_peer_drag': [], 'square': []}
    report = bc.Report(smoke)
    strokes = []
    for number in range(1 if smoke else ROUNDS):
        stroke = bc.editing_stroke(2 * number, width)
        box = look_box
        peer.send('Page.bringToFront')
        time.sleep(0.1 if smoke else 0.5)
        put_before = peer.evaluate('window.frames_put')
        rounds['peer'].append(browser_cpu(browser, seconds))
        rounds['peer_rate'].append((peer.evaluate('window.frames_put') - put_before) / seconds)
        rounds['peer_drag'].append(dragged(peer, stroke)[0])
        page_cpu, took, counts = dragged(tab, stroke)
        rounds['page'].append(page_cpu)
        rounds['rate'].append(len(stroke) / took)
        for name in ('puts', 'looks', 'frames'):
            rounds[name].append(counts[name] / took)
        strokes.append((stroke, kept(stroke, 2 * number), counts['puts'], took))
        # The same with square pixels, against the peer's canvas in the square box.
        tab.click('#square')
        box = square_box
        stroke = bc.editing_stroke(2 * number + 1, width)
        rounds['square_peer_drag'].append(dragged(square_peer, stroke)[0])
        page_cpu, took, counts = dragged(tab, stroke)
        rounds['square'].append(page_cpu)
        strokes.append((stroke, kept(stroke, 2 * number + 1), counts['puts'], took))
        tab.click('#square')
        box = look_box
    median = {name: statistics.median(values) for name, values in rounds.items()}
    hover_cpu, hover_took, hover_counts = dragged(tab, strokes[-1][0], held=False)

    def each(name):
        return ' '.join(f'{value:.1f}' for value in rounds[name])

    page_cpu, peer_drag_cpu, peer_cpu = median['page'], median['peer_drag'], median['peer']
    for number, (stroke, edits, puts, took) in enumerate(strokes):
        look = 'square pixels' if number % 2 else 'the 4:3 look'
        report.stroke(f'the page, round {number // 2 + 1}, {look}', stroke, edits, puts, took)
    report.must(f"the canvas peer: {median['peer_rate']:.0f} pictures a second",
                median['peer_rate'] > 0)
    print(f"the 4:3 box {look_box['width']:.0f}x{look_box['height']:.0f} CSS pixels, the square "
          f"one {square_box['width']:.0f}x{square_box['height']:.0f}; % of a core, the median of "
          f"{len(strokes) // 2} rounds (each round: {each('page')} for the page, "
          f"{each('peer_drag')} for the peer dragged, {each('square')} for the page with square "
          f"pixels, {each('square_peer_drag')} for the peer dragged in the square box, "
          f"{each('peer')} for the bare peer)")
    report.goal(f"drag of {median['rate']:.0f} positions a second, the 4:3 look: the browser "
                f"{page_cpu:.1f}% of a core, with the same drag over the canvas peer "
                f"{peer_drag_cpu:.1f}%: ratio {page_cpu / peer_drag_cpu:.3f} (goal: at most 1.0)",
                page_cpu <= peer_drag_cpu)
    square_cpu, square_peer_cpu = median['square'], median['square_peer_drag']
    report.goal(f"the same drag with square pixels: the browser {square_cpu:.1f}% of a core, "
                f"over the canvas peer in the square box {square_peer_cpu:.1f}%: ratio "
                f"{square_cpu / square_peer_cpu:.3f} (goal: at most 1.0)",
                square_cpu <= square_peer_cpu)
    print(f"the pointer moved along the stroke without the button: the browser "
          f"{hover_cpu:.1f}% of a core, {hover_counts['puts'] / hover_took:.0f} pictures a "
          f"second")
    print(f"the canvas peer without the drag: {peer_cpu:.1f}%: the page {page_cpu / peer_cpu:.3f} "
          f"times that")
    puts, looks, frames = max(rounds['puts']), max(rounds['looks']), min(rounds['frames'])
    report.goal(f"pictures put during the drag: at most {puts:.0f} a second, the 4:3 look drawn "
                f"on {looks:.0f} times a second, in at least {frames:.0f} animation frames a "
                f"second (goal: at most one picture a frame)", puts <= frames + 1 / took)
    return report.status()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
