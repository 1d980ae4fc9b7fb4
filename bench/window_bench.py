#!/usr/bin/env python3
"""Window figures of marledit against a bare SDL2 program, in the X server of $DISPLAY.

  window_bench.py MARLEDIT PEER GAME_FOLDER

Both are started the same way; the window is the scale the screen gives (4 on a 1280x1024
screen, square pixels). Measured, each in this one run:
  - start to first frame (row 181 of the picture white on the screen), median of 3 starts;
  - CPU of marledit during a continuous drag (a pointer position every 2.4 ms for 7 s)
    against the peer presenting at 60 Hz for as long; and the same drag in the default 4:3
    look (1280x960 at scale 4) against the square one;
  - CPU of marledit with the left button held still for 5 s, and idle for 5 s.
The X library is reached through ctypes: screen reads and synthetic input (XTest).
"""
import ctypes
import glob
import os
import signal
import statistics
import subprocess
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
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
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ALL_PLANES = ~0 & 0xFFFFFFFFFFFFFFFF
Z_PIXMAP = 2
BACKGROUND = 0x204060  # the root window, so that an undrawn window is told from a drawn one

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = x11.XDefaultRootWindow(display)
screen_w, screen_h = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
scale = max(1, min(screen_w // 320, screen_h // 200, 4))
left, top = (screen_w - 320 * scale) // 2, (screen_h - 200 * scale) // 2


four_three = False  # the look of the marledit being measured


def screen(x, y):
    """The middle of picture pixel (x, y) on the screen."""
    if four_three:  # the 4:3 rectangle of the window at scale 4, centred
        w, h = 320 * scale, 240 * scale
        x0, y0 = (screen_w - w) // 2, (screen_h - h) // 2
        return x0 + (2 * x + 1) * w // 640, y0 + (2 * y + 1) * h // 400
    return left + x * scale + scale // 2, top + y * scale + scale // 2


def pixel(x, y):
    image = x11.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    value = x11.XGetPixel(image, 0, 0) & 0xFFFFFF
    x11.XFree(image)  # its data is freed with the connection's caches; a 1x1 leak is nothing
    return value


def cpu_seconds(pid):
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def start(program, folder):
    x11.XSetWindowBackground(display, root, BACKGROUND)
    x11.XClearWindow(display, root)
    x11.XSync(display, 0)
    probe = screen(160, 181)
    began = time.monotonic()
    # Square pixels at scale 4: the picture the peer shows.
    peer = os.path.basename(program) == "sdl_peer"
    look = "--aspect=4:3" if four_three else "--aspect=square"
    args = [program] if peer else [program, look, f"--scale={scale}"]
    process = subprocess.Popen(args, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while pixel(*probe) != 0xFFFFFF:
        if process.poll() is not None or time.monotonic() - began > 20:
            sys.exit(f"{program}: no first frame")
        time.sleep(0.0005)
    return process, time.monotonic() - began


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def move(x, y):
    xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
    x11.XFlush(display)


def button(down):
    xtst.XTestFakeButtonEvent(display, 1, 1 if down else 0, 0)
    x11.XFlush(display)


def cpu_during(pid, seconds, action=None):
    before, began = cpu_seconds(pid), time.monotonic()
    if action:
        action(seconds)
    else:
        time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - before) / (time.monotonic() - began)


def drag(seconds):
    """A pointer position every 2.4 ms along picture row 40, to and fro."""
    began = time.monotonic()
    step = 0
    while True:
        due = began + step * 0.0024
        now = time.monotonic()
        if now - began >= seconds:
            return
        if due > now:
            time.sleep(due - now)
        x = 10 + abs(step % 600 - 300)
        move(*screen(x, 40))
        step += 1


def main():
    marledit, peer, folder = sys.argv[1:4]
    print(f"screen {screen_w}x{screen_h}, window scale {scale}, square pixels")
    starts = {marledit: [], peer: []}
    for _ in range(3):
        for program in (peer, marledit):
            process, seconds = start(program, folder)
            starts[program].append(seconds)
            stop(process)
    first_peer = statistics.median(starts[peer])
    first_marledit = statistics.median(starts[marledit])

    process, _ = start(peer, folder)
    time.sleep(1)
    peer_cpu = cpu_during(process.pid, 7)
    stop(process)

    process, _ = start(marledit, folder)
    time.sleep(1)
    move(*screen(10, 40))
    button(True)
    drag_cpu = cpu_during(process.pid, 7, drag)
    time.sleep(0.5)  # what was queued is worked off
    held_cpu = cpu_during(process.pid, 5)
    button(False)
    move(*screen(100, 100))
    time.sleep(0.5)
    idle_cpu = cpu_during(process.pid, 5)
    stop(process)

    global four_three
    four_three = True
    process, _ = start(marledit, folder)
    time.sleep(1)
    move(*screen(10, 40))
    button(True)
    drag_cpu_43 = cpu_during(process.pid, 7, drag)
    button(False)
    stop(process)
    four_three = False

    ok = True

    def report(text, good):
        nonlocal ok
        ok &= good
        print(f"{text}{'' if good else '   <-- goal missed'}")

    report(f"drag: marledit {drag_cpu:.1f}% of a core, peer at 60 Hz {peer_cpu:.1f}%: "
           f"ratio {drag_cpu / peer_cpu:.3f} (goal: at most 1/3)", drag_cpu <= peer_cpu / 3)
    report(f"drag in the 4:3 look: marledit {drag_cpu_43:.1f}% of a core: "
           f"{drag_cpu_43 / drag_cpu:.2f} times the square one (goal: at most 2)",
           drag_cpu_43 <= 2 * drag_cpu)
    report(f"button held still 5 s: {held_cpu:.2f}% of a core (goal: under 1%)", held_cpu < 1)
    report(f"idle 5 s: {idle_cpu:.2f}% of a core (goal: under 1%)", idle_cpu < 1)
    report(f"start to first frame: marledit {first_marledit * 1000:.0f} ms, peer "
           f"{first_peer * 1000:.0f} ms: ratio {first_marledit / first_peer:.2f} "
           f"(goal: at most 1.5)", first_marledit <= 1.5 * first_peer)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
