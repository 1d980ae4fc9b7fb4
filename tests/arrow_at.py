#!/usr/bin/env python3
"""Whether a screenshot of the window shows the pointer's arrow with its tip at a picture pixel.

    arrow_at.py SHOT.ppm WIDTH,HEIGHT X Y

SHOT is the window's client area with the 320x200 picture filling WIDTH x HEIGHT at its top
left. The arrow is there when the third row of its shape shows outline, fill, outline (dark,
light, dark) in picture columns X to X + 2 of row Y + 2, at the middle of each pixel: the
window has taken the pointer's move to (X, Y). Exits 0 when it is, else 1.
"""
import sys

from e2e_check import read_ppm


def main():
    shot, box, x, y = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    box_width, box_height = (int(v) for v in box.split(","))
    width, height, pixels = read_ppm(shot)

    def level(px, py):
        sx = (2 * px + 1) * box_width // 640
        sy = (2 * py + 1) * box_height // 400
        if not (0 <= sx < width and 0 <= sy < height):
            return None
        i = (sy * width + sx) * 3
        return sum(pixels[i:i + 3]) / 3

    levels = [level(x + column, y + 2) for column in range(3)]
    if None in levels:
        return 1
    dark, light, dark_again = levels
    return 0 if dark < 80 and light > 170 and dark_again < 80 else 1


if __name__ == "__main__":
    sys.exit(main())
