#!/usr/bin/env python3
"""Every way of starting marledit, with the real binary in an X server of its own.

  launch_test.py MARLEDIT MKGAME

Each row sets up standard input, output and error (a terminal, a file, a pipe, /dev/null, a
socket or closed), the display and the folder, acts (a key at the terminal or in the window,
the end of input, a signal) and checks the exit status, where the report went and whether it
waited. Deadlines are generous: they only catch a hang.
"""
import fcntl
import os
import pty
import select
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

import x_close

DEADLINE = 10.0
REPORT = b"File not found in module MARLEDIT at address "
HIT_ANY_KEY = b"Hit any key to return to system"
HINT = b"start marledit in the game's folder"


class Failure(Exception):
    pass


def xdotool(*args, env):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=DEADLINE)


def wait_until(what, holds, seconds=DEADLINE):
    """Looks at a state until it holds; a wait that runs out says what it waited for."""
    end = time.monotonic() + seconds
    while not holds():
        if time.monotonic() >= end:
            raise Failure(f"timed out after {seconds:g} s waiting for {what}")
        time.sleep(0.05)


def window_picture(wid, env):
    return subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"], env=env,
                          capture_output=True, timeout=DEADLINE).stdout


def start_xvfb():
    read_end, write_end = os.pipe()
    # -noreset: the server would otherwise start over each time its last client leaves,
    # turning away for a moment whatever connects next.
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
         "tcp", "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def press_close_button(display, wid):
    """What a window manager sends when the user clicks the close button."""
    if not x_close.send_close(int(wid), display):
        raise Failure("cannot open the display to press the close button")


def window_picture(wid, env):
    """The window's pixels, to compare two moments."""
    shot = subprocess.run(["import", "-window", wid, "-depth", "8", "rgb:-"], env=env,
                          capture_output=True, timeout=DEADLINE)
    return shot.stdout


def window_shows_something(wid, env):
    """The window's picture has a lit pixel (the terrain is drawn in white)."""
    shot = subprocess.run(["import", "-window", wid, "-format", "%[fx:maxima]", "info:"],
                          env=env, capture_output=True, text=True, timeout=DEADLINE)
    try:
        return float(shot.stdout.strip() or 0) > 0
    except ValueError:
        return False


