#!/usr/bin/env python3
"""Window figures of marledit.exe in wine against a bare Win32 program, in the X server of
$DISPLAY.

  win32_bench.py PREFIX MARLEDIT_EXE PEER_EXE GAME_FOLDER WINE_RUN...

All run in the same wine prefix, started the same way, square pixels at scale 4 (1280x800).
Measured, each in this one run:
  - CPU of marledit.exe during a continuous drag (a pointer position every 2.4 ms for 7 s,
    about 415 a second) against the peer stretching a changing DIB every 16 ms for as long;
    beside it the same drag over the peer, and over a bare reader (the peer with --only-read:
    it reads its messages and paints nothing), the least any window pays in wine for the
    moves; each the median of three rounds, one program after the other in each round; the
    wineserver's CPU beside each;
  - the moves (WM_MOUSEMOVE) each program was given a second of that drag: the peer's and the
    reader's own count in those rounds, and, for all three, a round more with wine tracing
    the messages each reads (WINEDEBUG=+msg), from the button's press to its release (the
    trace slows every program a little: on a busy machine wine may then merge a few moves);
  - the same drag in the 4:3 look (1280x960) against the peer in a window of that size;
  - CPU of marledit.exe with the left button held still for 5 s, and idle for 5 s;
  - the columns one xdotool drag of 301 one-pixel steps sets (one xdotool move after the
    other, as fast as they come), on a flat terrain, read back from the copy that F2 saves.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import window_bench as wb  # noqa: E402  (the X display, XTest input, CPU of a process)

BLOCK = 42563
COLUMNS = 3000
VIEW_LEFT = 100  # where the editor starts
SCALE = 4
ROUNDS = 3


class Window:
    def __init__(self, left, top, width, height, four_three):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.four_three = four_three

    def at(self, x, y):
        """The middle of picture pixel (x, y) on the screen."""
        if self.four_three:
            return (self.left + (2 * x + 1) * self.width // 640,
                    self.top + (2 * y + 1) * self.height // 400)
        return self.left + x * SCALE + SCALE // 2, self.top + y * SCALE + SCALE // 2


def find_window(name, process, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if process.poll() is not None:
            sys.exit(f"{name} ended with status {process.returncode}")
        # The editor's title ends in its name, after the status.
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', f'^(.* )?{name}$'],
                               capture_output=True, text=True).stdout.split()
        if found:
            shell = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', found[0]],
                                   capture_output=True, text=True).stdout
            g = dict(line.split('=', 1) for line in shell.split())
            return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])
        time.sleep(0.1)
    sys.exit(f"no {name} window")


def wineserver(prefix):
    """The pid of the wineserver of `prefix`."""
    wanted = f'WINEPREFIX={os.path.realpath(prefix)}'.encode()
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/comm') as f:
                if not f.read().startswith('wineserver'):
                    continue
            with open(f'/proc/{entry}/environ', 'rb') as f:
                if wanted in f.read().split(b'\0'):
                    return int(entry)
        except OSError:
            continue
    return None


class Run:
    def __init__(self, argv):
        self.prefix, self.marledit, self.peer, self.folder = argv[1:5]
        self.wine_run = argv[5:]

    def start(self, exe, *args, name='marledit', four_three=False, stdout=subprocess.DEVNULL,
              stderr=subprocess.DEVNULL, debug=None):
        """Starts `exe` (wine's debug channels `debug`, else none) and waits for its first
        frame."""
        wb.x11.XSetWindowBackground(wb.display, wb.root, wb.BACKGROUND)
        wb.x11.XClearWindow(wb.display, wb.root)
        wb.x11.XSync(wb.display, 0)
        env = dict(os.environ, WINEDEBUG=debug) if debug else None
        process = subprocess.Popen([*self.wine_run, exe, *args], cwd=self.folder,
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                   env=env)
        window = Window(*find_window(name, process), four_three)
        probe = window.at(160, 181)
        end = time.monotonic() + 20
        while wb.pixel(*probe) != 0xFFFFFF:
            if time.monotonic() > end:
                sys.exit(f'{exe}: no first frame')
            time.sleep(0.01)
        return process, window

    def stop(self, process):
        wb.stop(process)

    def cpu_pair(self, pid, seconds, action=None):
        """CPU of `pid` and of the wineserver over the same time, in % of a core."""
        server = wineserver(self.prefix)
        before = wb.cpu_seconds(pid), wb.cpu_seconds(server) if server else 0
        began = time.monotonic()
        if action:
            action(seconds)
        else:
            time.sleep(seconds)
        took = time.monotonic() - began
        after = wb.cpu_seconds(pid), wb.cpu_seconds(server) if server else 0
        return tuple(100 * (a - b) / took for a, b in zip(after, before))


class Drag:
    """A pointer position every 2.4 ms along picture row 40, to and fro; how many it sent
    and over how long."""

    def __init__(self, window):
        self.window = window
        self.sent = 0
        self.seconds = 0

    def __call__(self, seconds):
        began = time.monotonic()
        step = 0
        while time.monotonic() - began < seconds:
            due = began + step * 0.0024
            now = time.monotonic()
            if due > now:
                time.sleep(due - now)
            wb.move(*self.window.at(10 + abs(step % 600 - 300), 40))
            step += 1
        self.sent, self.seconds = step, time.monotonic() - began


def flat_game(folder, height):
    game = Path(folder) / 'vandrel2.exe'
    data = bytearray(game.read_bytes())
    data[BLOCK:BLOCK + COLUMNS] = bytes([height]) * COLUMNS
    game.write_bytes(bytes(data))


def columns_kept(run):
    """One xdotool drag of 301 one-pixel steps along row 40 over a flat terrain; the columns
    at the dragged height in the copy F2 saves."""
    flat_game(run.folder, 10)
    # Each sample its own column: no joined strokes filling in what was lost.
    process, window = run.start(run.marledit, '--aspect=square', f'--scale={SCALE}',
                                '--strokes=points')
    time.sleep(1)
    row = 40
    subprocess.run(['xdotool', 'mousemove', *map(str, window.at(10, row))], check=True)
    subprocess.run(['xdotool', 'mousedown', '1'], check=True)
    began = time.monotonic()
    for x in range(11, 311):
        subprocess.run(['xdotool', 'mousemove', *map(str, window.at(x, row))], check=True)
    took = time.monotonic() - began
    subprocess.run(['xdotool', 'mouseup', '1'], check=True)
    time.sleep(1)
    copy = Path(run.folder) / 'drag.exe'
    subprocess.run(['xdotool', 'key', 'F2'], check=True)
    time.sleep(1)
    subprocess.run(['xdotool', 'type', '--delay', '50', 'drag'], check=True)
    subprocess.run(['xdotool', 'key', 'Return'], check=True)
    end = time.monotonic() + 30
    heights = None
    while time.monotonic() < end:
        if copy.exists():
            data = copy.read_bytes()
            if len(data) >= BLOCK + COLUMNS and data[BLOCK:BLOCK + COLUMNS] != bytes([10]) * COLUMNS:
                heights = data[BLOCK:BLOCK + COLUMNS]
                break
        time.sleep(0.2)
    run.stop(process)
    if heights is None:
        sys.exit('the drag\'s copy was not saved')
    target = 199 - row
    return sum(1 for h in heights[VIEW_LEFT + 10:VIEW_LEFT + 311] if h == target), 300 / took


def own_count(output):
    """The moves a second the peer counted in its drag, from what it wrote at the release."""
    found = re.findall(rb'moves (\d+) ms (\d+)', output)
    if not found:
        sys.exit('the peer did not count its drag')
    moves, ms = map(int, found[-1])
    if ms <= 0:
        sys.exit('the peer\'s drag took no time')
    return 1000 * moves / ms


def traced_count(trace, seconds):
    """The moves a second of `seconds` that the thread pressing the button read, in a trace of
    wine's msg channel, from the press to the release."""
    lines = trace.splitlines()
    down = next((i for i, line in enumerate(lines) if b'(WM_LBUTTONDOWN)' in line), None)
    if down is None:
        sys.exit('no button press in the trace')
    thread = lines[down].split(b':', 1)[0] + b':'
    moves = 0
    for line in lines[down + 1:]:
        if not line.startswith(thread) or b'peek_message got' not in line:
            continue
        if b'(WM_LBUTTONUP)' in line:
            return moves / seconds
        moves += b'(WM_MOUSEMOVE)' in line
    sys.exit('no button release in the trace')


def dragged(run, exe, *args, name='marledit', four_three=False, then=None, counted=False,
            traced=False):
    """CPU of `exe` and of the wineserver during the drag, in % of a core; the positions the
    drag sent a second; the moves a second `exe` was given: its own count if `counted`, wine's
    trace of it if `traced`, else None; with `then`, what then(process, window) gives, which
    starts with the button down and lets it go."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process, window = run.start(exe, *args, name=name, four_three=four_three, stdout=out,
                                    stderr=err, debug='+msg' if traced else None)
        time.sleep(1)
        wb.move(*window.at(10, 40))
        wb.button(True)
        drag = Drag(window)
        figures = run.cpu_pair(process.pid, 7, drag)
        result = then(process, window) if then else wb.button(False)
        time.sleep(0.5)  # the release is read
        run.stop(process)
        out.seek(0)
        err.seek(0)
        moves = (traced_count(err.read(), drag.seconds) if traced
                 else own_count(out.read()) if counted else None)
    return figures, drag.sent / drag.seconds, moves, result


def main():
    run = Run(sys.argv)
    print(f"screen {wb.screen_w}x{wb.screen_h}, windows of scale {SCALE}")
    square = ('--aspect=square', f'--scale={SCALE}')

    def held_and_idle(process, window):
        time.sleep(0.5)  # what was queued is worked off
        held = run.cpu_pair(process.pid, 5)
        wb.button(False)
        wb.move(*window.at(100, 100))
        time.sleep(0.5)
        return held, run.cpu_pair(process.pid, 5)

    rounds = {'peer': [], 'marledit': [], 'peer_drag': [], 'reader': []}
    sent = []  # positions a second, each drag
    own = {'peer_drag': [], 'reader': []}  # moves a second, the peer's own count
    for i in range(ROUNDS):
        process, _ = run.start(run.peer, name='win32_peer')
        time.sleep(1)
        rounds['peer'].append(run.cpu_pair(process.pid, 7))
        run.stop(process)
        figures, pace, _, still = dragged(run, run.marledit, *square,
                                          then=held_and_idle if i == ROUNDS - 1 else None)
        rounds['marledit'].append(figures)
        sent.append(pace)
        for key, args in (('peer_drag', ()), ('reader', ('--only-read',))):
            figures, pace, moves, _ = dragged(run, run.peer, *args, name='win32_peer',
                                              counted=True)
            rounds[key].append(figures)
            sent.append(pace)
            own[key].append(moves)
    (held, held_server), (idle, idle_server) = still
    # One round more, each program's messages traced: the moves it read.
    traced = {}
    for key, exe, args, name in (('marledit', run.marledit, square, 'marledit'),
                                 ('peer_drag', run.peer, (), 'win32_peer'),
                                 ('reader', run.peer, ('--only-read',), 'win32_peer')):
        _, pace, traced[key], _ = dragged(run, exe, *args, name=name, traced=True)
        sent.append(pace)

    def median(name):
        return tuple(statistics.median(r[k] for r in rounds[name]) for k in (0, 1))

    peer, peer_server = median('peer')
    dragging, dragging_server = median('marledit')
    peer_drag = median('peer_drag')[0]
    reading, reading_server = median('reader')

    process, window = run.start(run.peer, '--four-three', name='win32_peer', four_three=True)
    time.sleep(1)
    peer_43, peer_43_server = run.cpu_pair(process.pid, 7)
    run.stop(process)
    (dragging_43, dragging_43_server), *_ = dragged(run, run.marledit, '--aspect=4:3',
                                                    f'--scale={SCALE}', four_three=True)

    kept, pace = columns_kept(run)

    ok = True

    def report(text, good):
        nonlocal ok
        ok &= good
        print(f"{text}{'' if good else '   <-- goal missed'}")

    def each(name):
        return ' '.join(f'{c:.1f}' for c, _ in rounds[name])

    def row(label, name, moves):
        cpu, server = median(name)
        print(f"  {label:28s} {cpu:5.1f}  {server:10.1f}   {each(name):16s} {moves:>11s}")

    def moves(name):
        counted = f"{statistics.median(own[name]):.0f}" if name in own else '-'
        return f"{counted}/{traced[name]:.0f}"

    print(f"drag of 7 s, a position every 2.4 ms ({min(sent):.0f}-{max(sent):.0f} sent a "
          f"second in all its rounds), % of a core, median of {ROUNDS} rounds (each round's figure after it); "
          f"moves: the WM_MOUSEMOVE a second the program was given, by its own count (median) "
          f"and by wine's trace of one round more")
    print(f"  {'':28s} {'CPU':>5s}  {'wineserver':>10s}   {'rounds':16s} {'moves':>11s}")
    row('marledit.exe', 'marledit', moves('marledit'))
    row('peer every 16 ms, no drag', 'peer', '0/-')
    row('peer every 16 ms, the drag', 'peer_drag', moves('peer_drag'))
    row('bare reader, the drag', 'reader', moves('reader'))
    report(f"drag: marledit.exe {dragging / peer:.3f} of the peer, "
           f"{(dragging + dragging_server) / (peer + peer_server):.3f} with the wineserver "
           f"(goal: at most 1/3)", dragging <= peer / 3)
    print(f"  the floor: the bare reader {reading / peer:.3f} of the peer, "
          f"{(reading + reading_server) / (peer + peer_server):.3f} with the wineserver "
          f"(no window that reads this drag's messages costs less)")
    print(f"  marledit.exe {dragging / peer_drag:.3f} of the peer under the same drag; "
          f"{dragging / reading:.3f} of the bare reader, "
          f"{(dragging + dragging_server) / (reading + reading_server):.3f} with the wineserver; "
          f"above the reader {dragging - reading:.1f}% of a core")
    print(f"drag in the 4:3 look: marledit.exe {dragging_43:.1f}% (wineserver "
          f"{dragging_43_server:.1f}%), peer in a 4:3 window {peer_43:.1f}% (wineserver "
          f"{peer_43_server:.1f}%): ratio {dragging_43 / peer_43:.3f}")
    report(f"button held still 5 s: {held:.2f}% of a core (wineserver {held_server:.2f}%; "
           f"goal: under 1%)", held < 1)
    report(f"idle 5 s: {idle:.2f}% of a core (wineserver {idle_server:.2f}%; goal: under 1%)",
           idle < 1)
    report(f"one xdotool drag of 301 one-pixel steps ({pace:.0f} steps a second): {kept} of "
           f"301 columns set (goal: at least 298)", kept >= 298)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
