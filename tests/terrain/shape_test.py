#!/usr/bin/env python3
"""marlterrain shape as users run it, in temporary folders: each step and runs of steps
against a model of the rules in exact fractions, copies from another game file, and a table
of bad steps, each refused with one line naming it, status 2 and no file written.

    shape_test.py PROGRAM [WRAPPER...]   (the wrapper's words go first, e.g. wine)
"""
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction
from pathlib import Path

COMMAND = sys.argv[2:] + [sys.argv[1]]
ON_WINDOWS = sys.argv[1].endswith(".exe")
OFFSET, COLUMNS = 42563, 3000


def run(*args):
    result = subprocess.run(COMMAND + list(args), capture_output=True, stdin=subprocess.DEVNULL,
                            timeout=120)
    out, err = result.stdout.decode(), result.stderr.decode()
    if ON_WINDOWS:
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
    return result.returncode, out, err


def pattern(size, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def block_of(game):
    return list(game[OFFSET:OFFSET + COLUMNS])


def with_block(game, block):
    return game[:OFFSET] + bytes(block) + game[OFFSET + COLUMNS:]


# ---- The model: the rules as written, in fractions.

def line_height(x1, h1, x2, h2, x):
    """h1 + (h2 - h1)(x - x1)/(x2 - x1), rounded half down."""
    if x1 == x2:
        return h1
    return math.ceil(h1 + Fraction((h2 - h1) * (x - x1), x2 - x1) - Fraction(1, 2))


FORMS = {
    "fill": r"(\d+)-(\d+):(\d+)",
    "line": r"(\d+):(\d+)-(\d+):(\d+)",
    "ramp": r"(\d+)-(\d+)",
    "smooth": r"(\d+)-(\d+)(?::(\d+))?",
    "copy": r"(\d+)-(\d+)@(\d+)",
    "mirror": r"(\d+)-(\d+)",
    "raise": r"(\d+)-(\d+):([-+]?\d+)",
}


def model(block, steps, other=None):
    h = list(block)
    for step in steps:
        name, rest = step.split("=")
        numbers = [int(n) for n in re.fullmatch(FORMS[name], rest).groups() if n is not None]
        if name == "line":
            x1, h1, x2, h2 = numbers
            for x in range(min(x1, x2), max(x1, x2) + 1):
                h[x] = line_height(x1, h1, x2, h2, x)
            continue
        a, b = sorted(numbers[:2])
        if name == "fill":
            h[a:b + 1] = [numbers[2]] * (b - a + 1)
        elif name == "ramp":
            ha, hb = h[a], h[b]
            for x in range(a, b + 1):
                h[x] = line_height(a, ha, b, hb, x)
        elif name == "smooth":
            for _ in range(numbers[2] if len(numbers) > 2 else 1):
                before = list(h)
                for i in range(a + 1, b):
                    near = [before[j] for j in range(i - 2, i + 3) if 0 <= j < COLUMNS]
                    h[i] = math.floor(Fraction(sum(near), len(near)) + Fraction(1, 2))
        elif name == "copy":
            piece = (other if other is not None else h)[a:b + 1]
            at = numbers[2]
            piece = piece[:COLUMNS - at]
            h[at:at + len(piece)] = piece
        elif name == "mirror":
            h[a:b + 1] = h[a:b + 1][::-1]
        elif name == "raise":
            by = numbers[2]
            for x in range(a, b + 1):
                if by > 0 and h[x] < 255:
                    h[x] = min(h[x] + by, 255)
                elif by < 0 and h[x] > 0:
                    h[x] = max(h[x] + by, 0)
        else:
            raise ValueError(step)
    return h


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="marlterrain-shape-")
        self.old_cwd = os.getcwd()
        os.chdir(self.folder.name)
        self.game = pattern(50000, 31)
        Path("game.exe").write_bytes(self.game)

    def tearDown(self):
        os.chdir(self.old_cwd)
        self.folder.cleanup()

    def shaped(self, *args):
        status, out, err = run("shape", "game.exe", "out.exe", *args)
        self.assertEqual((status, out, err), (0, "", ""), args)
        data = Path("out.exe").read_bytes()
        os.remove("out.exe")
        return data


