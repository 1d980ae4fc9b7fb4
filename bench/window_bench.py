#!/usr/bin/env python3
"""Window figures of marledit against a bare SDL2 program, in the X server of $DISPLAY.

  window_bench.py [--smoke] MARLEDIT PEER GAME_FOLDER

Both are started the same way; the window is the scale the screen gives (4 on a 1280x1024
screen, square pixels), the game's terrain flat before each start. Measured, each in this
one run:
  - start to first frame (row 181 of the picture white on the screen), median of 3 starts;
  - CPU of marledit during the editing stroke of bench_common (a position every 2.4 ms, about
    415 a second, each setting a column of its own, the view moved on every 320 columns), the
    positions that edited read back from the copy F2 then saves; against the peer presenting
    at 60 Hz for as long, and the peer under the same drag; the pictures each put (the
    window's changes as the X server sees them); and the same stroke in the default 4:3 look
    (1280x960 at scale 4) against the square one; the times marledit woke up during the
    square drag (its threads' voluntary context switches), against the positions sent;
  - CPU of marledit and the pictures it put while the pointer moves along the same stroke
    without the button (a hover);
  - CPU of marledit with the left button held still for 5 s, and idle for 5 s.
With --smoke, a short stroke across one scroll and moments for the rest: no goal is judged,
but a run fails that measures nothing (nothing edited, no pictures, a program that does not
start).
"""
import os
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import bench_common as bc  # noqa: E402