class Terminal:
    """A pseudo-terminal whose output is collected."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.output = b""

    def drain(self, seconds=0.0):
        end = time.monotonic() + seconds
        while True:
            left = max(0.0, end - time.monotonic())
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                if time.monotonic() >= end:
                    return
                continue
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


# A row: what the streams are, the display, the folder, the action and what must come of it.
#   stdin/stdout/stderr: tty, null, file, pipe, socket, closed
#   display: x, none (no DISPLAY or WAYLAND_DISPLAY), refused, dummy (SDL_VIDEODRIVER)
#   action: end (nothing to do), tty_key, window_key, close_button, eof, break (F2, a name, Ctrl-C in the
#           window), a signal name, or prompt_/interpreter_ and a signal name
#   waits: still running a second after start (before the action)
#   picture: the window shows the terrain while it waits
ROWS = [
    dict(name="terminal_terminal", game=False, stdin="tty", stdout="tty", action="tty_key",
         status=53, report="tty", hit_any_key=True, waits=True),
    dict(name="desktop_option_output_to_a_log", game=False, args=["--desktop"], stdin="null",
         stdout="file", stderr="file", action="window_key", status=53, report="stdout",
         window=True, waits=True),
    dict(name="no_terminal_file_or_pipe", game=False, stdin="null", stdout="socket",
         stderr="null", action="window_key", status=53, report="stdout", window=True,
         waits=True),
    dict(name="all_closed", game=False, stdin="closed", stdout="closed", stderr="closed",
         action="window_key", status=53, window=True, waits=True),
    dict(name="output_to_a_file", game=False, stdin="tty", stdout="file", action="end",
         status=53, report="stdout"),
    dict(name="output_to_a_pipe", game=False, stdin="null", stdout="pipe", action="end",
         status=53, report="stdout"),
    dict(name="output_to_null_on_a_terminal", game=False, stdin="tty", stdout="null",
         stderr="tty", action="end", status=53),
    dict(name="input_null_output_terminal", game=False, stdin="null", stdout="tty",
         action="end", status=53, report="tty"),
    dict(name="input_file_output_terminal", game=False, stdin="file", stdout="tty",
         action="end", status=53, report="tty"),
    dict(name="no_display", game=True, display="none", stdin="null", stdout="file",
         action="end", status=5, report_text=b"Illegal function call", error_line=b"no display"),
    dict(name="display_refused", game=True, display="refused", stdin="null", stdout="file",
         action="end", status=5, report_text=b"Illegal function call", error_line=b"no display"),
    dict(name="driver_chosen_by_the_user", game=True, display="dummy", stdin="file",
         stdin_bytes=b"\x1b ", stdout="file", action="end", status=0),
    dict(name="input_pipe_waits_with_the_window_live", game=True, stdin="pipe", stdout="file",
         action="eof", status=0, window=True, waits=True, picture=True),
    dict(name="input_pipe_close_button", game=True, stdin="pipe", stdout="file",
         action="close_button", status=0, window=True, waits=True, picture=True),
    dict(name="report_window_close_button", game=False, args=["--desktop"], stdin="null",
         stdout="file", action="close_button", status=53, report="stdout", window=True,
         waits=True),
    dict(name="closed_output_then_break", game=True, stdin="null", stdout="closed",
         stderr="file", action="break", status=0, window=True, waits=True),
    dict(name="sigterm_editing", game=True, stdin="null", stdout="file", action="TERM",
         status=128 + 15, window=True, waits=True),
    dict(name="sigint_editing", game=True, stdin="null", stdout="file", action="INT",
         status=128 + 2, window=True, waits=True),
    dict(name="sighup_editing", game=True, stdin="null", stdout="file", action="HUP",
         status=128 + 1, window=True, waits=True),
    dict(name="sigterm_at_the_prompt", game=True, stdin="null", stdout="file",
         action="prompt_TERM", status=128 + 15, window=True, waits=True),
    dict(name="sigint_waiting_for_input", game=True, stdin="pipe", stdout="file",
         action="INT", status=128 + 2, window=True, waits=True),
    dict(name="sighup_showing_the_report", game=False, args=["--desktop"], stdin="null",
         stdout="file", action="HUP", status=128 + 1, window=True, waits=True),
    dict(name="sigterm_at_the_terminal_report", game=False, stdin="tty", stdout="tty",
         action="TERM", status=128 + 15, report="tty", hit_any_key=True, waits=True),
    dict(name="sigterm_while_the_interpreter_runs", game=True, stdin="null", stdout="file",
         action="interpreter_TERM", status=128 + 15, window=True, waits=True),
    # The start's own messages, from the desktop: in the window until a key.
    dict(name="desktop_missing_dir", game=True, args=["--desktop", "--dir=/nonexistent/games"],
         stdin="null", stdout="file", action="window_key", status=2, window=True, waits=True,
         changes_at_key=True, hit_any_key=True, error_line=b"cannot change to /nonexistent/games"),
    dict(name="desktop_settings_line_skipped", game=True, args=["--desktop"],
         settings=b"colour = red\n", stdin="null", stdout="file", action="window_key_TERM",
         status=128 + 15, window=True, waits=True, changes_at_key=True,
         error_line=b"marledit.conf:1: unknown setting 'colour'"),
    dict(name="terminal_settings_line_skipped", game=True, settings=b"colour = red\n",
         stdin="null", stdout="file", action="TERM", status=128 + 15, window=True, waits=True,
         picture=True, error_line=b"marledit.conf:1: unknown setting 'colour'"),
]


def run_row(row, marledit, mkgame, display, base):
    folder = tempfile.mkdtemp(dir=base)
    if row.get("game"):
        subprocess.run([mkgame, os.path.join(folder, "vandrel2.exe")], check=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "COMSPEC")}
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "detect_leaks=0")
    # A settings file of the row's own, or none.
    env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    if row.get("settings") is not None:
        os.makedirs(os.path.join(folder, "config", "marledit"))
        with open(os.path.join(folder, "config", "marledit", "marledit.conf"), "wb") as f:
            f.write(row["settings"])
    xenv = dict(env, DISPLAY=display)
    kind = row.get("display", "x")
    if kind == "x":
        env["DISPLAY"] = display
    elif kind == "refused":
        env["DISPLAY"] = ":1999"
    elif kind == "dummy":
        env["SDL_VIDEODRIVER"] = "dummy"
    action = row["action"]
    if action.startswith("interpreter_"):
        slow = os.path.join(base, "slow_interpreter")
        started_mark = os.path.join(base, row["name"] + ".interpreter")
        with open(slow, "w") as f:
            f.write(f"#!/bin/sh\n: >'{started_mark}'\nsleep 2\n")
        os.chmod(slow, 0o755)
        env["COMSPEC"] = slow

    terminal = Terminal()
    opened = []
    child_fds = {}
    out_path = os.path.join(base, row["name"] + ".out")
    err_path = os.path.join(base, row["name"] + ".err")
    stdin_pipe = None
    out_socket = None
    for fd, what in ((0, row["stdin"]), (1, row["stdout"]), (2, row.get("stderr", "file"))):
        if what == "tty":
            child_fds[fd] = terminal.slave
        elif what == "null":
            child_fds[fd] = os.open(os.devnull, os.O_RDWR)
            opened.append(child_fds[fd])
        elif what == "file" and fd == 0:
            path = os.path.join(base, row["name"] + ".in")
            with open(path, "wb") as f:
                f.write(row.get("stdin_bytes", b""))
            child_fds[fd] = os.open(path, os.O_RDONLY)
            opened.append(child_fds[fd])
        elif what == "file":
            child_fds[fd] = os.open(out_path if fd == 1 else err_path,
                                    os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            opened.append(child_fds[fd])
        elif what == "pipe":
            r, w = os.pipe()
            if fd == 0:
                child_fds[fd], stdin_pipe = r, w
                opened.append(r)
            else:
                child_fds[fd] = w
                opened.append(w)
                out_socket = r  # read like a socket below
        elif what == "socket":
            parent, child = socket.socketpair()
            child_fds[fd] = child.detach()
            opened.append(child_fds[fd])
            out_socket = parent.detach()
        elif what == "closed":
            child_fds[fd] = None

    def prepare():
        # Give the child its three descriptors, closing the ones the row wants closed.
        os.setsid()
        moved = {fd: (os.dup(src) if src is not None else None) for fd, src in child_fds.items()}
        for fd, src in moved.items():
            if src is None:
                os.close(fd)
            else:
                os.dup2(src, fd)
                os.close(src)
        if child_fds[0] == terminal.slave or child_fds[1] == terminal.slave:
            fcntl.ioctl(0 if child_fds[0] == terminal.slave else 1, termios.TIOCSCTTY, 0)

    before = termios.tcgetattr(terminal.slave)
    keep = [fd for fd in child_fds.values() if fd is not None]
    started = time.monotonic()
    proc = subprocess.Popen([marledit, *row.get("args", [])], cwd=folder, env=env,
                            preexec_fn=prepare, pass_fds=keep, close_fds=True,
                            stdin=None, stdout=None, stderr=None)
    for fd in opened:
        os.close(fd)
    collected = b""

    def collect(seconds=0.0):
        nonlocal collected
        terminal.drain(seconds)
        if out_socket is not None:
            while select.select([out_socket], [], [], 0)[0]:
                chunk = os.read(out_socket, 4096)
                if not chunk:
                    break
                collected += chunk

    def window():
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            if proc.poll() is not None:
                return None
            found = xdotool("search", "--onlyvisible", "--name", "^(.* )?marledit$",
                            env=xenv).stdout.split()
            if found:
                return found[0]
            time.sleep(0.1)
        return None

    def key_in_window(wid, *keys):
        xdotool("windowfocus", "--sync", wid, env=xenv)
        wait_until("the focus on the window",
                   lambda: xdotool("getwindowfocus", env=xenv).stdout.strip() == wid)
        xdotool("key", "--delay", "20", *keys, env=xenv)

    errors = []
    try:
        wid = None
        if row.get("window"):
            wid = window()
            if wid is None:
                errors.append("no window")
        if row.get("waits"):
            collect(1.0)
            if proc.poll() is not None:
                errors.append(f"ended without waiting ({proc.returncode})")
        if row.get("picture") and wid and not window_shows_something(wid, xenv):
            errors.append("the window shows nothing")
        signal_name = action.split("_")[-1]
        if action == "tty_key":
            os.write(terminal.master, b"x")
        elif action in ("window_key", "window_key_TERM") and wid:
            before_key = None
            if row.get("changes_at_key"):
                before_key = window_picture(wid, xenv)
                if not window_shows_something(wid, xenv):
                    errors.append("the window shows no message before the key")
            key_in_window(wid, "Return")
            if action == "window_key_TERM":
                # The editor starts after the key: its picture, then a signal ends it.
                end = time.monotonic() + DEADLINE
                while time.monotonic() < end and window_picture(wid, xenv) == before_key:
                    time.sleep(0.1)
                if window_picture(wid, xenv) == before_key:
                    errors.append("the window did not change at the key")
                if not window_shows_something(wid, xenv):
                    errors.append("the window shows nothing after the key")
                proc.send_signal(signal.SIGTERM)
        elif action == "close_button" and wid:
            press_close_button(display, wid)
        elif action == "eof":
            os.close(stdin_pipe)
            stdin_pipe = None
        elif action == "break" and wid:
            key_in_window(wid, "F2")
            xdotool("type", "--delay", "50", "ab", env=xenv)
            key_in_window(wid, "ctrl+c")
        elif signal_name in ("TERM", "INT", "HUP"):
            if action.startswith("prompt_") and wid:
                editing = window_picture(wid, xenv)
                key_in_window(wid, "F2")
                wait_until("the prompt of F2 on the screen",
                           lambda: window_picture(wid, xenv) != editing)
            if action.startswith("interpreter_") and wid:
                key_in_window(wid, "F2")
                xdotool("type", "--delay", "20", "copy1", env=xenv)
                key_in_window(wid, "Return")
                wait_until("the interpreter to start", lambda: os.path.exists(started_mark))
            proc.send_signal(getattr(signal, "SIG" + signal_name))
        sent = time.monotonic()
        try:
            status = proc.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise Failure("hangs")
        took = time.monotonic() - sent
        collect(0.2)
        if status != row["status"]:
            errors.append(f"exit status {status}, not {row['status']}")
        report = row.get("report_text", REPORT)
        stdout_text = collected
        if os.path.exists(out_path):
            with open(out_path, "rb") as f:
                stdout_text += f.read()
        err_text = b""
        if os.path.exists(err_path):
            with open(err_path, "rb") as f:
                err_text = f.read()
        where = row.get("report")
        if where == "stdout" or row.get("report_text"):
            if report not in stdout_text:
                errors.append(f"no report in standard output: {stdout_text!r}")
        if where == "tty" and report not in terminal.output:
            errors.append(f"no report on the terminal: {terminal.output!r}")
        if where != "tty" and REPORT in terminal.output:
            errors.append("the report went to the terminal")
        shown = HIT_ANY_KEY in terminal.output or HIT_ANY_KEY in stdout_text
        if shown != row.get("hit_any_key", False):
            errors.append(f"'Hit any key' {'shown' if shown else 'not shown'}")
        if row.get("error_line"):
            lines = err_text.splitlines()
            if len(lines) != 1 or row["error_line"] not in lines[0]:
                errors.append(f"standard error: {err_text!r}")
        if not row.get("game") and row.get("stderr", "file") == "file" and HINT not in err_text:
            errors.append(f"no hint on standard error: {err_text!r}")
        after = termios.tcgetattr(terminal.slave)
        if after != before:
            errors.append("the terminal's mode was not restored")
        return errors, took
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if stdin_pipe is not None:
            os.close(stdin_pipe)
        if out_socket is not None:
            os.close(out_socket)
        terminal.close()


def main():
    marledit, mkgame = (os.path.realpath(p) for p in sys.argv[1:3])
    only = sys.argv[3] if len(sys.argv) > 3 else None
    xvfb, display = start_xvfb()
    failed = 0
    try:
        with tempfile.TemporaryDirectory() as base:
            for row in ROWS:
                if only and only not in row["name"]:
                    continue
                try:
                    errors, took = run_row(row, marledit, mkgame, display, base)
                except Failure as e:
                    errors, took = [str(e)], DEADLINE
                if errors:
                    failed += 1
                    print(f"FAIL {row['name']}: {'; '.join(errors)}")
                else:
                    print(f"ok   {row['name']} (ended {took:.2f} s after the action)")
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"launch: {len(ROWS) - failed} passed, {failed} failed" if not only else "")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