# Each run of steps on the game's terrain (random heights 0 to 255).
RUNS = [
    ("worked_task", ["fill=1000-1400:150", "line=1400:150-1600:60"]),
    ("fill_either_order", ["fill=20-10:0", "fill=2999-2990:255"]),
    ("line_left_to_right_and_back", ["line=100:0-103:1", "line=300:1-297:0", "line=5:7-5:9"]),
    ("line_over_everything", ["line=0:255-2999:0"]),
    ("ramp", ["ramp=50-250", "ramp=2999-2000", "ramp=7-8", "ramp=9-9"]),
    ("smooth_once", ["smooth=100-900"]),
    ("smooth_many_at_the_ends", ["smooth=0-2999:7", "smooth=2997-2999", "smooth=0-1:5"]),
    ("copy_overlapping_reads_first", ["copy=100-299@150", "copy=1000-1199@950"]),
    ("copy_cut_at_the_end", ["copy=0-99@2950", "copy=5-5@2999"]),
    ("mirror", ["mirror=10-2000", "mirror=2999-2998", "mirror=4-4"]),
    ("raise_held_at_the_top", ["raise=0-1499:40", "raise=1000-2999:255"]),
    ("lower_held_at_the_bottom", ["raise=0-2999:-1", "raise=500-1500:-200", "raise=5-6:+3"]),
    ("order_matters", ["fill=0-9:200", "copy=0-9@20", "raise=20-29:-50", "mirror=0-29",
                       "smooth=0-29:2", "ramp=30-40"]),
]


class Steps(Folder):
    def test_each_run_gives_the_model_bytes(self):
        block = block_of(self.game)
        for name, steps in RUNS:
            with self.subTest(name):
                want = model(block, steps)
                got = self.shaped(*steps)
                self.assertEqual(len(got), len(self.game))
                self.assertEqual(got[:OFFSET], self.game[:OFFSET])
                self.assertEqual(got[OFFSET + COLUMNS:], self.game[OFFSET + COLUMNS:])
                wrong = [c for c in range(COLUMNS) if got[OFFSET + c] != want[c]]
                self.assertEqual(wrong[:10], [], name)

    def test_the_worked_task_by_hand(self):
        got = block_of(self.shaped("fill=1000-1400:150", "line=1400:150-1600:60"))
        self.assertEqual(got[1000:1401], [150] * 401)
        self.assertEqual(got[1410], 145)
        self.assertEqual(got[1500], 105)
        self.assertEqual(got[1600], 60)
        self.assertEqual(got[:1000], block_of(self.game)[:1000])
        self.assertEqual(got[1601:], block_of(self.game)[1601:])

    def test_copy_from_another_game(self):
        other = pattern(46000, 32)
        Path("other.exe").write_bytes(other)
        steps = ["copy=2000-2399@100", "fill=2000-2399:0", "copy=2000-2099@2950"]
        got = self.shaped("--from=other.exe", *steps)
        self.assertEqual(block_of(got), model(block_of(self.game), steps, block_of(other)))
        self.assertEqual(Path("other.exe").read_bytes(), other)

    def test_force_replaces_out_and_out_is_never_an_input(self):
        Path("out.exe").write_bytes(b"old")
        self.assertEqual(run("shape", "game.exe", "out.exe", "fill=0-0:1")[0], 1)
        self.assertEqual(Path("out.exe").read_bytes(), b"old")
        status, _, err = run("shape", "game.exe", "out.exe", "fill=0-0:1", "--force")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(Path("out.exe").read_bytes()[OFFSET], 1)
        Path("other.exe").write_bytes(self.game)
        status, _, err = run("shape", "game.exe", "other.exe", "copy=0-1@5", "--from=other.exe",
                             "--force")
        self.assertEqual(status, 1)
        self.assertIn("other.exe itself", err)


