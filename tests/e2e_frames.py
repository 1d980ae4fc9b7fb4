#!/usr/bin/env python3
"""Compares the 320x200 picture in two screenshots of the end-to-end tests.

  e2e_frames.py A.ppm B.ppm X,Y,SCALE same|differ [TOP,BOTTOM]

Looks at the middle of every picture pixel in rows TOP to BOTTOM (all rows when left out).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_check import read_ppm  # noqa: E402


def picture(path, left, top, scale, rows):
    """Each row as its red, green and blue bytes at the middle of each picture pixel."""
    width, _, pixels = read_ppm(path)
    step = scale * 3
    out = []
    for y in rows:
        start = ((top + y * scale + scale // 2) * width + left + scale // 2) * 3
        end = start + 320 * step
        out.append(tuple(pixels[start + c:end:step] for c in range(3)))
    return out


def differing_pixels(row_a, row_b):
    if row_a == row_b:
        return 0
    return sum(1 for x in range(320) if any(a[x] != b[x] for a, b in zip(row_a, row_b)))


def main():
    a, b, geometry, want = sys.argv[1:5]
    first, last = (int(v) for v in sys.argv[5].split(",")) if len(sys.argv) > 5 else (0, 199)
    left, top, scale = (int(v) for v in geometry.split(","))
    rows = range(first, last + 1)
    pa = picture(a, left, top, scale, rows)
    pb = picture(b, left, top, scale, rows)
    differing = sum(differing_pixels(p, q) for p, q in zip(pa, pb))
    if (differing == 0) != (want == "same"):
        print(f"{a} and {b}: {differing} pixels differ in rows {first}-{last}, want {want}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
