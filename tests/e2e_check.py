#!/usr/bin/env python3
"""Checks for the end-to-end test.

  e2e_check.py SHOT.ppm X,Y,SCALE view ORIGINAL   the picture at ViewLeft 0 after the drag
  e2e_check.py SHOT.ppm X,Y,W,H[,B] view ORIGINAL the same in the 4:3 look, its rectangle
                                                  at X,Y sized WxH (with B, black all round it)
  e2e_check.py FILE - saved ORIGINAL              the saved copy holds the painted heights
  e2e_check.py SHOT.ppm X,Y,W,H text -            prints the 80-column text screen shown
"""
import os
import re
import sys

BLOCK = 42563
PAINTED = range(150, 161)
PAINTED_HEIGHT = 199 - 40


def expected_heights(original):
    with open(original, "rb") as f:
        data = f.read()
    heights = list(data[BLOCK:BLOCK + 3000])
    for c in PAINTED:
        heights[c] = PAINTED_HEIGHT
    return data, heights


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    assert fields[0] == b"P6", fields[0]
    width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    assert maxval == 255
    return width, height, data[pos:]


def check_view(shot, geometry, original):
    values = [int(v) for v in geometry.split(",")]
    width, height, pixels = read_ppm(shot)
    errors = []
    if len(values) == 3:  # square pixels: exact colours at the middle of each pixel
        left, top, scale = values
        box = (left, top, 320 * scale, 200 * scale)
        exact = True
    else:  # the 4:3 look: the middle of each pixel, its colour within the linear blend
        box = tuple(values[:4])
        exact = False
    bars = len(values) == 5
    left, top, w, h = box

    def screen(sx, sy):
        i = (sy * width + sx) * 3
        return tuple(pixels[i:i + 3])

    def raw(x, y):
        return screen(left + (2 * x + 1) * w // 640, top + (2 * y + 1) * h // 400)

    def colour(x, y):
        c = raw(x, y)
        if exact:
            return c
        return tuple(255 if v >= 200 else 85 if 60 <= v <= 110 else 0 if v < 30 else v for v in c)

    if bars:  # letterboxed: nothing of the picture outside its rectangle
        for sx in range(max(left, 0), min(left + w, width), 7):
            for sy in (top - 1, top + h):
                if 0 <= sy < height and screen(sx, sy) != (0, 0, 0):
                    errors.append(f"screen ({sx},{sy}) outside the picture not black")
        for sy in range(max(top, 0), min(top + h, height), 7):
            for sx in (left - 1, left + w):
                if 0 <= sx < width and screen(sx, sy) != (0, 0, 0):
                    errors.append(f"screen ({sx},{sy}) outside the picture not black")

    white = (255, 255, 255)
    _, heights = expected_heights(original)
    for x in range(320):
        y = 199 - heights[x]
        if 0 <= y <= 180 and colour(x, y) != white:
            errors.append(f"column {x}: no ground at row {y}: {colour(x, y)}")
    for x in PAINTED:
        if colour(x, 40) != white:
            errors.append(f"painted column {x} not at row 40")
    if colour(100, 60) == white and heights[100] != 139:
        errors.append("column 100 still shows the unsaved edit")
    for x in range(320):
        if colour(x, 181) == (0, 0, 0):
            errors.append(f"separator missing at {x}")
    # ViewLeft 0: the first overview segment is light magenta.
    if colour(169, 184) != (255, 85, 255):
        errors.append(f"overview does not show ViewLeft 0: {colour(169, 184)}")
    return errors


def check_saved(path, original):
    data, heights = expected_heights(original)
    try:
        with open(path, "rb") as f:
            saved = f.read()
    except OSError as e:
        return [str(e)]
    want = data[:BLOCK] + bytes(heights) + data[BLOCK + 3000:]
    if saved != want:
        return [f"{path}: {len(saved)} bytes, not the game with the painted block"]
    return []


def glyphs():
    """The program's 8x8 cells from its font source: bit patterns to characters."""
    source = os.path.join(os.path.dirname(__file__), "..", "platform", "font.cpp")
    with open(source) as f:
        shapes = re.findall(r'"([.#]{5}(?: [.#]{5}){7})"', f.read())
    table = {}
    for i, shape in enumerate(shapes):
        rows = tuple(shape.split(" "))
        table.setdefault(rows, chr(32 + i))
    return table


def read_text_screen(shot, geometry):
    """The characters of the 640x200 text screen in the window, one line a row."""
    left, top, w, h = (int(v) for v in geometry.split(","))
    width, _, pixels = read_ppm(shot)
    scale = min(w // 320, h // 200)
    ox = left + (w - 320 * scale) // 2
    oy = top + (h - 200 * scale) // 2

    def lit(tx, ty):
        sx = ox + (2 * tx * scale + scale) // 4
        sy = oy + ty * scale + scale // 2
        i = (sy * width + sx) * 3
        return sum(pixels[i:i + 3]) > 384

    table = glyphs()
    lines = []
    for row in range(25):
        line = ""
        for column in range(80):
            cell = tuple("".join("#" if lit(column * 8 + 1 + c, row * 8 + r) else "."
                                 for c in range(5)) for r in range(8))
            line += table.get(cell, "?")
        lines.append(line.rstrip())
    return lines


def main():
    path, geometry, kind, original = sys.argv[1:5]
    if kind == "text":
        lines = read_text_screen(path, geometry)
        print("\n".join(lines))
        return 0 if any(lines) else 1
    errors = check_view(path, geometry, original) if kind == "view" else check_saved(path, original)
    for e in errors[:20]:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
