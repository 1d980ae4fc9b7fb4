#!/usr/bin/env python3
"""marlterrain as users run it, in temporary folders: the forms' round trips on terrains
holding every height, PNGs of every colour type, patches read back by an independent reader,
diff, and a table of bad inputs, each with its message, its status and no file written.

    marlterrain_test.py VERSION PROGRAM [WRAPPER...]   (the wrapper's words go first, e.g. wine)
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import patch_reader  # noqa: E402
import png_files  # noqa: E402

VERSION = sys.argv[1]
COMMAND = sys.argv[3:] + [sys.argv[2]]
ON_WINDOWS = sys.argv[2].endswith(".exe")
OFFSET, COLUMNS = 42563, 3000


def run(*args):
    result = subprocess.run(COMMAND + list(args), capture_output=True, stdin=subprocess.DEVNULL,
                            timeout=120)
    out, err = result.stdout.decode(), result.stderr.decode()
    if ON_WINDOWS:  # a Windows console program's text lines
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
    return result.returncode, out, err


def pattern(size, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def seeded_block(seed):
    """Every height 0 to 255 somewhere, the rest random."""
    rng = random.Random(seed)
    block = [rng.randrange(256) for _ in range(COLUMNS)]
    columns = rng.sample(range(COLUMNS), 256)
    for height, column in enumerate(columns):
        block[column] = height
    return bytes(block)


def with_block(game, block):
    return game[:OFFSET] + block + game[OFFSET + COLUMNS:]


def grey(r, g, b, a):
    return (299 * r + 587 * g + 114 * b) // 1000 * a // 255


def csv_of(block):
    return "column,height\n" + "".join(f"{c},{h}\n" for c, h in enumerate(block))


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="marlterrain-")
        self.old_cwd = os.getcwd()
        os.chdir(self.folder.name)

    def tearDown(self):
        os.chdir(self.old_cwd)
        self.folder.cleanup()

    def files(self):
        return sorted(os.listdir("."))

    def ok(self, *args):
        status, out, err = run(*args)
        self.assertEqual((status, err), (0, ""), args)
        return out


class RoundTrips(Folder):
    def test_every_form_gives_the_block_back(self):
        for seed in (1, 2, 3):
            with self.subTest(seed=seed):
                block = seeded_block(seed)
                game = with_block(pattern(50000, seed), block)
                Path("game.exe").write_bytes(game)
                base = pattern(46000, 100 + seed)
                Path("base.exe").write_bytes(base)
                self.ok("export", "game.exe", "t.ter")
                self.assertEqual(Path("t.ter").read_bytes(), block)
                self.ok("export", "game.exe", "t.csv")
                self.assertEqual(Path("t.csv").read_bytes(), csv_of(block).encode())
                self.ok("export", "game.exe", "T.PNG")
                width, height, rows = png_files.read_grey8(Path("T.PNG").read_bytes())
                self.assertEqual((width, height), (3000, 256))
                for column in range(0, COLUMNS, 13):
                    top = 255 - block[column]
                    self.assertEqual(bytes(r[column] for r in rows),
                                     bytes([0] * top + [255] * (256 - top)), column)
                for form in ("t.ter", "t.csv", "T.PNG"):
                    self.ok("import", form, "base.exe", "out.exe")
                    self.assertEqual(Path("out.exe").read_bytes(), with_block(base, block), form)
                    self.assertEqual(run("diff", "out.exe", "game.exe"), (0, "", ""))
                    os.remove("out.exe")
                for name in os.listdir("."):
                    os.remove(name)

    def test_names_outside_ascii(self):
        block = seeded_block(6)
        Path("Höhe ✓.exe").write_bytes(with_block(pattern(46000, 6), block))
        self.ok("export", "Höhe ✓.exe", "Landschaft ü.csv")
        self.ok("import", "Landschaft ü.csv", "Höhe ✓.exe", "Wüste ✓.exe")
        self.assertEqual(Path("Wüste ✓.exe").read_bytes(), Path("Höhe ✓.exe").read_bytes())
        status, _, err = run("export", "Höhe ✓.exe", "Landschaft ü.csv")
        self.assertEqual((status, err), (1, "marlterrain: Landschaft ü.csv: exists already "
                                            "(--force replaces it)\n"))

    def test_a_spreadsheets_table_gives_the_games_heights(self):
        # As a spreadsheet in a decimal-comma language saves it: its own header, quoted
        # fields, semicolons, decimals, CRLF and a blank line at the end.
        block = seeded_block(7)
        Path("game.exe").write_bytes(with_block(pattern(50000, 7), block))
        Path("base.exe").write_bytes(pattern(46000, 107))
        tables = {
            "sheet.csv": '"x";"y"\r\n' + "".join(f'"{c}";"{h},0"\r\n' for c, h in
                                                    enumerate(block)) + "\r\n",
            "points.csv": "x;y\r\n" + "".join(f"{c};{h}.0\r\n" for c, h in enumerate(block)),
            "tabs.csv": "Spalte\tHöhe\n" + "".join(f"{c}\t{h},00\n" for c, h in enumerate(block)),
        }
        for name, text in tables.items():
            with self.subTest(name):
                Path(name).write_bytes(text.encode())
                self.ok("import", name, "base.exe", "out.exe", "--force")
                self.assertEqual(run("diff", "out.exe", "game.exe"), (0, "", ""))
        # A height far out of range is quoted as written, up to 40 characters.
        for value, quoted in (("1000000000", "1000000000"), ("1" + "0" * 49, "1" + "0" * 39 + "...")):
            with self.subTest(value):
                lines = csv_of(block).splitlines()
                lines[8] = "7," + value
                Path("big.csv").write_text("\n".join(lines) + "\n")
                status, _, err = run("import", "big.csv", "base.exe", "big.exe")
                self.assertEqual((status, err), (1, f"marlterrain: big.csv:9: height {quoted} is "
                                                    f"outside 0 to 255\n"))
                self.assertFalse(Path("big.exe").exists())

    def test_a_short_game_reads_zeros_past_its_end(self):
        game = pattern(44000, 5)
        Path("short.exe").write_bytes(game)
        self.ok("export", "short.exe", "t.ter", "--any-game")
        self.assertEqual(Path("t.ter").read_bytes(), game[OFFSET:] + bytes(45563 - 44000))

    def test_patches_give_new_back_and_read_independently(self):
        old = pattern(50000, 7)
        cases = {"terrain": with_block(old, seeded_block(8)),
                 "longer": with_block(old, seeded_block(9)) + pattern(3000, 10),
                 "same": old}
        Path("old.exe").write_bytes(old)
        for name, new in cases.items():
            Path("new.exe").write_bytes(new)
            for kind, reader in (("ips", patch_reader.apply_ips), ("bps", patch_reader.apply_bps)):
                with self.subTest(case=name, kind=kind):
                    self.ok("patch", "old.exe", "new.exe", "p." + kind, "--force")
                    patch = Path("p." + kind).read_bytes()
                    self.assertEqual(reader(patch, old), new)
                    # Records past the terrain are applied with --any-game alone.
                    outside = name == "longer" and kind == "ips"
                    if outside:
                        status, _, err = run("apply", "p.ips", "old.exe", "back.exe", "--force")
                        self.assertEqual(status, 1)
                        self.assertIn("p.ips: writes at byte 50000, outside the terrain", err)
                    self.ok("apply", "p." + kind, "old.exe", "back.exe", "--force",
                            *(["--any-game"] if outside else []))
                    self.assertEqual(Path("back.exe").read_bytes(), new)
                    if kind == "bps":
                        source, target, metadata, actions, _ = patch_reader.bps_parts(patch)
                        self.assertEqual((source, target, metadata), (len(old), len(new), b""))
                        self.assertTrue({a[0] for a in actions} <= {0, 1}, actions[:5])
                    else:
                        writes, cut = patch_reader.ips_records(patch)
                        self.assertIsNone(cut)
                        self.assertTrue(all(o < 1 << 24 for o, _ in writes))
        self.assertEqual(len(cases["same"]), len(old))

    def test_apply_takes_run_records_the_cut_and_all_bps_actions(self):
        old = bytes(range(10))
        ips = (b"PATCH" + bytes([0, 0, 2, 0, 0, 0, 3, 0xEE]) + bytes([0, 0, 11, 0, 1, 0x55]) +
               b"EOF" + bytes([0, 0, 8]))
        Path("old.bin").write_bytes(old)
        Path("p.ips").write_bytes(ips)
        self.ok("apply", "p.ips", "old.bin", "out.bin", "--any-game")
        self.assertEqual(Path("out.bin").read_bytes(), bytes([0, 1, 0xEE, 0xEE, 0xEE, 5, 6, 7]))
        self.assertEqual(Path("out.bin").read_bytes(), patch_reader.apply_ips(ips, old))

        def number(value):
            out = bytearray()
            while True:
                low, value = value & 0x7F, value >> 7
                if not value:
                    return bytes(out + bytes([0x80 | low]))
                out.append(low)
                value -= 1

        source, target = b"abcdefgh", b"abXYXYXfgcde"
        bps = (b"BPS1" + number(8) + number(12) + number(2) + b"md" + number(1 << 2 | 0) +
               number(1 << 2 | 1) + b"XY" + number(2 << 2 | 3) + number(2 << 1) +
               number(1 << 2 | 2) + number(5 << 1) + number(2 << 2 | 2) + number(5 << 1 | 1))
        bps += (patch_reader.crc32(source).to_bytes(4, "little") +
                patch_reader.crc32(target).to_bytes(4, "little"))
        bps += patch_reader.crc32(bps).to_bytes(4, "little")
        self.assertEqual(patch_reader.apply_bps(bps, source), target)
        Path("src.bin").write_bytes(source)
        Path("p.bps").write_bytes(bps)
        self.ok("apply", "p.bps", "src.bin", "t.bin", "--any-game")
        self.assertEqual(Path("t.bin").read_bytes(), target)


class Pictures(Folder):
    """PNGs as image editors save them: each colour type, 16-bit samples by their high byte."""

    def picture(self, seed):
        rng = random.Random(seed)
        block = seeded_block(seed)
        ground = lambda: rng.choice([(255, 255, 255), (128, 128, 128), (0, 255, 0), (200, 180, 90)])
        sky = lambda: rng.choice([(0, 0, 0), (127, 127, 127), (255, 0, 0), (0, 0, 255)])
        return block, [[ground() if row >= 255 - h else sky() for h in block] for row in range(256)]

    def check(self, png, block):
        Path("in.png").write_bytes(png)
        Path("game.exe").write_bytes(pattern(46000, 1))
        self.ok("import", "in.png", "game.exe", "out.exe", "--force")
        got = Path("out.exe").read_bytes()[OFFSET:OFFSET + COLUMNS]
        diffs = [(c, got[c], block[c]) for c in range(COLUMNS) if got[c] != block[c]]
        self.assertEqual(diffs[:5], [])

    def test_rgb_and_rgba(self):
        block, colours = self.picture(11)
        rows = [b"".join(bytes(p) for p in row) for row in colours]
        self.check(png_files.write_png(3000, 256, 2, 8, rows), block)
        rows = [b"".join(bytes(p) + b"\xff" for p in row) for row in colours]
        self.check(png_files.write_png(3000, 256, 6, 8, rows), block)

    def test_alpha_lies_over_black(self):
        # White ground under alpha 128 is grey 128 (ground); white sky under alpha 127 is 127.
        block = seeded_block(12)
        rows = [b"".join(bytes([255, 255, 255, 128 if row >= 255 - h else 127]) for h in block)
                for row in range(256)]
        self.check(png_files.write_png(3000, 256, 6, 8, rows), block)
        rows = [b"".join(bytes([255, 128 if row >= 255 - h else 127]) for h in block)
                for row in range(256)]
        self.check(png_files.write_png(3000, 256, 4, 8, rows), block)

    def test_sixteen_bit_samples_by_their_high_byte(self):
        # 127.255 would round to 128, ground; by its high byte it is 127, sky.
        block = seeded_block(13)
        grey_rows = [b"".join(bytes([128, 0]) if row >= 255 - h else bytes([127, 255]) for h in block)
                     for row in range(256)]
        self.check(png_files.write_png(3000, 256, 0, 16, grey_rows), block)
        rgb_rows = [b"".join(bytes([128, 0] * 3) if row >= 255 - h else bytes([127, 255] * 3)
                             for h in block) for row in range(256)]
        self.check(png_files.write_png(3000, 256, 2, 16, rgb_rows), block)
        rgba_rows = [b"".join(bytes([255, 0] * 3 + [128, 0]) if row >= 255 - h else
                              bytes([255, 255] * 3 + [127, 255]) for h in block) for row in range(256)]
        self.check(png_files.write_png(3000, 256, 6, 16, rgba_rows), block)

    def test_palette_with_transparency_and_plain_grey(self):
        block = seeded_block(14)
        palette = [(0, 0, 0), (255, 255, 255), (255, 255, 255)]
        rows = [bytes(1 if row >= 255 - h else 2 for h in block) for row in range(256)]
        # Entry 2 is white but fully transparent: over black it is sky.
        self.check(png_files.write_png(3000, 256, 3, 8, rows, palette, bytes([255, 255, 0])), block)
        rows = [bytes(200 if row >= 255 - h else 100 for h in block) for row in range(256)]
        self.check(png_files.write_png(3000, 256, 0, 8, rows), block)

    def test_two_colours_decide_a_light_sky_and_a_dark_ground(self):
        # The top row's most common colour is the sky, the bottom row's the ground; each pixel
        # is whichever its grey is nearer (light sky 188, grass 95; white 255, black 0).
        block = seeded_block(15)
        for sky, ground in (((135, 206, 235), (34, 139, 34)), ((255, 255, 255), (0, 0, 0))):
            with self.subTest(sky=sky):
                rows = [b"".join(bytes(ground if row >= 255 - h else sky) for h in block)
                        for row in range(256)]
                self.check(png_files.write_png(3000, 256, 2, 8, rows), block)
                rows[250] = rows[250][:3 * 1234] + bytes(sky) + rows[250][3 * 1235:]
                Path("hole.png").write_bytes(png_files.write_png(3000, 256, 2, 8, rows))
                status, _, err = run("import", "hole.png", "game.exe", "hole.exe")
                self.assertEqual((status, err.splitlines()[-1:]),
                                 (1, [f"marlterrain: hole.png: column 1234 has sky at row 250 "
                                      f"under its ground from row {255 - block[1234]}; the "
                                      f"ground must be one run up from the bottom"]))
                self.assertFalse(Path("hole.exe").exists())


class Diff(Folder):
    def test_lines_and_statuses(self):
        game = with_block(pattern(50000, 3), seeded_block(3))
        other = bytearray(game)
        other[OFFSET + 5] ^= 0x10
        other[OFFSET + 2999] = (other[OFFSET + 2999] + 1) % 256
        Path("a.exe").write_bytes(game)
        Path("b.exe").write_bytes(bytes(other))
        Path("c.exe").write_bytes(game[:OFFSET] + b"\x00" * 10)
        self.assertEqual(run("diff", "a.exe", "a.exe"), (0, "", ""))
        self.assertEqual(run("diff", "a.exe", "b.exe"),
                         (1, f"5 {game[OFFSET + 5]} {other[OFFSET + 5]}\n"
                             f"2999 {game[OFFSET + 2999]} {other[OFFSET + 2999]}\n", ""))
        status, out, _ = run("diff", "a.exe", "c.exe", "--any-game")
        self.assertEqual(status, 1)
        self.assertEqual(len(out.splitlines()), sum(1 for h in game[OFFSET:OFFSET + COLUMNS] if h))
        for args in (("a.exe", "missing.exe"), ("a.exe",), ("a.exe", "b.exe", "--force")):
            status, out, err = run("diff", *args)
            self.assertEqual((status, out, len(err.splitlines())), (2, "", 1), args)


def bad_png(width, height):
    return png_files.write_png(width, height, 0, 8, [bytes([255]) * width] * height)


def setup_files():
    game = with_block(pattern(50000, 21), seeded_block(21))
    other = pattern(50000, 22)
    no_ground = [bytes([0 if c == 1234 else 255 for c in range(3000)])] * 256
    csv = csv_of(seeded_block(21)).replace("\n3,", "\n4,", 1)
    high = "".join(("10,256\n" if line.startswith("10,") else line + "\n")
                   for line in csv_of(seeded_block(21)).splitlines())
    return {
        "game.exe": game,
        "other.exe": other,
        "short.exe": game[:44000],
        "out.exe": b"keep me",
        "short.ter": bytes(2999),
        "narrow.png": bad_png(2999, 256),
        "noground.png": png_files.write_png(3000, 256, 0, 8, no_ground),
        "junk.png": b"\x89PNG\r\n\x1a\nnothing",
        "order.csv": csv.encode(),
        "high.csv": high.encode(),
        "t.ter": seeded_block(21),
    }


# (name, arguments, status, what stderr says); OUT names are never created.
ERRORS = [
    ("wrong_size_ter", ["import", "short.ter", "game.exe", "new.exe"], 1, "short.ter: is 2999 bytes"),
    ("wrong_width_png", ["import", "narrow.png", "game.exe", "new.exe"], 1, "narrow.png: is 2999x256"),
    ("column_without_ground", ["import", "noground.png", "game.exe", "new.exe"], 1,
     "noground.png: column 1234 has no ground"),
    ("not_a_png", ["import", "junk.png", "game.exe", "new.exe"], 1, "junk.png: is not a PNG"),
    ("csv_line_out_of_order", ["import", "order.csv", "game.exe", "new.exe"], 1,
     "order.csv:5: column 4 where 3 comes next"),
    ("csv_height_out_of_range", ["import", "high.csv", "game.exe", "new.exe"], 1,
     "high.csv:12: height 256 is outside 0 to 255"),
    ("game_too_short", ["import", "t.ter", "short.exe", "new.exe"], 1,
     "short.exe: is 44000 bytes, too short for a game file"),
    ("game_without_whole_block", ["import", "t.ter", "short.exe", "new.exe", "--any-game"], 1,
     "short.exe: holds no whole terrain block"),
    ("truncated_ips", ["apply", "cut.ips", "game.exe", "new.exe"], 1, "cut.ips: is cut short"),
    ("truncated_bps", ["apply", "cut.bps", "game.exe", "new.exe"], 1, "cut.bps: is damaged or cut short"),
    ("bps_for_another_file", ["apply", "p.bps", "other.exe", "new.exe"], 1,
     "p.bps: was made for another file: its source is 50000 bytes with CRC-32"),
    ("ips_new_shorter", ["patch", "game.exe", "short.exe", "new.ips"], 1, "short.exe: is shorter"),
    ("missing_input", ["export", "nothing.exe", "new.ter"], 1, "nothing.exe: no such file"),
    ("out_exists_export", ["export", "game.exe", "out.exe.ter"], 1, "out.exe.ter: exists already"),
    ("out_exists_import", ["import", "t.ter", "game.exe", "out.exe"], 1, "out.exe: exists already"),
    ("out_exists_patch", ["patch", "game.exe", "other.exe", "out.bps"], 1, "out.bps: exists already"),
    ("out_exists_apply", ["apply", "p.bps", "game.exe", "out.exe"], 1, "out.exe: exists already"),
    ("out_is_game", ["import", "t.ter", "game.exe", "game.exe"], 1, "game.exe: is game.exe itself"),
    ("out_is_game_forced", ["--force", "import", "t.ter", "game.exe", "./game.exe"], 1,
     "./game.exe: is game.exe itself"),
    ("out_is_old", ["apply", "p.bps", "game.exe", "game.exe", "--force"], 1, "is game.exe itself"),
    ("unknown_form", ["export", "game.exe", "new.txt"], 2, "new.txt: name the terrain to write"),
    ("unknown_patch_kind", ["patch", "game.exe", "other.exe", "new.diff"], 2, "name the patch .ips or .bps"),
    ("unknown_command", ["convert", "game.exe"], 2, "unknown command convert"),
    ("too_few_files", ["import", "t.ter", "game.exe"], 2, "import takes 3 files"),
    ("unknown_option", ["export", "--fast", "game.exe", "new.ter"], 2, "unknown option --fast"),
    ("no_command", [], 2, "no command"),
]


class Errors(Folder):
    def test_each_bad_input(self):
        files = setup_files()
        for file, data in files.items():
            Path(file).write_bytes(data)
        self.ok("patch", "game.exe", "other.exe", "p.bps")
        self.ok("patch", "game.exe", "other.exe", "whole.ips")
        files["p.bps"] = Path("p.bps").read_bytes()
        files["cut.bps"] = files["p.bps"][:-1]
        files["cut.ips"] = Path("whole.ips").read_bytes()[:200]
        files["out.exe.ter"] = files["out.bps"] = b"keep me"
        for file in self.files():
            os.remove(file)
        for name, args, status, says in ERRORS:
            with self.subTest(name):
                for file, data in files.items():
                    Path(file).write_bytes(data)
                got_status, out, err = run(*args)
                self.assertEqual(got_status, status, err)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertTrue(err.startswith("marlterrain: "), err)
                self.assertIn(says, err)
                self.assertEqual(out, "")
                self.assertEqual({f: Path(f).read_bytes() for f in self.files()}, files,
                                 "a file was written, changed or left behind")
                for file in self.files():
                    os.remove(file)

    def test_force_anywhere_replaces_out(self):
        Path("game.exe").write_bytes(with_block(pattern(50000, 4), seeded_block(4)))
        for args in (["--force", "export", "game.exe", "t.ter"],
                     ["export", "--force", "game.exe", "t.ter"],
                     ["export", "game.exe", "t.ter", "--force"]):
            Path("t.ter").write_bytes(b"old")
            self.ok(*args)
            self.assertEqual(Path("t.ter").read_bytes(), seeded_block(4))
        self.assertEqual(self.files(), ["game.exe", "t.ter"])


class CommandLine(Folder):
    def test_version_and_help(self):
        self.assertEqual(run("--version"), (0, f"marlterrain {VERSION}\n", ""))
        status, out, err = run("--help")
        self.assertEqual((status, err), (0, ""))
        for word in ("export GAME OUT", "import IN", "patch OLD NEW", "apply PATCH OLD OUT",
                     "diff A B", "--force", "--any-game", ".png", ".csv", ".ter", ".ips", ".bps"):
            self.assertIn(word, out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
