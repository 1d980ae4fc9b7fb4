#!/usr/bin/env python3
"""marlterrain against inputs and outputs it must not trust, each case in a folder of its own
with a game file of the sample's layout: FIFOs, links to devices, huge and sparse files, a
picture or a patch given as the game, names that would make a game file of another kind, a
device node and a full or read-only file system (made without root in a private namespace,
`unshare -rm`, and skipped with the reason where the namespace is refused), and standard output
that cannot be written.

    untrusted_test.py PROGRAM [WRAPPER...]   (the wrapper's words go first, e.g. wine)
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

WRAPPER = sys.argv[2:]
PROGRAM = str(Path(sys.argv[1]).resolve())
COMMAND = WRAPPER + [PROGRAM]
ON_WINDOWS = sys.argv[1].endswith(".exe")
OFFSET, COLUMNS, GAME_SIZE = 42563, 3000, 50000
GIB, MIB = 1 << 30, 1 << 20


def run(*args, stdout=subprocess.PIPE):
    # A FIFO that made the program wait would stop the run here: the timeout is a guard only.
    result = subprocess.run(COMMAND + list(args), stdout=stdout, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=120)
    err = result.stderr.decode().replace("\r\n", "\n")
    out = result.stdout.decode().replace("\r\n", "\n") if result.stdout is not None else ""
    return result.returncode, out, err


def block(seed):
    return bytes((c * seed + c // 7) % 256 for c in range(COLUMNS))


def game(seed=3, size=GAME_SIZE):
    body = bytes((i * 31 + seed) % 251 for i in range(size))
    return body[:OFFSET] + block(seed) + body[OFFSET + COLUMNS:]


def ips(*records):
    return b"PATCH" + b"".join(at.to_bytes(3, "big") + len(data).to_bytes(2, "big") + data
                               for at, data in records) + b"EOF"


def sparse(path, head, size):
    with open(path, "wb") as file:
        file.write(head)
        file.truncate(size)


def namespace_refusal():
    """Why a private namespace with its own mounts cannot be had here, or None."""
    if ON_WINDOWS:
        return "the namespaces are Linux's"
    if shutil.which("unshare") is None:
        return "no unshare"
    probe = subprocess.run(["unshare", "-rm", "sh", "-c", "mount -t tmpfs tmpfs /mnt"],
                           capture_output=True, timeout=60)
    return None if probe.returncode == 0 else "unshare -rm refused: " + probe.stderr.decode().strip()


NAMESPACE = namespace_refusal()


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="marlterrain-untrusted-")
        self.old_cwd = os.getcwd()
        os.chdir(self.folder.name)
        Path("vandrel2.exe").write_bytes(game())
        Path("t.ter").write_bytes(block(5))

    def tearDown(self):
        os.chdir(self.old_cwd)
        self.folder.cleanup()

    def refused(self, args, status, says):
        got, out, err = run(*args)
        self.assertEqual((got, out), (status, ""), err)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertIn(says, err)
        return err

    def ok(self, *args):
        got, out, err = run(*args)
        self.assertEqual((got, err), (0, ""), args)
        return out


def posix_only(test):
    return unittest.skipIf(ON_WINDOWS, "FIFOs, devices and links are the POSIX side's")(test)


# (name, how the folder is made, arguments, status, what stderr says)
def fifo(name):
    return lambda: os.mkfifo(name)


def link(name, to):
    return lambda: os.symlink(to, name)


def make_patch_files():
    Path("p.bps").write_bytes(b"BPS1" + bytes(20))
    Path("p.ips").write_bytes(ips((OFFSET, b"\x01")))


POSIX_INPUTS = [
    ("fifo_as_terrain", fifo("f.png"), ["import", "f.png", "vandrel2.exe", "o.exe"], 1,
     "f.png: not a regular file"),
    ("fifo_as_game_of_export", fifo("g.exe"), ["export", "g.exe", "o.ter"], 1,
     "g.exe: not a regular file"),
    ("fifo_as_patch", fifo("p.ips"), ["apply", "p.ips", "vandrel2.exe", "o.exe"], 1,
     "p.ips: not a regular file"),
    ("fifo_as_old", lambda: (make_patch_files(), os.mkfifo("old.exe")),
     ["apply", "p.ips", "old.exe", "o.exe"], 1, "old.exe: not a regular file"),
    ("zero_as_game", link("z.exe", "/dev/zero"), ["export", "z.exe", "o.ter"], 1,
     "z.exe: not a regular file"),
    ("zero_in_diff", link("z.exe", "/dev/zero"), ["diff", "z.exe", "vandrel2.exe"], 2,
     "z.exe: not a regular file"),
    ("urandom_as_game", link("u.exe", "/dev/urandom"), ["export", "u.exe", "o.csv"], 1,
     "u.exe: not a regular file"),
    ("zero_as_png", link("z.png", "/dev/zero"), ["import", "z.png", "vandrel2.exe", "o.exe"], 1,
     "z.png: not a regular file"),
    ("zero_as_csv", link("z.csv", "/dev/zero"), ["import", "z.csv", "vandrel2.exe", "o.exe"], 1,
     "z.csv: not a regular file"),
    ("zero_as_ter", link("z.ter", "/dev/zero"), ["import", "z.ter", "vandrel2.exe", "o.exe"], 1,
     "z.ter: not a regular file"),
    ("out_a_fifo", fifo("o.exe"), ["import", "t.ter", "vandrel2.exe", "o.exe", "--force"], 1,
     "o.exe: not a regular file"),
    ("out_a_link_to_standard_output", link("o.exe", "/proc/self/fd/1"),
     ["import", "t.ter", "vandrel2.exe", "o.exe", "--force"], 1, "o.exe: not a regular file"),
    ("out_a_link_to_nowhere", link("o.exe", "missing/target"),
     ["import", "t.ter", "vandrel2.exe", "o.exe", "--force"], 1, "o.exe: not a regular file"),
]


INPUTS = [
    ("huge_ter", lambda: sparse("h.ter", b"", 100_000_000),
     ["import", "h.ter", "vandrel2.exe", "o.exe"], 1,
     "h.ter: is 100000000 bytes, more than a terrain's .ter file holds (3000)"),
    ("huge_csv", lambda: sparse("h.csv", b"column,height\n", 16 * MIB + 1),
     ["import", "h.csv", "vandrel2.exe", "o.exe"], 1, "more than a terrain's .csv file holds"),
    ("huge_png", lambda: sparse("h.png", b"\x89PNG\r\n\x1a\n", 16 * MIB + 1),
     ["import", "h.png", "vandrel2.exe", "o.exe"], 1, "more than a terrain's .png file holds"),
    ("picture_too_large_to_decode",
     lambda: Path("w.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes([0, 0, 0, 13]) + b"IHDR" +
                                       (60000).to_bytes(4, "big") + (60000).to_bytes(4, "big")),
     ["import", "w.png", "vandrel2.exe", "o.exe"], 1, "w.png: is 60000x60000 pixels"),
    ("huge_game_of_import", lambda: sparse("big.exe", game(), GIB),
     ["import", "t.ter", "big.exe", "o.exe"], 1, "big.exe: is 1073741824 bytes, more than 64 MiB: "
     "the game is far smaller"),
    ("huge_old_of_apply", lambda: (make_patch_files(), sparse("big.exe", game(), GIB)),
     ["apply", "p.ips", "big.exe", "o.exe"], 1, "big.exe: is 1073741824 bytes"),
    ("huge_patch", lambda: sparse("p.bps", b"BPS1", 129 * MIB),
     ["apply", "p.bps", "vandrel2.exe", "o.exe"], 1, "p.bps: is 135266304 bytes, more than"),
    ("picture_as_game", lambda: Path("orig.png").write_bytes(b"\x89PNG\r\n\x1a\n" + game()),
     ["export", "orig.png", "t.csv"], 1, "orig.png: is a PNG picture, not a game file"),
    ("picture_in_diff", lambda: Path("edit.png").write_bytes(b"\x89PNG\r\n\x1a\n" + game()),
     ["diff", "vandrel2.exe", "edit.png"], 2, "edit.png: is a PNG picture, not a game file"),
    ("ips_as_game", lambda: Path("x.exe").write_bytes(b"PATCH" + game()),
     ["export", "x.exe", "t.ter"], 1, "x.exe: is an IPS patch, not a game file"),
    ("bps_as_game", lambda: Path("x.exe").write_bytes(b"BPS1" + game()),
     ["import", "t.ter", "x.exe", "o.exe"], 1, "x.exe: is a BPS patch, not a game file"),
    ("short_game", lambda: Path("s.exe").write_bytes(game()[:44000]),
     ["export", "s.exe", "s.ter"], 1, "s.exe: is 44000 bytes, too short for a game file"),
    ("short_old_of_apply", lambda: (make_patch_files(), Path("s.exe").write_bytes(game()[:40000])),
     ["apply", "p.ips", "s.exe", "o.exe"], 1, "s.exe: is 40000 bytes, too short"),
    ("ips_record_before_the_terrain", lambda: Path("p.ips").write_bytes(ips((100, b"\x01\x02"))),
     ["apply", "p.ips", "vandrel2.exe", "o.exe"], 1,
     "p.ips: writes at byte 100, outside the terrain (bytes 42563 to 45562"),
    ("ips_record_past_the_terrain",
     lambda: Path("p.ips").write_bytes(ips((OFFSET + 2990, bytes(20)))),
     ["apply", "p.ips", "vandrel2.exe", "o.exe"], 1, "p.ips: writes at byte 45563, outside"),
    ("ips_cut", lambda: Path("p.ips").write_bytes(ips((OFFSET, b"\x01")) + (46000).to_bytes(3, "big")),
     ["apply", "p.ips", "vandrel2.exe", "o.exe"], 1, "p.ips: writes at byte 46000, outside"),
] + [
    (f"game_named_{ext[1:]}", lambda: None, ["import", "t.ter", "vandrel2.exe", "out" + ext], 2,
     f"out{ext}: would be a game file; name it like mymap.exe")
    for ext in (".png", ".csv", ".ter", ".ips", ".BPS")
] + [
    ("applied_game_named_png", make_patch_files, ["apply", "p.ips", "vandrel2.exe", "o.png"], 2,
     "o.png: would be a game file"),
    ("shaped_game_named_csv", lambda: None, ["shape", "vandrel2.exe", "o.csv", "fill=0-9:5"], 2,
     "o.csv: would be a game file"),
    ("huge_game_of_shape", lambda: sparse("big.exe", game(), GIB),
     ["shape", "big.exe", "o.exe", "fill=0-9:5"], 1, "big.exe: is 1073741824 bytes"),
    ("picture_as_game_of_shape", lambda: Path("orig.png").write_bytes(b"\x89PNG\r\n\x1a\n" + game()),
     ["shape", "orig.png", "o.exe", "fill=0-9:5"], 1, "orig.png: is a PNG picture, not a game"),
]


class Refused(Folder):
    """Each case refused at once with one line naming the file, nothing written or changed."""

    def check(self, cases):
        for name, make, args, status, says in cases:
            with self.subTest(name):
                make()
                before = {f: os.lstat(f) for f in os.listdir(".")}
                self.refused(args, status, says)
                after = {f: os.lstat(f) for f in os.listdir(".")}
                self.assertEqual(sorted(after), sorted(before), "a file was left behind")
                for f, st in before.items():
                    self.assertEqual((after[f].st_mode, after[f].st_size, after[f].st_mtime_ns),
                                     (st.st_mode, st.st_size, st.st_mtime_ns), f)
                for f in os.listdir("."):
                    if f not in ("vandrel2.exe", "t.ter"):
                        os.remove(f)

    @posix_only
    def test_special_files(self):
        self.check(POSIX_INPUTS)

    def test_sizes_signatures_patches_and_names(self):
        self.check(INPUTS)

    @unittest.skipUnless(ON_WINDOWS, "NUL and CON are Windows's devices")
    def test_windows_devices(self):
        self.refused(["export", "NUL", "o.ter"], 1, "NUL: not a regular file")
        # Without a console of its own (wine's tests) CON does not even open: refused as well.
        err = self.refused(["export", "CON", "o.ter"], 1, "marlterrain: CON: ")
        self.assertRegex(err, "not a regular file|cannot be read")
        self.refused(["import", "t.ter", "vandrel2.exe", "NUL", "--force"], 1, "not a regular file")


class Taken(Folder):
    """What must still work: a huge game read only as far as its terrain, a large one copied
    whole, --any-game's reading and applying, and a replaced OUT keeping its mode."""

    def test_huge_game_read_only_to_its_terrain(self):
        sparse("big.exe", game(), GIB)
        self.ok("export", "big.exe", "o.ter")
        self.assertEqual(Path("o.ter").read_bytes(), block(3))
        self.assertEqual(run("diff", "big.exe", "vandrel2.exe"), (0, "", ""))

    def test_large_game_copied_whole(self):
        size = 60 * MIB + 12345
        head = game()
        sparse("large.exe", head, size)
        with open("large.exe", "r+b") as file:  # bytes at the end too, past the first pieces
            file.seek(size - 5)
            file.write(b"tail!")
        self.ok("import", "t.ter", "large.exe", "o.exe")
        self.assertEqual(os.path.getsize("o.exe"), size)
        with open("o.exe", "rb") as out, open("large.exe", "rb") as original:
            self.assertEqual(out.read(OFFSET), head[:OFFSET])
            self.assertEqual(out.read(COLUMNS), block(5))
            original.seek(OFFSET + COLUMNS)
            while True:
                piece, want = out.read(MIB), original.read(MIB)
                self.assertEqual(piece, want)
                if not piece:
                    break

    def test_any_game_reads_and_applies_anything(self):
        Path("s.exe").write_bytes(game()[:44000])
        self.ok("export", "--any-game", "s.exe", "s.ter")
        self.assertEqual(Path("s.ter").read_bytes(), game()[OFFSET:44000] + bytes(45563 - 44000))
        Path("orig.png").write_bytes(b"\x89PNG\r\n\x1a\n" + game()[8:])
        self.ok("export", "orig.png", "p.ter", "--any-game")
        Path("p.ips").write_bytes(ips((100, b"\x01\x02")))
        self.ok("apply", "--any-game", "p.ips", "vandrel2.exe", "o.exe")
        want = bytearray(game())
        want[100:102] = b"\x01\x02"
        self.assertEqual(Path("o.exe").read_bytes(), bytes(want))

    @posix_only
    def test_forced_out_keeps_its_mode(self):
        for mode in (0o600, 0o640, 0o755):
            with self.subTest(mode=oct(mode)):
                Path("o.exe").write_bytes(b"old")
                os.chmod("o.exe", mode)
                self.ok("import", "t.ter", "vandrel2.exe", "o.exe", "--force")
                self.assertEqual(stat.S_IMODE(os.stat("o.exe").st_mode), mode)
                self.assertEqual(Path("o.exe").read_bytes()[OFFSET:OFFSET + COLUMNS], block(5))

    @posix_only
    def test_forced_out_a_link_to_a_file_leaves_the_file(self):
        Path("target.exe").write_bytes(b"keep")
        os.symlink("target.exe", "o.exe")
        self.ok("import", "t.ter", "vandrel2.exe", "o.exe", "--force")
        self.assertEqual(Path("target.exe").read_bytes(), b"keep")
        self.assertFalse(os.path.islink("o.exe"))