x = bc.XScreen()
scale = max(1, min(x.width // 320, x.height // 200, 4))


def probe(four_three):
    """The middle of picture pixel (160, 181) of the window, centred on the screen."""
    if four_three:
        w, h = 320 * scale, 240 * scale
        return (x.width - w) // 2 + 321 * w // 640, (x.height - h) // 2 + 363 * h // 400
    return ((x.width - 320 * scale) // 2 + 160 * scale + scale // 2,
            (x.height - 200 * scale) // 2 + 181 * scale + scale // 2)


def start(program, folder, four_three=False):
    """Starts `program` and waits for its first frame: the process, its window and the
    seconds to the first frame."""
    x.clear()
    at = probe(four_three)
    began = time.monotonic()
    peer = os.path.basename(program) == 'sdl_peer'
    look = '--aspect=4:3' if four_three else '--aspect=square'
    # Square pixels at scale 4: the picture the peer shows. One column for each position.
    args = [program] if peer else [program, look, f'--scale={scale}', '--strokes=points']
    process = subprocess.Popen(args, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while x.pixel(*at) != 0xFFFFFF:
        if process.poll() is not None or time.monotonic() - began > 20:
            sys.exit(f'{program}: no first frame')
        time.sleep(0.0005)
    seconds = time.monotonic() - began
    window = bc.find_window(os.path.basename(program), process, four_three)
    return process, window, seconds


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Run:
    def __init__(self, argv):
        args, self.smoke = bc.options(argv)
        self.marledit, self.peer, self.folder = args[1:4]
        self.game = Path(self.folder) / 'vandrel2.exe'
        bc.flat_game(self.game)
        self.width = 40 if self.smoke else bc.VIEW_WIDTH
        self.stroke = bc.editing_stroke(width=self.width)
        self.settle = 0.2 if self.smoke else 1  # after a start, before a measure
        self.seconds = 0.3 if self.smoke else 7  # of the bare peer
        self.still = 0.3 if self.smoke else 5  # held and idle

    def dragged(self, program, four_three=False, then=None, save=None, held=True):
        """CPU of `program` during the stroke, in % of a core, its seconds, the pictures the
        window was given meanwhile; with `then`, what then(process, window) gives (it starts
        with the button down and lets it go); with `save`, the positions that edited, from
        the copy of that name; without `held`, the pointer moved along the stroke alone."""
        process, window, _ = start(program, self.folder, four_three)
        time.sleep(self.settle)
        if save:  # the editor: its window answers the pointer before the press
            bc.pointer_seen(x, window)
        woke = bc.wakeups(process.pid)
        (cpu,), took, pictures = bc.drag_stroke(x, window, self.stroke, [process.pid], held)
        self.wakeups = bc.wakeups(process.pid) - woke
        result = then(process, window) if then else x.button(False) if held else None
        kept = None
        if save:
            x.move(*window.at(100, 100))
            kept = bc.edited(self.stroke, bc.save_copy(window.wid, self.folder, save))
        stop(process)
        return cpu, took, pictures, kept, result


def main(argv):
    run = Run(argv)
    report = bc.Report(run.smoke)
    print(f'screen {x.width}x{x.height}, window scale {scale}, square pixels; '
          f'load average {os.getloadavg()[0]:.1f}')
    starts = {run.marledit: [], run.peer: []}
    for _ in range(1 if run.smoke else 3):
        for program in (run.peer, run.marledit):
            process, _, seconds = start(program, run.folder)
            starts[program].append(seconds)
            stop(process)
    first_peer = statistics.median(starts[run.peer])
    first_marledit = statistics.median(starts[run.marledit])

    process, window, _ = start(run.peer, run.folder)
    time.sleep(run.settle)
    pictures = bc.PictureCount(x, window.wid)
    peer_cpu, = bc.cpu_during([process.pid], run.seconds)
    pictures.close()
    peer_pictures = pictures.count / run.seconds
    stop(process)
    peer_drag_cpu, peer_took, peer_drag_pictures, _, _ = run.dragged(run.peer)

    def held_and_idle(process, window):
        time.sleep(0.5 if not run.smoke else 0.1)  # what was queued is worked off
        held, = bc.cpu_during([process.pid], run.still)
        x.button(False)
        x.move(*window.at(100, 100))
        time.sleep(0.5 if not run.smoke else 0.1)
        idle, = bc.cpu_during([process.pid], run.still)
        return held, idle

    drag_cpu, took, drag_pictures, kept, (held_cpu, idle_cpu) = run.dragged(
        run.marledit, then=held_and_idle, save='drag')
    drag_wakeups = run.wakeups
    drag_cpu_43, took_43, pictures_43, kept_43, _ = run.dragged(run.marledit, four_three=True,
                                                                save='drag43')
    hover_cpu, hover_took, hover_pictures, _, _ = run.dragged(run.marledit, held=False)

    report.must(f'the peer: {peer_pictures:.0f} pictures a second at 60 Hz, '
                f'{peer_drag_pictures / peer_took:.0f} under the drag', peer_pictures > 0)
    report.stroke('marledit, square pixels', run.stroke, kept, drag_pictures, took)
    report.stroke('marledit, the 4:3 look', run.stroke, kept_43, pictures_43, took_43)
    report.goal(f'drag of {len(run.stroke) / took:.0f} positions a second: marledit '
                f'{drag_cpu:.2f}% of a core, peer at 60 Hz {peer_cpu:.1f}%: ratio '
                f'{drag_cpu / peer_cpu:.3f} (goal: at most 0.1)', drag_cpu <= peer_cpu / 10)
    report.goal(f'  the peer under the same drag {peer_drag_cpu:.1f}%: marledit '
                f'{drag_cpu / peer_drag_cpu:.3f} of that (goal: at most 0.1)',
                drag_cpu <= peer_drag_cpu / 10)
    print(f'  marledit woke {drag_wakeups} times during the drag: '
          f'{drag_wakeups / len(run.stroke):.2f} a position sent')
    print(f'the pointer moved along the stroke without the button: marledit {hover_cpu:.1f}% '
          f'of a core, {hover_pictures / hover_took:.0f} pictures a second')
    report.goal(f'drag in the 4:3 look: marledit {drag_cpu_43:.1f}% of a core: '
                f'{drag_cpu_43 / drag_cpu:.2f} times the square one (goal: at most 2)',
                drag_cpu_43 <= 2 * drag_cpu)
    report.goal(f'button held still {run.still:g} s: {held_cpu:.2f}% of a core (goal: under 1%)',
                held_cpu < 1)
    report.goal(f'idle {run.still:g} s: {idle_cpu:.2f}% of a core (goal: under 1%)', idle_cpu < 1)
    report.goal(f'start to first frame: marledit {first_marledit * 1000:.0f} ms, peer '
                f'{first_peer * 1000:.0f} ms: ratio {first_marledit / first_peer:.2f} '
                f'(goal: at most 1.5)', first_marledit <= 1.5 * first_peer)
    print(f'load average {os.getloadavg()[0]:.1f}')
    return report.status()


if __name__ == '__main__':
    sys.exit(main(sys.argv))
