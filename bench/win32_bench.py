#!/usr/bin/env python3
"""Window figures of marledit.exe in wine against a bare Win32 program, in the X server of
$DISPLAY.

  win32_bench.py [--smoke] PREFIX MARLEDIT_EXE PEER_EXE GAME_FOLDER WINE_RUN...

All run in the same wine prefix, started the same way, square pixels at scale 4 (1280x800),
the game's terrain flat before each start. Measured, each in this one run:
  - CPU of marledit.exe during the editing stroke of bench_common (a position every 2.4 ms,
    about 415 a second, each setting a column of its own, the view moved on every 320
    columns), the positions that edited read back from the copy F2 then saves, against the
    peer stretching a changing DIB every 16 ms for as long; beside it the same drag over the
    peer, and over a bare reader (the peer with --only-read: it reads its messages and paints
    nothing), the least any window pays in wine for the moves; each the median of three
    rounds, one program after the other in each round; the wineserver's CPU beside each; the
    pictures each put (the window's changes as the X server sees them);
  - the moves (WM_MOUSEMOVE) each program was given a second of that drag: the peer's and the
    reader's own count in those rounds, and, for all three, a round more with wine tracing
    the messages each reads (WINEDEBUG=+msg), from the button's press to its release (the
    trace slows every program a little: on a busy machine wine may then merge a few moves);
  - the same stroke in the 4:3 look (1280x960) against the peer in a window of that size;
  - CPU of marledit.exe and the pictures it put while the pointer moves along the same
    stroke without the button (a hover);
  - CPU of marledit.exe with the left button held still for 5 s, and idle for 5 s;
  - the columns one xdotool drag of 301 one-pixel steps sets (one xdotool move after the
    other, as fast as they come), read back from the copy that F2 saves.
With --smoke, one round of a short stroke across one scroll and moments for the rest: no goal
is judged, but a run fails that measures nothing (nothing edited, no pictures, a program that
does not start, a peer that counted no move).
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import NamedTuple, Optional

sys.path.insert(0, str(Path(__file__).resolve().parent))
import bench_common as bc  # noqa: E402

VIEW_LEFT = 100  # where the editor starts
SCALE = 4

x = bc.XScreen()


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
        args, self.smoke = bc.options(argv)
        self.prefix, self.marledit, self.peer, self.folder = args[1:5]
        self.wine_run = args[5:]
        bc.flat_game(Path(self.folder) / 'vandrel2.exe')
        self.stroke = bc.editing_stroke(width=40 if self.smoke else bc.VIEW_WIDTH)
        self.rounds = 1 if self.smoke else 3
        self.settle = 0.3 if self.smoke else 1  # after a start, before a measure
        self.seconds = 0.3 if self.smoke else 7  # of the bare peer
        self.still = 0.3 if self.smoke else 5  # held and idle
        self.steps = 31 if self.smoke else 301  # of the xdotool drag

    def start(self, exe, *args, name='marledit', four_three=False, stdout=subprocess.DEVNULL,
              stderr=subprocess.DEVNULL, debug=None):
        """Starts `exe` (wine's debug channels `debug`, else none) and waits for its first
        frame."""
        x.clear()
        env = dict(os.environ, WINEDEBUG=debug) if debug else None
        process = subprocess.Popen([*self.wine_run, exe, *args], cwd=self.folder,
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                   env=env)
        window = bc.find_window(name, process, four_three)
        probe = window.at(160, 181)
        end = time.monotonic() + 20
        while x.pixel(*probe) != 0xFFFFFF:
            if time.monotonic() > end:
                sys.exit(f'{exe}: no first frame')
            time.sleep(0.01)
        return process, window

    def stop(self, process):
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

    def cpu_pair(self, pid, seconds, action=None):
        """CPU of `pid` and of the wineserver over the same time, in % of a core."""
        return bc.cpu_during([pid, wineserver(self.prefix)], seconds, action)


def columns_kept(run):
    """One xdotool drag of `run.steps` one-pixel steps along row 40 over the flat terrain; the
    columns at the dragged height in the copy F2 saves."""
    # Each sample its own column: no joined strokes filling in what was lost.
    process, window = run.start(run.marledit, '--aspect=square', f'--scale={SCALE}',
                                '--strokes=points')
    time.sleep(run.settle)
    row = 40
    subprocess.run(['xdotool', 'mousemove', *map(str, window.at(10, row))], check=True)
    subprocess.run(['xdotool', 'mousedown', '1'], check=True)
    began = time.monotonic()
    for column in range(11, 10 + run.steps):
        subprocess.run(['xdotool', 'mousemove', *map(str, window.at(column, row))], check=True)
    took = time.monotonic() - began
    subprocess.run(['xdotool', 'mouseup', '1'], check=True)
    heights = bc.save_copy(window.wid, run.folder, 'steps')
    run.stop(process)
    target = 199 - row
    kept = sum(1 for h in heights[VIEW_LEFT + 10:VIEW_LEFT + 10 + run.steps] if h == target)
    return kept, (run.steps - 1) / took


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


class Dragged(NamedTuple):
    cpu: tuple  # % of a core: the program, the wineserver
    seconds: float  # the drag's
    pictures: int  # put into the window during the drag
    moves: Optional[float]  # a second: the program's own count, or wine's trace of it
    kept: Optional[int]  # positions that edited, from the saved copy
    then: object  # what `then` gave


def dragged(run, exe, *args, name='marledit', four_three=False, then=None, counted=False,
            traced=False, save=None, held=True):
    """The stroke dragged over `exe`: its figures (see Dragged). The moves it was given are
    its own count if `counted`, wine's trace of it if `traced`, else None; with `then`, what
    then(process, window) gives (it starts with the button down and lets it go); with `save`,
    the positions that edited, from the copy of that name; without `held`, the pointer moved
    along the stroke alone."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process, window = run.start(exe, *args, name=name, four_three=four_three, stdout=out,
                                    stderr=err, debug='+msg' if traced else None)
        time.sleep(run.settle)
        if save:  # the editor: its window answers the pointer before the press
            bc.pointer_seen(x, window)
        figures, took, pictures = bc.drag_stroke(x, window, run.stroke,
                                                 [process.pid, wineserver(run.prefix)], held)
        result = then(process, window) if then else x.button(False) if held else None
        kept = None
        if save:
            x.move(*window.at(100, 100))
            kept = bc.edited(run.stroke, bc.save_copy(window.wid, run.folder, save))
        else:
            time.sleep(0.5)  # the release is read
        run.stop(process)
        out.seek(0)
        err.seek(0)
        moves = (traced_count(err.read(), took) if traced
                 else own_count(out.read()) if counted else None)
    return Dragged(figures, took, pictures, moves, kept, result)


