#!/usr/bin/env python3
"""Drops a file onto a window as a file manager does, over the XDND protocol (version 5):
enter, position, drop, the file's URI handed over as text/uri-list, finished.

  x_drop.py WINDOW_ID ROOT_X ROOT_Y PATH

Ends with status 0 when the window took the drop, 1 when it refused it or never answered.
"""
import ctypes
import sys
import time
import urllib.parse

CLIENT_MESSAGE, SELECTION_REQUEST, SELECTION_NOTIFY = 33, 30, 31
PROP_MODE_REPLACE = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage),
                ("request", SelectionRequest), ("selection", Selection),
                ("pad", ctypes.c_long * 24)]


def main():
    target, root_x, root_y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    uri = ("file://" + urllib.parse.quote(sys.argv[4]) + "\r\n").encode()
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_ulong]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                  ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        print("x_drop.py: no display", file=sys.stderr)
        return 1
    atom = lambda name: x.XInternAtom(display, name.encode(), 0)  # noqa: E731
    source = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    selection, uri_list = atom("XdndSelection"), atom("text/uri-list")
    x.XSetSelectionOwner(display, selection, source, 0)

    def send(name, *data):
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = target
        event.client.message_type = atom(name)
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = value
        x.XSendEvent(display, target, 0, 0, ctypes.byref(event))
        x.XFlush(display)

    # next_message NAME: waits for that client message to the source, giving its data.
    def next_message(name, handle_requests=True):
        wanted = atom(name)
        end = time.monotonic() + 10
        event = Event()
        while time.monotonic() < end:
            if not x.XPending(display):
                time.sleep(0.01)
                continue
            x.XNextEvent(display, ctypes.byref(event))
            if event.type == CLIENT_MESSAGE and event.client.message_type == wanted:
                return list(event.client.data)
            if event.type == SELECTION_REQUEST and handle_requests:
                request = event.request
                x.XChangeProperty(display, request.requestor, request.property, request.target, 8,
                                  PROP_MODE_REPLACE, uri, len(uri))
                answer = Event()
                answer.selection.type = SELECTION_NOTIFY
                answer.selection.requestor = request.requestor
                answer.selection.selection = request.selection
                answer.selection.target = request.target
                answer.selection.property = request.property
                answer.selection.time = request.time
                x.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(answer))
                x.XFlush(display)
        return None

    send("XdndEnter", source, 5 << 24, uri_list, 0, 0)
    send("XdndPosition", source, 0, (root_x << 16) | root_y, 0, atom("XdndActionCopy"))
    status = next_message("XdndStatus")
    if status is None or not status[1] & 1:
        send("XdndLeave", source, 0)
        print("x_drop.py: the window refused the drop", file=sys.stderr)
        x.XCloseDisplay(display)
        return 1
    send("XdndDrop", source, 0, 0)
    finished = next_message("XdndFinished")
    x.XCloseDisplay(display)
    if finished is None:
        print("x_drop.py: the drop was never finished", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
