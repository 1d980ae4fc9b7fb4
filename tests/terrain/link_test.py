#!/usr/bin/env python3
"""marlterrain's links as users run them, in temporary folders: `link OLD NEW [--base=URL]`
prints a link that `apply` takes back, as an argument or in a file's text, to NEW byte for
byte; the link's patch is read by an independent reader; and a table of bad links and bad
copies, each refused in one line with status 1 and no file written.

    link_test.py PROGRAM [WRAPPER...]   (the wrapper's words go first, e.g. wine)
"""
import base64
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import patch_reader  # noqa: E402

COMMAND = sys.argv[2:] + [sys.argv[1]]
ON_WINDOWS = sys.argv[1].endswith(".exe")
OFFSET, COLUMNS = 42563, 3000
BASE = "https://example.org/marledit/"


def run(*args):
    result = subprocess.run(COMMAND + list(args), capture_output=True, stdin=subprocess.DEVNULL,
                            timeout=120)
    out, err = result.stdout.decode(), result.stderr.decode()
    if ON_WINDOWS:
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
    return result.returncode, out, err


def game_bytes():
    rng = random.Random(34)
    return bytes(rng.randrange(256) for _ in range(OFFSET + COLUMNS + 2000))


def with_block(game, block):
    return game[:OFFSET] + bytes(block) + game[OFFSET + COLUMNS:]


def number(value):
    """A BPS number, as the format describes it."""
    out = bytearray()
    while True:
        low = value & 0x7F
        value >>= 7
        if value == 0:
            return bytes(out + bytes([0x80 | low]))
        out.append(low)
        value -= 1


def runs_bps(source, target):
    """A BPS patch of source reads where the bytes are the same and target reads elsewhere,
    written from the format's description."""
    body = b"BPS1" + number(len(source)) + number(len(target)) + number(0)
    at = 0
    while at < len(target):
        same = at < len(source) and source[at] == target[at]
        end = at
        while end < len(target) and (end < len(source) and source[end] == target[end]) == same:
            end += 1
        body += number((end - at - 1) << 2 | (0 if same else 1))
        if not same:
            body += target[at:end]
        at = end
    body += patch_reader.crc32(source).to_bytes(4, "little")
    body += patch_reader.crc32(target).to_bytes(4, "little")
    return body + patch_reader.crc32(body).to_bytes(4, "little")


def fragment_of(patch, name):
    return ("#bps1=" + base64.urlsafe_b64encode(patch).decode().rstrip("=") + "&name=" +
            urllib.parse.quote(name, safe=""))


def parts(link):
    """The patch and the name of a link, read as the format says, without marlterrain."""
    found = re.fullmatch(r"(.*)#bps1=([-_A-Za-z0-9]*)&name=([^&#\s]*)", link)
    if not found:
        raise AssertionError(f"not a link: {link[:80]}")
    encoded = found.group(2)
    patch = base64.urlsafe_b64decode(encoded + "=" * (-len(encoded) % 4))
    return found.group(1), patch, urllib.parse.unquote(found.group(3))


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="marlterrain-link-")
        self.old_cwd = os.getcwd()
        os.chdir(self.folder.name)
        self.game = game_bytes()
        Path("vandrel2.exe").write_bytes(self.game)

    def tearDown(self):
        os.chdir(self.old_cwd)
        self.folder.cleanup()

    def ok(self, *args):
        status, out, err = run(*args)
        self.assertEqual((status, err), (0, ""), args)
        return out


# (what, the copy's file name, its terrain from the game's, the name the link gives it)
ROUND_TRIPS = [
    ("one column", "mymap.exe", lambda b: b[:7] + [b[7] ^ 1] + b[8:], "mymap"),
    ("every other column, the longest patch", "Every.EXE",
     lambda b: [h ^ 0x55 if c % 2 else h for c, h in enumerate(b)], "every"),
    ("every height", "all heights.v2.exe", lambda b: [c % 256 for c in range(COLUMNS)],
     "all_heig"),
    ("no change", "same.exe", lambda b: b, "same"),
    ("signs a name may hold", "a&b%c#d!.exe", lambda b: b[::-1], "a&b%c#d!"),
    ("letters outside ASCII", "\u00e9t\u00e9.exe", lambda b: [20] * COLUMNS, "_t_"),
]