# (name, arguments after "shape", what the one line says); all status 2, nothing written.
BAD_STEPS = [
    ("unknown_step", ["game.exe", "out.exe", "bump=1-2"], "bump=1-2: not a step"),
    ("no_equals", ["game.exe", "out.exe", "fill"], "fill: not a step"),
    ("fill_without_height", ["game.exe", "out.exe", "fill=1-2"], "fill=1-2: not of the form fill=A-B:H"),
    ("column_past_the_end", ["game.exe", "out.exe", "fill=1-3000:5"], "fill=1-3000:5: column 3000"),
    ("height_past_255", ["game.exe", "out.exe", "fill=1-2:256"], "fill=1-2:256: height 256"),
    ("negative_height", ["game.exe", "out.exe", "fill=1-2:-1"], "fill=1-2:-1: not of the form"),
    ("line_height_past_255", ["game.exe", "out.exe", "line=1:0-2:300"], "line=1:0-2:300: height 300"),
    ("line_as_a_range", ["game.exe", "out.exe", "line=1-2"], "line=1-2: not of the form line=A:H-B:H"),
    ("ramp_with_a_height", ["game.exe", "out.exe", "ramp=1-2:5"], "ramp=1-2:5: not of the form ramp=A-B"),
    ("smooth_no_times", ["game.exe", "out.exe", "smooth=1-9:0"], "smooth=1-9:0: smooths 1 to 1000"),
    ("smooth_too_often", ["game.exe", "out.exe", "smooth=1-9:1001"], "smooth=1-9:1001: smooths"),
    ("smooth_empty_times", ["game.exe", "out.exe", "smooth=1-9:"], "smooth=1-9:: not of the form"),
    ("copy_without_target", ["game.exe", "out.exe", "copy=1-9"], "copy=1-9: not of the form copy=A-B@C"),
    ("copy_target_past_the_end", ["game.exe", "out.exe", "copy=1-9@3000"], "copy=1-9@3000: column 3000"),
    ("mirror_one_column_named", ["game.exe", "out.exe", "mirror=7"], "mirror=7: not of the form"),
    ("raise_too_far", ["game.exe", "out.exe", "raise=1-2:-256"], "raise=1-2:-256: raises by -255"),
    ("raise_by_words", ["game.exe", "out.exe", "raise=1-2:up"], "raise=1-2:up: not of the form"),
    ("trailing_text", ["game.exe", "out.exe", "ramp=1-2x"], "ramp=1-2x: not of the form"),
    ("blank_inside", ["game.exe", "out.exe", "fill=1 -2:5"], "fill=1 -2:5: not of the form"),
    ("bad_after_good", ["game.exe", "out.exe", "fill=1-2:5", "mirror=1-"], "mirror=1-: not of the form"),
    ("bad_step_before_a_missing_game", ["nothing.exe", "out.exe", "fill=9"], "fill=9: not of the form"),
    ("no_step", ["game.exe", "out.exe"], "shape takes GAME, OUT and at least one step"),
    ("from_without_copy", ["game.exe", "out.exe", "fill=1-2:5", "--from=game.exe"],
     "--from is where copy steps read"),
]


class BadSteps(Folder):
    def test_each_bad_step(self):
        for name, args, says in BAD_STEPS:
            with self.subTest(name):
                status, out, err = run("shape", *args)
                self.assertEqual(status, 2, err)
                self.assertEqual(out, "")
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertTrue(err.startswith("marlterrain: " + says), err)
                self.assertEqual(sorted(os.listdir(".")), ["game.exe"])
                self.assertEqual(Path("game.exe").read_bytes(), self.game)

    def test_from_belongs_to_shape(self):
        status, _, err = run("export", "game.exe", "t.ter", "--from=game.exe")
        self.assertEqual(status, 2)
        self.assertIn("--from is for shape", err)
        self.assertEqual(sorted(os.listdir(".")), ["game.exe"])

    def test_help_lists_the_steps(self):
        status, out, err = run("--help")
        self.assertEqual((status, err), (0, ""))
        for word in ("shape GAME OUT STEP...", "fill=A-B:H", "line=A:H-B:H", "ramp=A-B",
                     "smooth=A-B[:TIMES]", "copy=A-B@C", "mirror=A-B", "raise=A-B:N",
                     "--from=OTHER"):
            self.assertIn(word, out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
