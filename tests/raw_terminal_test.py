#!/usr/bin/env python3
"""The terminal is never left raw: marledit in a pseudo-terminal, in a session and a
foreground process group of its own as a shell with job control starts it, waiting for a key
under its report (no game file) with the terminal in raw mode. Ctrl-\\ ends it with the mode
put back; Ctrl-Z stops it with the mode put back, and SIGCONT takes the raw mode and the wait
back, so that a key then ends it.

  raw_terminal_test.py MARLEDIT
"""
import fcntl
import os
import pty
import select
import signal
import sys
import tempfile
import termios
import time

DEADLINE = 10.0


def lflag(fd):
    return termios.tcgetattr(fd)[3]


def raw(flags):
    return not flags & (termios.ICANON | termios.ECHO)


class Session:
    """A session leader that starts marledit in the foreground and waits for it as a shell."""

    def __init__(self, marledit, folder):
        self.master, self.slave = pty.openpty()
        self.cooked = lflag(self.slave)
        self.output = b""
        r, w = os.pipe()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "detect_leaks=0")
        env["XDG_CONFIG_HOME"] = folder
        self.leader = os.fork()
        if self.leader == 0:
            try:
                os.close(r)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                child = os.fork()
                if child == 0:
                    os.setpgid(0, 0)
                    os.tcsetpgrp(self.slave, os.getpid())
                    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                    for fd in (0, 1, 2):
                        os.dup2(self.slave, fd)
                    os.chdir(folder)
                    os.execve(marledit, [marledit], env)
                try:
                    os.setpgid(child, child)
                except OSError:
                    pass
                os.write(w, str(child).encode())
                os.close(w)
                while True:
                    _, status = os.waitpid(child, os.WUNTRACED)
                    if not os.WIFSTOPPED(status):
                        break
                if os.WIFSIGNALED(status):
                    os._exit(128 + os.WTERMSIG(status))
                os._exit(os.WEXITSTATUS(status))
            finally:
                os._exit(127)
        os.close(w)
        self.child = int(os.read(r, 32).decode())
        os.close(r)

    def drain(self, seconds=0.0):
        end = time.monotonic() + seconds
        while True:
            ready, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def until(self, what, test):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            if test():
                return
            self.drain(0.05)
        raise AssertionError(f"never {what}")

    def state(self):
        try:
            with open(f"/proc/{self.child}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return "gone"

    def wait(self):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            self.drain(0.05)
            done, status = os.waitpid(self.leader, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.child, signal.SIGKILL)
        raise AssertionError("hangs")


def quit_case(marledit, folder):
    s = Session(marledit, folder)
    s.until("raw for the key wait", lambda: raw(lflag(s.slave)))
    os.write(s.master, b"\x1c")  # Ctrl-\
    status = s.wait()
    assert status == 128 + signal.SIGQUIT, f"status {status}"
    assert lflag(s.slave) == s.cooked, "Ctrl-\\ left the terminal raw"


def stop_case(marledit, folder):
    s = Session(marledit, folder)
    s.until("raw for the key wait", lambda: raw(lflag(s.slave)))
    os.write(s.master, b"\x1a")  # Ctrl-Z
    s.until("stopped", lambda: s.state() == "T")
    assert lflag(s.slave) == s.cooked, "Ctrl-Z left the terminal raw while stopped"
    os.kill(s.child, signal.SIGCONT)
    s.until("raw again after SIGCONT", lambda: raw(lflag(s.slave)))
    assert s.state() != "gone", "ended at SIGCONT"
    os.write(s.master, b"x")  # the wait is back: a key ends it
    status = s.wait()
    assert status == 53, f"status {status} after the key"
    assert lflag(s.slave) == s.cooked, "the end left the terminal raw"


def main():
    marledit = os.path.realpath(sys.argv[1])
    failed = 0
    for case in (quit_case, stop_case):
        with tempfile.TemporaryDirectory() as folder:
            try:
                case(marledit, folder)
                print(f"ok   {case.__name__}")
            except AssertionError as e:
                failed += 1
                print(f"FAIL {case.__name__}: {e}")
    print(f"raw terminal: {2 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
