#!/usr/bin/env python3
"""Presses a window's close button the way a window manager does: sends it WM_DELETE_WINDOW.

  x_close.py WINDOW_ID [COUNT [GAP_MS]]

COUNT closes GAP_MS milliseconds apart (1, or 50 ms apart: a double click on the button).
"""
import ctypes
import sys
import time

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close(window, display_name=None):
    """Sends WM_DELETE_WINDOW to `window` on `display_name` ($DISPLAY when None); false when
    the display cannot be opened or the event not sent."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(display_name.encode() if display_name else None)
    if not display:
        return False
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    ok = x.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)
    return bool(ok)


def main():
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    gap = int(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.05
    for i in range(count):
        if i:
            time.sleep(gap)
        if not send_close(int(sys.argv[1], 0)):
            print("x_close.py: could not send the close", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