class Outputs(Folder):
    """Standard output that cannot take the text: status 2 for diff's listing, 1 for --help
    and --version, each with a line saying why."""

    def differing(self):
        flat = bytearray(game())
        flat[OFFSET:OFFSET + COLUMNS] = bytes(COLUMNS)
        Path("flat.exe").write_bytes(bytes(flat))

    def closed_pipe(self, *args):
        read, write = os.pipe()
        os.close(read)
        try:
            return run(*args, stdout=write)
        finally:
            os.close(write)

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full")
    def test_full_device(self):
        self.differing()
        with open("/dev/full", "wb") as full:
            status, _, err = run("diff", "vandrel2.exe", "flat.exe", stdout=full)
            self.assertEqual((status, err), (2, "marlterrain: cannot write the differences: "
                                                "No space left on device\n"))
            for option in ("--help", "--version"):
                status, _, err = run(option, stdout=full)
                self.assertEqual((status, err), (1, "marlterrain: cannot write to standard "
                                                    "output: No space left on device\n"), option)

    @posix_only
    def test_reader_gone(self):
        self.differing()
        status, _, err = self.closed_pipe("diff", "vandrel2.exe", "flat.exe")
        self.assertEqual((status, err), (2, "marlterrain: cannot write the differences: Broken pipe\n"))
        for option in ("--help", "--version"):
            status, _, err = self.closed_pipe(option)
            self.assertEqual((status, err.count("\n")), (1, 1), option)
            self.assertIn("cannot write to standard output", err)


