"""What the benches share: the editing stroke they drag and the count of the positions that
edited, the game file's terrain, the CPU of processes, the report of figures and goals, and
the X display (pixels, XTest input, the pictures a window is given, its keys for a save).

The stroke is the one every bench drags over marledit and over its peer: from a press in the
overview box that moves the view to the terrain's first column, a sine across the view, one
position a column, then a press of the overview box moving the view on by a view's width (the
stroke goes on: the button stays down), the sine back across the new view, and so on to the
terrain's last column. Every terrain column gets one position, on a row that differs from its
height before the stroke, so every position in the picture changes the terrain, and the
terrain afterwards tells which positions the editor kept: a column at its position's height.
"""
import ctypes
import glob
import math
import os
import select
import subprocess
import sys
import threading
import time
from pathlib import Path
from typing import NamedTuple, Optional

BLOCK = 42563  # the terrain in the game file
COLUMNS = 3000
VIEW_WIDTH = 320
MAX_VIEW_LEFT = COLUMNS - VIEW_WIDTH
FLAT = 20  # the benches' terrain before a stroke: row 179, below every row the stroke paints
OVERVIEW_ROW = 190  # a row of the overview box, where a press moves the view
STEP = 0.0024  # seconds from one position of a drag to the next: about 415 a second


class Position(NamedTuple):
    x: int  # picture pixels
    y: int
    column: Optional[int]  # the terrain column it sets, or None where it moves the view


def overview_x(view_left):
    """Where in the overview box a press moves the view to `view_left` (a multiple of 20)."""
    return (view_left + 3540) // 20


def stroke_row(column, round_number):
    """The row the stroke paints `column` on, in round `round_number`: a sine across the view,
    one row higher in odd rounds, so that each round changes every column of the one before."""
    return 90 + round(70 * math.sin(2 * math.pi * column / 200)) - round_number % 2


def editing_stroke(round_number=0, width=VIEW_WIDTH):
    """The stroke's positions, the press first; with a smaller `width`, only that many
    columns of each view (a short stroke across two views, for a smoke run)."""
    positions = []
    done = set()
    lefts = list(range(0, MAX_VIEW_LEFT, VIEW_WIDTH)) + [MAX_VIEW_LEFT]
    if width < VIEW_WIDTH:
        lefts = lefts[:2]
    for i, left in enumerate(lefts):
        positions.append(Position(overview_x(left), OVERVIEW_ROW, None))
        columns = [c for c in range(left, left + width) if c not in done]
        for column in columns if i % 2 == 0 else reversed(columns):
            positions.append(Position(column - left, stroke_row(column, round_number), column))
            done.add(column)
    return positions


def edited(stroke, heights, round_number=0):
    """How many of the stroke's positions in the picture the terrain `heights` shows."""
    return sum(1 for p in stroke if p.column is not None
               and heights[p.column] == 199 - stroke_row(p.column, round_number))


def in_picture(stroke):
    return sum(1 for p in stroke if p.column is not None)


def drag_along(stroke, send, step=STEP):
    """Sends each position of `stroke` after the first (where the button went down) at its
    time, one every `step` seconds; the seconds it took."""
    began = time.monotonic()
    for i, position in enumerate(stroke[1:], 1):
        wait = began + i * step - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        send(position)
    return time.monotonic() - began


def flat_game(game, height=FLAT):
    """Sets every column of the game file's terrain to `height`."""
    data = bytearray(Path(game).read_bytes())
    data[BLOCK:BLOCK + COLUMNS] = bytes([height]) * COLUMNS
    Path(game).write_bytes(bytes(data))


def terrain(game):
    data = Path(game).read_bytes()
    return data[BLOCK:BLOCK + COLUMNS] if len(data) >= BLOCK + COLUMNS else None


def descendants(root):
    """`root` and every process below it."""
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


def cpu_seconds(processes):
    """The processor time of every thread of `processes`: a pid, a list of them, or None (no
    process, no time)."""
    total = 0
    pids = [] if processes is None else [processes] if isinstance(processes, int) else processes
    for pid in pids:
        for path in glob.glob(f'/proc/{pid}/task/*/schedstat'):
            try:
                with open(path) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    return total / 1e9