def main(argv):
    run = Run(argv)
    report = bc.Report(run.smoke)
    print(f"screen {x.width}x{x.height}, windows of scale {SCALE}; "
          f"load average {os.getloadavg()[0]:.1f}")
    square = ('--aspect=square', f'--scale={SCALE}', '--strokes=points')

    def held_and_idle(process, window):
        time.sleep(0.5)  # what was queued is worked off
        held = run.cpu_pair(process.pid, run.still)
        x.button(False)
        x.move(*window.at(100, 100))
        time.sleep(0.5)
        return held, run.cpu_pair(process.pid, run.still)

    rounds = {'peer': [], 'marledit': [], 'peer_drag': [], 'reader': []}
    sent = []  # positions a second, each drag
    own = {'peer_drag': [], 'reader': []}  # moves a second, the peer's own count
    pictures = {'peer': [], 'marledit': [], 'peer_drag': [], 'reader': []}  # a second
    ours = []  # each drag over marledit.exe
    for i in range(run.rounds):
        process, window = run.start(run.peer, name='win32_peer')
        time.sleep(run.settle)
        count = bc.PictureCount(x, window.wid)
        rounds['peer'].append(run.cpu_pair(process.pid, run.seconds))
        count.close()
        pictures['peer'].append(count.count / run.seconds)
        run.stop(process)
        last = i == run.rounds - 1
        d = dragged(run, run.marledit, *square, then=held_and_idle if last else None,
                    save=f'drag{i}')
        rounds['marledit'].append(d.cpu)
        sent.append(len(run.stroke) / d.seconds)
        pictures['marledit'].append(d.pictures / d.seconds)
        ours.append(d)
        still = d.then
        for key, args in (('peer_drag', ()), ('reader', ('--only-read',))):
            d = dragged(run, run.peer, *args, name='win32_peer', counted=True)
            rounds[key].append(d.cpu)
            sent.append(len(run.stroke) / d.seconds)
            own[key].append(d.moves)
            pictures[key].append(d.pictures / d.seconds)
    (held, held_server), (idle, idle_server) = still
    # One round more, each program's messages traced: the moves it read.
    traced = {}
    for key, exe, args, name in (('marledit', run.marledit, square, 'marledit'),
                                 ('peer_drag', run.peer, (), 'win32_peer'),
                                 ('reader', run.peer, ('--only-read',), 'win32_peer')):
        d = dragged(run, exe, *args, name=name, traced=True)
        traced[key] = d.moves
        sent.append(len(run.stroke) / d.seconds)

    def median(name):
        return tuple(statistics.median(r[k] for r in rounds[name]) for k in (0, 1))

    peer, peer_server = median('peer')
    dragging, dragging_server = median('marledit')
    peer_drag = median('peer_drag')[0]
    reading, reading_server = median('reader')

    process, window = run.start(run.peer, '--four-three', name='win32_peer', four_three=True)
    time.sleep(run.settle)
    peer_43, peer_43_server = run.cpu_pair(process.pid, run.seconds)
    run.stop(process)
    d43 = dragged(run, run.marledit, '--aspect=4:3', f'--scale={SCALE}', '--strokes=points',
                  four_three=True, save='drag43')
    dragging_43, dragging_43_server = d43.cpu

    hover = dragged(run, run.marledit, *square, held=False)
    steps_kept, pace = columns_kept(run)

    def each(name):
        return ' '.join(f'{c:.1f}' for c, _ in rounds[name])

    def row(label, name, moves):
        cpu, server = median(name)
        shown = statistics.median(pictures[name])
        print(f"  {label:28s} {cpu:5.1f}  {server:10.1f}   {each(name):16s} {moves:>11s} "
              f"{shown:8.0f}")

    def moves(name):
        counted = f"{statistics.median(own[name]):.0f}" if name in own else '-'
        return f"{counted}/{traced[name]:.0f}"

    painting = bc.in_picture(run.stroke)
    print(f"drag of the stroke, {len(run.stroke)} positions, one every 2.4 ms "
          f"({min(sent):.0f}-{max(sent):.0f} sent a second in all its rounds), % of a core, "
          f"median of {run.rounds} rounds (each round's figure after it); moves: the "
          f"WM_MOUSEMOVE a second the program was given, by its own count (median) and by "
          f"wine's trace of one round more; pictures put a second (median)")
    print(f"  {'':28s} {'CPU':>5s}  {'wineserver':>10s}   {'rounds':16s} {'moves':>11s} "
          f"{'pictures':>8s}")
    row('marledit.exe', 'marledit', moves('marledit'))
    row('peer every 16 ms, no drag', 'peer', '0/-')
    row('peer every 16 ms, the drag', 'peer_drag', moves('peer_drag'))
    row('bare reader, the drag', 'reader', moves('reader'))
    report.must(f"the peer: pictures put in every round, its own count of the moves in every "
                f"drag", min(pictures['peer']) > 0 and min(min(v) for v in own.values()) > 0)
    for i, d in enumerate(ours):
        report.stroke(f'marledit.exe, round {i + 1}', run.stroke, d.kept, d.pictures, d.seconds)
    report.stroke('marledit.exe, the 4:3 look', run.stroke, d43.kept, d43.pictures, d43.seconds)
    report.goal(f"drag: marledit.exe {dragging / peer:.3f} of the peer, "
                f"{(dragging + dragging_server) / (peer + peer_server):.3f} with the wineserver "
                f"(goal: at most 1/3)", dragging <= peer / 3)
    print(f"  the floor: the bare reader {reading / peer:.3f} of the peer, "
          f"{(reading + reading_server) / (peer + peer_server):.3f} with the wineserver "
          f"(no window that reads this drag's messages costs less)")
    print(f"  marledit.exe {dragging / peer_drag:.3f} of the peer under the same drag")
    report.goal(f"  marledit.exe {dragging / reading:.3f} of the bare reader, "
                f"{(dragging + dragging_server) / (reading + reading_server):.3f} with the "
                f"wineserver; above the reader {dragging - reading:.1f}% of a core (goal: at "
                f"most 1.1 of the reader)", dragging <= 1.1 * reading)
    print(f"drag in the 4:3 look: marledit.exe {dragging_43:.1f}% (wineserver "
          f"{dragging_43_server:.1f}%), peer in a 4:3 window {peer_43:.1f}% (wineserver "
          f"{peer_43_server:.1f}%): ratio {dragging_43 / peer_43:.3f}")
    print(f"the pointer moved along the stroke without the button: marledit.exe "
          f"{hover.cpu[0]:.1f}% (wineserver {hover.cpu[1]:.1f}%), "
          f"{hover.pictures / hover.seconds:.0f} pictures a second")
    report.goal(f"button held still {run.still:g} s: {held:.2f}% of a core (wineserver "
                f"{held_server:.2f}%; goal: under 1%)", held < 1)
    report.goal(f"idle {run.still:g} s: {idle:.2f}% of a core (wineserver {idle_server:.2f}%; "
                f"goal: under 1%)", idle < 1)
    report.must(f"one xdotool drag of {run.steps} one-pixel steps ({pace:.0f} steps a second): "
                f"{steps_kept} of {run.steps} columns set", steps_kept > 0)
    report.goal(f"  (goal: at least {run.steps - 3})", steps_kept >= run.steps - 3)
    print(f"load average {os.getloadavg()[0]:.1f}")
    return report.status()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
