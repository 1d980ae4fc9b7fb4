#!/usr/bin/env python3
"""The page's figures in headless Chromium against a bare canvas page.

  page_bench.py SITE_DIR PEER_PAGE GAME_FILE

One browser, one tab of 1024x768 CSS pixels; the page in its 4:3 look (a 648x486 box), the
peer's canvas in a box of the same size. Measured, each in this one run, as CPU of the whole
browser (every process it started), in three rounds, each figure their median:
  - the peer putting a changing ImageData every animation frame, for 7 s;
  - the page during a drag of 7 s, a pointer position every 2.4 ms (about 415 a second),
    sent over the DevTools pipe without waiting for each; and the same drag over the peer,
    which does nothing with it. The goal is the page at most the peer under the same drag:
    the input alone costs the browser more than the bare peer's whole figure, so the bare
    figure is given beside it;
  - the pictures the page put on its canvas and the 4:3 look's draws during that drag,
    against the animation frames that went by.
"""
import functools
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))
import cdp  # noqa: E402

SECONDS = 7
ROUNDS = 3


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                      '': 'application/octet-stream'}

    def log_message(self, *args):
        pass


def descendants(root):
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo += children.get(pid, [])
    return found


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            for task in os.listdir(f'/proc/{pid}/task'):
                with open(f'/proc/{pid}/task/{task}/schedstat') as f:
                    total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def browser_cpu(browser, seconds, action=None):
    """% of a core that the whole browser used over `seconds`, while `action` ran."""
    pids = descendants(browser.pid)
    before, began = cpu_seconds(pids), time.monotonic()
    if action:
        action(seconds)
    else:
        time.sleep(seconds)
    took = time.monotonic() - began
    return 100 * (cpu_seconds(pids) - before) / took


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
    site, peer_page, game = (Path(a).resolve() for a in argv[1:4])
    with tempfile.TemporaryDirectory(prefix='marledit-page-bench-') as served:
        for item in site.iterdir():
            os.symlink(item, Path(served) / item.name)
        shutil.copy(peer_page, Path(served) / 'canvas_peer.html')
        server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(QuietHandler, directory=served))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f'http://127.0.0.1:{server.server_port}/'
        browser = cdp.Browser(os.environ.get('CHROMIUM', '/usr/bin/chromium'),
                              ['--window-size=1024,768'])
        try:
            return measure(browser, url, game)
        finally:
            browser.close()
            server.shutdown()
            server.server_close()


def measure(browser, url, game):
    tab = browser.new_tab(1024, 768)
    tab.goto(url)
    tab.set_files('#open', [game])
    end = time.monotonic() + 20
    while not tab.evaluate('window.page.running && window.page.program !== null'):
        if time.monotonic() > end:
            sys.exit('the page did not start the editor')
        time.sleep(0.05)
    time.sleep(1)
    box = tab.box('#screen')
    tab.evaluate(COUNTERS)

    peer = browser.new_tab(1024, 768)
    peer.goto(f"{url}canvas_peer.html?width={box['width']}&height={box['height']}")
    time.sleep(1)

    posted = []

    def send(on, kind, x, y, buttons):
        posted.append(browser.post(
            'Input.dispatchMouseEvent', on.session, type=kind,
            x=box['left'] + (x + 0.5) * box['width'] / 320,
            y=box['top'] + (y + 0.5) * box['height'] / 200,
            button='left', buttons=buttons, clickCount=1 if kind != 'mouseMoved' else 0))

    def settle():
        for reply in posted:
            browser.result(reply)
        posted.clear()

    def dragged(on):
        """% of a core during a drag over `on`, the positions a second sent, and the page's
        paint counts a second during it."""
        on.send('Page.bringToFront')  # one tab on view: the other's animation frames stop
        time.sleep(0.5)
        send(on, 'mouseMoved', 10, 40, 0)
        send(on, 'mousePressed', 10, 40, 1)
        settle()
        steps = 0

        def drag(seconds):
            nonlocal steps
            began = time.monotonic()
            while time.monotonic() - began < seconds:
                due = began + steps * 0.0024
                now = time.monotonic()
                if due > now:
                    time.sleep(due - now)
                send(on, 'mouseMoved', 10 + abs(steps % 600 - 300), 40, 1)
                steps += 1

        counted = tab.evaluate('({...window.paintCount})')
        cpu = browser_cpu(browser, SECONDS, drag)
        counts = tab.evaluate('({...window.paintCount})')
        send(on, 'mouseReleased', 10, 40, 0)
        settle()
        return cpu, steps / SECONDS, {k: (counts[k] - counted[k]) / SECONDS for k in counts}

    # Each round: the bare peer, the same drag over the peer (whose page does nothing with
    # it: what the input costs), then over the page; each figure the median of the rounds.
    rounds = {'peer': [], 'peer_rate': [], 'peer_drag': [], 'page': [], 'rate': [], 'puts': [],
              'looks': [], 'frames': []}
    for _ in range(ROUNDS):
        peer.send('Page.bringToFront')
        time.sleep(0.5)
        put_before = peer.evaluate('window.frames_put')
        rounds['peer'].append(browser_cpu(browser, SECONDS))
        rounds['peer_rate'].append((peer.evaluate('window.frames_put') - put_before) / SECONDS)
        rounds['peer_drag'].append(dragged(peer)[0])
        page_cpu, rate, counts = dragged(tab)
        rounds['page'].append(page_cpu)
        rounds['rate'].append(rate)
        for name in ('puts', 'looks', 'frames'):
            rounds[name].append(counts[name])
    median = {name: statistics.median(values) for name, values in rounds.items()}

    ok = True

    def report(text, good):
        nonlocal ok
        ok &= good
        print(f"{text}{'' if good else '   <-- goal missed'}")

    def each(name):
        return ' '.join(f'{value:.1f}' for value in rounds[name])

    page_cpu, peer_drag_cpu, peer_cpu = median['page'], median['peer_drag'], median['peer']
    print(f"the 4:3 box {box['width']:.0f}x{box['height']:.0f} CSS pixels; % of a core, the "
          f"median of {ROUNDS} rounds (each round: {each('page')} for the page, "
          f"{each('peer_drag')} for the peer dragged, {each('peer')} for the bare peer)")
    report(f"drag of {median['rate']:.0f} positions a second: the browser "
           f"{page_cpu:.1f}% of a core, with the same drag over the canvas peer "
           f"{peer_drag_cpu:.1f}%: ratio {page_cpu / peer_drag_cpu:.3f} (goal: at most 1.0)",
           page_cpu <= peer_drag_cpu)
    print(f"the canvas peer without the drag ({median['peer_rate']:.0f} pictures a second): "
          f"{peer_cpu:.1f}%: the page {page_cpu / peer_cpu:.3f} times that")
    puts, looks, frames = max(rounds['puts']), max(rounds['looks']), min(rounds['frames'])
    report(f"pictures put during the drag: at most {puts:.0f} a second, the 4:3 look drawn "
           f"{looks / 2:.0f} times a second, in at least {frames:.0f} animation frames a second "
           f"(goal: at most one picture a frame)", puts <= frames + 1 / SECONDS)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