def wakeups(pid):
    """How many times the threads of `pid` went to sleep of their own and woke up again (their
    voluntary context switches) so far."""
    total = 0
    for path in glob.glob(f'/proc/{pid}/task/*/status'):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith('voluntary_ctxt_switches:'):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_during(pids, seconds, action=None):
    """% of a core that each of `pids` (each as cpu_seconds takes it) used while
    `action(seconds)` ran (else a sleep of `seconds`), as a tuple in their order."""
    before, began = [cpu_seconds(p) for p in pids], time.monotonic()
    if action:
        action(seconds)
    else:
        time.sleep(seconds)
    took = time.monotonic() - began
    return tuple(100 * (cpu_seconds(p) - b) / took for p, b in zip(pids, before))


class Report:
    """The figures as they are printed. A goal missed fails the run, except in a smoke run,
    which measures too little for a goal; a measure that came out empty fails every run."""

    def __init__(self, smoke=False):
        self.smoke = smoke
        self.ok = True

    def goal(self, text, good):
        shown = '' if good else ('   (goal missed; a smoke run judges no goal)' if self.smoke
                                 else '   <-- goal missed')
        self.ok &= good or self.smoke
        print(f'{text}{shown}')

    def must(self, text, good):
        """A fact without which the figures mean nothing."""
        self.ok &= good
        print(f"{text}{'' if good else '   <-- FAILED: the bench measured nothing'}")

    def stroke(self, who, stroke, kept, pictures, seconds):
        """The line of a drag over marledit: the positions sent, those that edited (as the
        program's terrain shows them), the pictures put."""
        painting = in_picture(stroke)
        self.must(f'{who}: {len(stroke)} positions sent ({len(stroke) - painting} in the overview '
                  f'box, moving the view), {kept} of the {painting} in the picture edited the '
                  f'terrain (read back from the program); {pictures} pictures put '
                  f'({pictures / seconds:.0f} a second)', 0 < kept <= painting and pictures > 0)
        if kept < painting:
            self.goal(f'  {painting - kept} positions in the picture did not edit', False)

    def status(self):
        return 0 if self.ok else 1


def options(argv):
    """The arguments without --smoke, and whether it was there."""
    return [a for a in argv if a != '--smoke'], '--smoke' in argv


# The X display, for the benches of windows in an X server ($DISPLAY), reached through ctypes.
class _XEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('pad', ctypes.c_long * 24)]


def _x_libraries():
    x11 = ctypes.CDLL('libX11.so.6')
    xtst = ctypes.CDLL('libXtst.so.6')
    damage = ctypes.CDLL('libXdamage.so.1')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_ulong]
    damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return x11, xtst, damage


class XScreen:
    """The X server of $DISPLAY: its size, pixels of the screen, synthetic input (XTest)."""
    ALL_PLANES = ~0 & 0xFFFFFFFFFFFFFFFF
    Z_PIXMAP = 2
    BACKGROUND = 0x204060  # the root window, so that an undrawn window is told from a drawn one

    def __init__(self):
        self.x11, self.xtst, self.damage = _x_libraries()
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit('no X display')
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.width = self.x11.XDisplayWidth(self.display, 0)
        self.height = self.x11.XDisplayHeight(self.display, 0)

    def clear(self):
        """The root window in the background colour, so that a new window is seen drawn."""
        self.x11.XSetWindowBackground(self.display, self.root, self.BACKGROUND)
        self.x11.XClearWindow(self.display, self.root)
        self.x11.XSync(self.display, 0)

    def pixel(self, x, y):
        image = self.x11.XGetImage(self.display, self.root, x, y, 1, 1, self.ALL_PLANES,
                                   self.Z_PIXMAP)
        if not image:
            return None
        value = self.x11.XGetPixel(image, 0, 0) & 0xFFFFFF
        self.x11.XFree(image)  # its data goes with the connection's caches; 1x1 is nothing
        return value

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)


class PictureCount:
    """The pictures put into an X window while this lives, as the X server sees them: each
    time the window goes from unchanged to changed (DAMAGE, reported when non-empty), the
    change taken back at once on a connection of its own, read by a thread."""
    REPORT_NON_EMPTY = 3

    def __init__(self, screen, window):
        self.x11, self.lib = screen.x11, screen.damage
        self.display = self.x11.XOpenDisplay(None)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.lib.XDamageQueryExtension(self.display, ctypes.byref(event_base),
                                              ctypes.byref(error_base)):
            sys.exit('the X server has no DAMAGE extension')
        self.notify = event_base.value
        self.damage = self.lib.XDamageCreate(self.display, window, self.REPORT_NON_EMPTY)
        self.x11.XSync(self.display, 0)
        self.count = 0
        self._stop = False
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        fd = self.x11.XConnectionNumber(self.display)
        event = _XEvent()
        while not self._stop:
            select.select([fd], [], [], 0.05)
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == self.notify:
                    self.count += 1
                    self.lib.XDamageSubtract(self.display, self.damage, 0, 0)
                    self.x11.XFlush(self.display)

    def close(self):
        self._stop = True
        self._thread.join()
        self.lib.XDamageDestroy(self.display, self.damage)
        self.x11.XCloseDisplay(self.display)


