"""A small client of the Chrome DevTools Protocol over Chromium's --remote-debugging-pipe.

Chromium reads commands on its fd 3 and writes replies and events on its fd 4, each message
one JSON object ended by a NUL byte. `Browser` starts Chromium headless with a new profile
and sends commands; `Tab` is one page of it, with what a test does there: evaluate script,
move and press the mouse, press keys, set the files of an <input type=file>.
"""

import base64
import fcntl
import json
import os
import signal
import tempfile
import threading
import time

FLAGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--remote-debugging-pipe']


class ProtocolError(Exception):
    pass


def _high_fd(fd):
    """The same pipe end on a number above the ones the child gets (3 and 4), close-on-exec."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class Browser:
    """Headless Chromium on a new, empty profile; closed (and its processes ended) by close()."""

    def __init__(self, executable, extra_flags=(), timeout=20.0):
        self.timeout = timeout
        self._profile = tempfile.TemporaryDirectory(prefix='marledit-chromium-')
        self._log = tempfile.TemporaryFile()
        commands_read, commands_write = map(_high_fd, os.pipe())
        replies_read, replies_write = map(_high_fd, os.pipe())
        flags = [*FLAGS, f'--user-data-dir={self._profile.name}', *extra_flags]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium's sandbox refuses to start as root
        devnull = os.open(os.devnull, os.O_RDONLY)
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, self._log.fileno(), 1),
                   (os.POSIX_SPAWN_DUP2, self._log.fileno(), 2),
                   (os.POSIX_SPAWN_DUP2, commands_read, 3), (os.POSIX_SPAWN_DUP2, replies_write, 4)]
        try:
            # A process group of its own, so that everything it starts can be ended with it.
            self.pid = os.posix_spawn(executable, [executable, *flags, 'about:blank'], os.environ,
                                      file_actions=actions, setpgroup=0)
        finally:
            for fd in (devnull, commands_read, replies_write):
                os.close(fd)
        self._out = commands_write
        self._next_id = 0
        self._replies = {}
        self._events = []  # (session, method, params) in the order they came
        self._arrived = threading.Condition()
        self._closed = False
        self._reader = threading.Thread(target=self._read, args=(replies_read,), daemon=True)
        self._reader.start()

    def _read(self, fd):
        pending = b''
        with os.fdopen(fd, 'rb', buffering=0) as stream:
            while chunk := stream.read(1 << 16):
                pending += chunk
                *messages, pending = pending.split(b'\0')
                with self._arrived:
                    for raw in messages:
                        message = json.loads(raw)
                        if 'id' in message:
                            self._replies[message['id']] = message
                        else:
                            self._events.append((message.get('sessionId'), message['method'],
                                                 message.get('params', {})))
                    self._arrived.notify_all()
        with self._arrived:
            self._closed = True
            self._arrived.notify_all()

    def _wait(self, what, ready, timeout):
        end = time.monotonic() + (self.timeout if timeout is None else timeout)
        with self._arrived:
            while (result := ready()) is None:
                left = end - time.monotonic()
                if self._closed:
                    raise ProtocolError(f'the browser went away waiting for {what}')
                if left <= 0:
                    raise ProtocolError(f'timed out waiting for {what}')
                self._arrived.wait(left)
            return result

    def post(self, method, session=None, **params):
        """Sends one command without waiting; its number is for result()."""
        self._next_id += 1
        message = {'id': self._next_id, 'method': method, 'params': params}
        if session:
            message['sessionId'] = session
        data = json.dumps(message).encode() + b'\0'
        while data:
            data = data[os.write(self._out, data):]
        return method, self._next_id

    def result(self, posted, timeout=None):
        """The result of a posted command; an error reply raises ProtocolError."""
        method, number = posted
        reply = self._wait(method, lambda: self._replies.pop(number, None), timeout)
        if 'error' in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')}")
        return reply.get('result', {})

    def send(self, method, session=None, timeout=None, **params):
        """Sends one command and returns its result."""
        return self.result(self.post(method, session, **params), timeout)

    def mark(self):
        """A place in the event record; wait_event looks at the events after it."""
        with self._arrived:
            return len(self._events)

    def events(self, method, session=None, since=0):
        with self._arrived:
            return [p for s, m, p in self._events[since:] if m == method and s == session]

    def wait_event(self, method, session=None, since=0, timeout=None):
        def first():
            found = [p for s, m, p in self._events[since:] if m == method and s == session]
            return found[0] if found else None

        return self._wait(method, first, timeout)

    def new_tab(self, width, height):
        target = self.send('Target.createTarget', url='about:blank')['targetId']
        session = self.send('Target.attachToTarget', targetId=target, flatten=True)['sessionId']
        tab = Tab(self, session, width, height)
        tab.target = target
        return tab

    def log(self):
        self._log.seek(0)
        return self._log.read().decode(errors='replace')

    def close(self):
        try:
            self.send('Browser.close', timeout=5)
        except (ProtocolError, OSError):
            pass
        end = time.monotonic() + 5
        while os.waitpid(self.pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > end:
                os.killpg(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                break
            time.sleep(0.05)
        try:
            os.killpg(self.pid, signal.SIGKILL)  # what the browser started and left behind
        except ProcessLookupError:
            pass
        os.close(self._out)
        self._reader.join(5)
        self._log.close()
        self._profile.cleanup()


# What Chromium needs of a key: its `key`, `code` and Windows key code, and the text it types.
_NAMED_KEYS = {
    'Enter': ('Enter', 13, '\r'), 'Escape': ('Escape', 27, ''), 'Backspace': ('Backspace', 8, ''),
    'Tab': ('Tab', 9, ''), 'Space': ('Space', 32, ' '), 'ArrowUp': ('ArrowUp', 38, ''),
    'ArrowDown': ('ArrowDown', 40, ''), 'ArrowLeft': ('ArrowLeft', 37, ''),
    'ArrowRight': ('ArrowRight', 39, ''), 'Home': ('Home', 36, ''), 'End': ('End', 35, ''),
    'PageUp': ('PageUp', 33, ''), 'PageDown': ('PageDown', 34, ''), 'Insert': ('Insert', 45, ''),
    'Delete': ('Delete', 46, ''),
}

_PUNCTUATION = {'[': ('BracketLeft', 219), ']': ('BracketRight', 221), ',': ('Comma', 188),
                '.': ('Period', 190), '-': ('Minus', 189), '=': ('Equal', 187)}


def _key_event(name):
    """The fields of Input.dispatchKeyEvent for a key name ('F3', 'Enter', 'a', '1', 'é')."""
    if name in _NAMED_KEYS:
        code, number, text = _NAMED_KEYS[name]
        key = ' ' if name == 'Space' else name
    elif name[0] == 'F' and name[1:].isdigit():
        code, number, text, key = name, 111 + int(name[1:]), '', name
    elif name in _PUNCTUATION:
        code, number = _PUNCTUATION[name]
        text, key = name, name
    elif len(name) == 1 and name.isalnum() and name.isascii():
        upper = name.upper()
        code = f'Key{upper}' if name.isalpha() else f'Digit{name}'
        number, text, key = ord(upper), name, name
    elif len(name) == 1 and not name.isascii():  # a character of a layout beyond US ASCII
        code, number, text, key = '', 0, name, name
    else:
        raise ValueError(f'no key {name!r}')
    event = {'key': key, 'code': code, 'windowsVirtualKeyCode': number,
             'nativeVirtualKeyCode': number}
    if text:
        event.update(text=text, unmodifiedText=text)
    return event


class Tab:
    """One page of the browser, attached in flat mode, with a fixed viewport."""

    def __init__(self, browser, session, width, height):
        self.browser = browser
        self.session = session
        self._buttons = 0
        self._at = (0.0, 0.0)
        for domain in ('Page.enable', 'Runtime.enable'):
            self.send(domain)
        self.viewport(width, height, 1)

    def viewport(self, width, height, ratio, mobile=False):
        """The window's size in CSS pixels and its device pixel ratio; `mobile` as a phone's,
        with a touch screen."""
        self.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=ratio, mobile=mobile)
        self.send('Emulation.setTouchEmulationEnabled', enabled=mobile, maxTouchPoints=1)

    def send(self, method, **params):
        return self.browser.send(method, session=self.session, **params)

    def close(self):
        """Closes the page, as its window's close button does, without its leave prompt, and
        waits until it is gone."""
        self.browser.send('Target.setDiscoverTargets', discover=True)
        since = self.browser.mark()
        self.browser.send('Target.closeTarget', targetId=self.target)
        self.browser._wait('the page to close', lambda: True if any(
            e['targetId'] == self.target
            for e in self.browser.events('Target.targetDestroyed', since=since)) else None, None)

    def mark(self):
        return self.browser.mark()

    def events(self, method, since=0):
        return self.browser.events(method, self.session, since)

    def wait_event(self, method, since=0, timeout=None):
        return self.browser.wait_event(method, self.session, since, timeout)

    def _checked(self, reply):
        if 'exceptionDetails' in reply:
            details = reply['exceptionDetails']
            thrown = details.get('exception', {}).get('description')
            raise ProtocolError(thrown or details.get('text'))
        return reply['result']

    def evaluate(self, expression):
        """The value of a script expression (promises awaited), as JSON gives it back."""
        reply = self.send('Runtime.evaluate', expression=expression, awaitPromise=True,
                          returnByValue=True, userGesture=True)
        return self._checked(reply).get('value')

    def call(self, function, *args):
        """The value of `function` (script source) called with JSON-able args."""
        return self.evaluate(f"({function})({', '.join(json.dumps(a) for a in args)})")

    def goto(self, url):
        since = self.mark()
        self.send('Page.navigate', url=url)
        self.wait_event('Page.loadEventFired', since)

    def reload(self, on_dialog):
        """Reloads and waits for the new page; `on_dialog(params)` says whether to accept each
        dialog that opens meanwhile (the page's leave prompt among them)."""
        since = self.mark()
        posted = self.browser.post('Page.reload', self.session)
        answers = []
        end = time.monotonic() + self.browser.timeout
        while not self.events('Page.loadEventFired', since):
            dialogs = self.events('Page.javascriptDialogOpening', since)
            for dialog in dialogs[len(answers):]:
                answers.append(self.browser.post('Page.handleJavaScriptDialog', self.session,
                                                 accept=on_dialog(dialog)))
            if time.monotonic() > end:
                raise ProtocolError('timed out waiting for the reload')
            time.sleep(0.02)
        for answer in answers:
            self.browser.result(answer)
        self.browser.result(posted)

    def set_files(self, selector, paths):
        reply = self.send('Runtime.evaluate',
                          expression=f'document.querySelector({json.dumps(selector)})')
        node = self._checked(reply)
        if 'objectId' not in node:
            raise ProtocolError(f'no element {selector}')
        self.send('DOM.setFileInputFiles', files=[str(p) for p in paths], objectId=node['objectId'])

    def focus(self, selector):
        self.call('(s) => document.querySelector(s).focus()', selector)

    def box(self, selector):
        return self.call('''(s) => {
            const r = document.querySelector(s).getBoundingClientRect();
            return {left: r.left, top: r.top, width: r.width, height: r.height};
        }''', selector)

    def mouse_move(self, x, y):
        self._at = (x, y)
        self._mouse('mouseMoved', 'left' if self._buttons else 'none')

    def mouse_down(self):
        self._buttons = 1
        self._mouse('mousePressed', 'left', clickCount=1)

    def mouse_up(self):
        self._buttons = 0
        self._mouse('mouseReleased', 'left', clickCount=1)

    def _mouse(self, kind, button, **more):
        x, y = self._at
        self.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, button=button,
                  buttons=self._buttons, **more)

    def touch(self, kind, points):
        """One touch event: kind 'touchStart', 'touchMove', 'touchEnd' or 'touchCancel', with
        the (x, y) of each finger still on the screen."""
        self.send('Input.dispatchTouchEvent', type=kind,
                  touchPoints=[{'x': x, 'y': y, 'id': i} for i, (x, y) in enumerate(points)])

    def click(self, selector):
        """A click in the middle of the element, scrolled into view first as a user would."""
        self.call("(s) => document.querySelector(s).scrollIntoView({block: 'nearest'})", selector)
        r = self.box(selector)
        self.mouse_move(r['left'] + r['width'] / 2, r['top'] + r['height'] / 2)
        self.mouse_down()
        self.mouse_up()

    def press(self, name, ctrl=False):
        event = _key_event(name)
        if ctrl:  # with Ctrl held a key types nothing
            event.pop('text', None)
            event.pop('unmodifiedText', None)
            event['modifiers'] = 2
        down = 'keyDown' if 'text' in event else 'rawKeyDown'  # a key that types, or not
        self.send('Input.dispatchKeyEvent', type=down, **event)
        self.send('Input.dispatchKeyEvent', type='keyUp', **event)

    def type(self, text):
        for c in text:
            self.press(c)

    def canvas(self, selector):
        """The canvas's pixels read back with getImageData: (width, height, RGBA bytes)."""
        width, height, data = self.call('''(s) => {
            const c = document.querySelector(s);
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let text = '';
            for (let i = 0; i < d.length; i += 0x8000)
              text += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(text)];
        }''', selector)
        return width, height, base64.b64decode(data)