class RoundTrips(Folder):
    def test_link_then_apply_gives_the_copy_back(self):
        block = list(self.game[OFFSET:OFFSET + COLUMNS])
        for what, file, change, stem in ROUND_TRIPS:
            with self.subTest(what):
                copy = with_block(self.game, change(block))
                Path(file).write_bytes(copy)
                link = self.ok("link", "vandrel2.exe", file).rstrip("\n")
                base, patch, name = parts(link)
                self.assertEqual((base, name), ("", stem))
                self.assertLess(len(link), 8192)
                self.assertEqual(patch_reader.apply_bps(patch, self.game), copy)
                self.ok("apply", link, "vandrel2.exe", "again.exe")
                self.assertEqual(Path("again.exe").read_bytes(), copy)
                for leftover in ("again.exe", file):
                    os.remove(leftover)

    def test_base_makes_the_whole_address(self):
        Path("mymap.exe").write_bytes(with_block(self.game, [99] * COLUMNS))
        alone = self.ok("link", "vandrel2.exe", "mymap.exe")
        for base in (BASE, BASE + "#an-old-fragment"):
            with self.subTest(base):
                self.assertEqual(self.ok("link", f"--base={base}", "vandrel2.exe", "mymap.exe"),
                                 BASE + alone)

    def test_apply_finds_the_link_in_a_file_or_an_argument(self):
        copy = with_block(self.game, [123] * COLUMNS)
        Path("mymap.exe").write_bytes(copy)
        link = BASE + self.ok("link", "vandrel2.exe", "mymap.exe").strip()
        texts = {
            "address": link,
            "bare fragment": link[link.index("#"):],
            "in a mail": f"Try my level:\r\n<{link}>\r\nCheers\r\n",
            "in a web page": f'<a href="{link}">my level</a>',
        }
        for what, text in texts.items():
            with self.subTest(what):
                Path("link.txt").write_text(text, newline="")
                self.ok("apply", "link.txt", "vandrel2.exe", "from_file.exe")
                self.assertEqual(Path("from_file.exe").read_bytes(), copy)
                os.remove("from_file.exe")
        self.ok("apply", link, "vandrel2.exe", "from_argument.exe")
        self.assertEqual(Path("from_argument.exe").read_bytes(), copy)

    def test_a_link_made_by_hand_from_the_format(self):
        """A link written from the format's description alone opens as one marlterrain made."""
        copy = with_block(self.game, [77] * COLUMNS)
        made = patch_reader.apply_bps(runs_bps(self.game, copy), self.game)
        self.assertEqual(made, copy)
        self.ok("apply", BASE + fragment_of(runs_bps(self.game, copy), "by_hand"),
                "vandrel2.exe", "by_hand.exe")
        self.assertEqual(Path("by_hand.exe").read_bytes(), copy)


def bad_links(game):
    """(what, the link, what the one line says)."""
    copy = with_block(game, [60] * COLUMNS)
    other = bytearray(game)
    other[10] ^= 1
    good = runs_bps(game, copy)
    damaged = bytearray(good)
    damaged[30] ^= 1
    return [
        ("made for another game file", fragment_of(runs_bps(bytes(other), copy), "x"),
         "This link was made for another vandrel2.exe"),
        ("its patch damaged", fragment_of(bytes(damaged), "x"), "This link is damaged or cut short"),
        ("its patch cut short", fragment_of(good[:-5], "x"), "This link is damaged or cut short"),
        ("changes the game outside the terrain",
         fragment_of(runs_bps(game, bytes(other[:OFFSET]) + copy[OFFSET:]), "x"),
         "This link changes the game outside its terrain, at byte 10"),
        ("a longer game", fragment_of(runs_bps(game, copy + b"more"), "x"),
         "This link changes the game outside its terrain"),
        ("too long", "#bps1=" + "A" * 9000 + "&name=x", "This link is longer than"),
        ("not base64url", "#bps1=QlBTMV+/&name=x", "This link's patch is not in base64url"),
        ("no name", fragment_of(good, "x").split("&")[0], "This link names no copy"),
        ("a name in capitals", fragment_of(good, "MYMAP"), "This link's name is not a copy's"),
        ("a name of nine", fragment_of(good, "ninenines"), "This link's name is not a copy's"),
        ("a name with a dot", fragment_of(good, "a.b"), "This link's name is not a copy's"),
        ("a broken escape", fragment_of(good, "x") + "%4", "This link's name is not a copy's"),
        ("a part of no link", fragment_of(good, "x") + "&size=3", "This link has a part"),
        ("the name twice", fragment_of(good, "x") + "&name=y", "This link has a part"),
    ]


class Errors(Folder):
    def check_refused(self, args, says, status=1):
        before = {f: Path(f).read_bytes() for f in os.listdir(".")}
        got, out, err = run(*args)
        self.assertEqual(got, status, err)
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertTrue(err.startswith("marlterrain: "), err)
        self.assertIn(says, err)
        self.assertEqual(out, "")
        self.assertEqual({f: Path(f).read_bytes() for f in os.listdir(".")}, before,
                         "a file was written, changed or left behind")

    def test_each_bad_link_in_an_argument_and_a_file(self):
        for what, link, says in bad_links(self.game):
            with self.subTest(what):
                self.check_refused(["apply", BASE + link, "vandrel2.exe", "new.exe"], says)
                Path("link.txt").write_text(BASE + link + "\n")
                self.check_refused(["apply", "link.txt", "vandrel2.exe", "new.exe"],
                                   "link.txt: " + says)
                os.remove("link.txt")

    def test_copies_no_link_carries_and_bad_command_lines(self):
        other = bytearray(self.game)
        other[OFFSET - 1] ^= 1
        Path("outside.exe").write_bytes(other)
        Path("longer.exe").write_bytes(self.game + b"x")
        Path(".exe").write_bytes(self.game)
        cases = [
            (["link", "vandrel2.exe", "outside.exe"], 1,
             f"outside.exe: differs from the game file outside its terrain, at byte {OFFSET - 1}"),
            (["link", "vandrel2.exe", "longer.exe"], 1, "longer.exe: differs from the game file"),
            (["link", "vandrel2.exe", ".exe"], 1, ".exe: has no name before its extension"),
            (["link", "vandrel2.exe", "missing.exe"], 1, "missing.exe: no such file"),
            (["link", "vandrel2.exe", "outside.exe", "--force"], 2, "link writes no file"),
            (["link", "vandrel2.exe"], 2, "link takes 2 files"),
            (["apply", "--base=" + BASE, "x.bps", "vandrel2.exe", "o.exe"], 2,
             "--base= is for link alone"),
        ]
        for args, status, says in cases:
            with self.subTest(" ".join(args)):
                self.check_refused(args, says, status)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