@unittest.skipIf(NAMESPACE, NAMESPACE or "")
class Namespace(Folder):
    """Mounts of a private namespace: a device node in OUT's place, a full and a read-only
    file system."""

    def inside(self, script):
        # The script starts the program as "$@": the wrapper's words (qemu-user for a cross
        # build), then the program.
        result = subprocess.run(["unshare", "-rm", "sh", "-euc", script, "sh", *WRAPPER, PROGRAM],
                                capture_output=True, timeout=120)
        return result.stdout.decode(), result.stderr.decode()

    def test_device_node_as_out(self):
        Path("node").write_bytes(b"")
        out, err = self.inside(
            'mount --bind /dev/null node; status=0; "$@" import t.ter vandrel2.exe node --force '
            '|| status=$?; echo "status $status"; stat -c %F node')
        self.assertEqual(out, "status 1\ncharacter special file\n", err)
        self.assertIn("marlterrain: node: not a regular file", err)

    def test_full_file_system(self):
        os.mkdir("full")
        out, err = self.inside(
            'mount -t tmpfs -o size=64k tmpfs full; head -c 40000 /dev/zero > full/filler; '
            'status=0; "$@" import t.ter vandrel2.exe full/o.exe || status=$?; '
            'echo "status $status"; ls full')
        self.assertEqual(out, "status 1\nfiller\n", err)
        self.assertIn("marlterrain: full/o.exe: cannot be written: No space left on device", err)

    def test_read_only_file_system(self):
        os.mkdir("ro")
        out, err = self.inside(
            'mount -t tmpfs -o ro tmpfs ro; status=0; '
            '"$@" export vandrel2.exe ro/t.csv || status=$?; echo "status $status"; ls ro')
        self.assertEqual(out, "status 1\n", err)
        self.assertIn("marlterrain: ro/t.csv: cannot be written: Permission denied", err)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