class Window:
    """A window on the screen and the picture in it: square pixels at `scale`, or the 4:3
    look filling it."""

    def __init__(self, wid, left, top, width, height, four_three=False):
        self.wid, self.left, self.top, self.width, self.height = wid, left, top, width, height
        self.four_three = four_three
        self.scale = max(1, width // 320)

    def at(self, x, y):
        """The middle of picture pixel (x, y) on the screen."""
        if self.four_three:
            return (self.left + (2 * x + 1) * self.width // 640,
                    self.top + (2 * y + 1) * self.height // 400)
        half = self.scale // 2
        return self.left + x * self.scale + half, self.top + y * self.scale + half


def drag_stroke(screen, window, stroke, pids, held=True):
    """Presses at the stroke's first position in `window` and drags the rest (the button
    stays down), or without `held` only moves the pointer along it: the CPU of `pids` during
    it (as cpu_during gives it), its seconds, and the pictures the window was given
    meanwhile."""
    screen.move(*window.at(stroke[0].x, stroke[0].y))
    if held:
        screen.button(True)
    pictures = PictureCount(screen, window.wid)
    took = 0

    def drag(_):
        nonlocal took
        took = drag_along(stroke, lambda p: screen.move(*window.at(p.x, p.y)))

    cpu = cpu_during(pids, None, drag)
    pictures.close()
    return cpu, took, pictures.count


def find_window(name, process, four_three=False, timeout=60):
    """The visible window whose title is `name` or ends in " name" (the editor's status comes
    first)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if process.poll() is not None:
            sys.exit(f'{name} ended with status {process.returncode}')
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', f'^(.* )?{name}$'],
                               capture_output=True, text=True).stdout.split()
        if found:
            shell = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', found[0]],
                                   capture_output=True, text=True).stdout
            g = dict(line.split('=', 1) for line in shell.split())
            return Window(int(found[0]), int(g['X']), int(g['Y']), int(g['WIDTH']),
                          int(g['HEIGHT']), four_three)
        time.sleep(0.05)
    sys.exit(f'no {name} window')


def title(window):
    return subprocess.run(['xdotool', 'getwindowname', str(window)], capture_output=True,
                          text=True).stdout.strip()


def wait_title(window, what, good, timeout=20):
    end = time.monotonic() + timeout
    while not good(title(window)):
        if time.monotonic() > end:
            sys.exit(f'the title never showed {what}: {title(window)!r}')
        time.sleep(0.05)


def pointer_seen(screen, window):
    """Puts the pointer over the middle of the view and waits until the editor's title names
    the column under it: the window takes the pointer, so the stroke's press reaches it."""
    screen.move(*window.at(VIEW_WIDTH // 2, 90))
    wait_title(window.wid, 'the column under the pointer', lambda t: ' column ' in t)


def save_copy(window, folder, name, timeout=30):
    """Saves the editor's terrain under `name` with F2 (the keys go to the window under the
    pointer, which is over the view) and returns the copy's terrain. The title shows the
    column under the pointer until the name prompt takes the screen, and the copy's name once
    the save is done."""
    wait_title(window, 'the column under the pointer', lambda t: ' column ' in t)
    subprocess.run(['xdotool', 'key', 'F2'], check=True)
    wait_title(window, 'the name prompt', lambda t: ' column ' not in t)
    subprocess.run(['xdotool', 'type', '--delay', '30', name], check=True)
    subprocess.run(['xdotool', 'key', 'Return'], check=True)
    wait_title(window, f'the copy {name}.exe saved',
               lambda t: t.lower().startswith(f'{name}.exe '), timeout)
    heights = terrain(Path(folder) / f'{name}.exe')
    if heights is None:
        sys.exit(f'the copy {name}.exe holds no terrain')
    return heights
