#!/usr/bin/env python3
"""Compares a screenshot of the window with a page the headless host rendered.

    page_check.py SHOT.ppm PAGE SCALE POINTER_X POINTER_Y

SHOT is the window's client area, PAGE one colour index per picture pixel (320x200). Every
screen pixel of each picture pixel's SCALE x SCALE square must show the page's colour, except
under the pointer's arrow (11x16 pixels from its hot spot), which the window draws itself.
Exits 0 when they match, else 1 and the first differences on standard error.
"""
import sys

from e2e_check import read_ppm

EGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
ARROW_WIDTH, ARROW_HEIGHT = 11, 16


def differences(shot, page, scale, pointer):
    width, height, pixels = read_ppm(shot)
    with open(page, "rb") as f:
        indices = f.read()
    if len(indices) != 320 * 200:
        return [f"page of {len(indices)} pixels"]
    if width != 320 * scale or height != 200 * scale:
        return [f"window {width}x{height} at scale {scale}"]
    px, py = pointer
    errors = []
    for y in range(200):
        for x in range(320):
            if px <= x < px + ARROW_WIDTH and py <= y < py + ARROW_HEIGHT:
                continue
            c = EGA[indices[y * 320 + x]]
            want = bytes((c >> 16, (c >> 8) & 255, c & 255))
            for sy in range(y * scale, (y + 1) * scale):
                row = sy * width * 3
                got = pixels[row + x * scale * 3:row + (x + 1) * scale * 3]
                if got != want * scale:
                    errors.append(f"({x},{y}) shows {got[:3].hex()} not {want.hex()}")
                    break
    return errors


def main():
    shot, page, scale, px, py = sys.argv[1:6]
    errors = differences(shot, page, int(scale), (int(px), int(py)))
    for error in errors[:10]:
        print(error, file=sys.stderr)
    if len(errors) > 10:
        print(f"... {len(errors)} in all", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
