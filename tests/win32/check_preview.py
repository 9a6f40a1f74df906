#!/usr/bin/env python3
"""Finds the virtual camera's test pattern in screenshots of the qncap
preview window and checks its orientation.

usage: check_preview.py mirrored|upright WIDTHxHEIGHT SHOT.ppm...

WIDTHxHEIGHT is the size the picture is drawn at: the seven coloured bars
span seven eighths of the width and two thirds of the height.

The pattern: colour bars white, yellow, cyan, green, magenta, red, blue,
black from the left over the top two thirds, a grey ramp dark on the left
below them, and an orange box that moves along the bars. As delivered
for planar input, every row is mirrored; --upright turns it back.
"""
import sys

UPRIGHT_BARS = "WYCGMRB"
LONG_RUN = 30  # pixels: a bar is 80 wide at 640, the box's ring 24
COLOURS = {(1, 1, 1): "W", (1, 1, 0): "Y", (0, 1, 1): "C", (0, 1, 0): "G",
           (1, 0, 1): "M", (1, 0, 0): "R", (0, 0, 1): "B", (0, 0, 0): "K"}


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def label(r, g, b):
    bits = []
    for v in (r, g, b):
        if v >= 190:
            bits.append(1)
        elif v <= 70:
            bits.append(0)
        else:
            return "?"
    return COLOURS[tuple(bits)]


def runs(pixels, width, y):
    """(label, first x, length) of each run of one colour along row y."""
    out, row = [], pixels[y * width * 3:(y + 1) * width * 3]
    for x in range(width):
        c = label(row[3 * x], row[3 * x + 1], row[3 * x + 2])
        if out and out[-1][0] == c:
            out[-1][2] += 1
        else:
            out.append([c, x, 1])
    return [r for r in out if r[2] >= LONG_RUN]


def bars_in(row_runs, order):
    """The x range of the seven coloured bars in this order, or None."""
    text = "".join(r[0] for r in row_runs)
    at = text.find(order)
    if at < 0:
        return None
    return row_runs[at][1], row_runs[at + 6][1] + row_runs[at + 6][2]


def check(path, mirrored, drawn_width, drawn_height):
    width, height, pixels = read_ppm(path)
    order = UPRIGHT_BARS[::-1] if mirrored else UPRIGHT_BARS
    other = UPRIGHT_BARS if mirrored else UPRIGHT_BARS[::-1]
    rows, wrong = [], 0
    for y in range(height):
        row_runs = runs(pixels, width, y)
        found = bars_in(row_runs, order)
        if found:
            rows.append((y, found))
        wrong += bars_in(row_runs, other) is not None
    # The box and the frame number break some rows; most of the 320 show all seven.
    if len(rows) < drawn_height // 6:
        raise SystemExit(f"{path}: {len(rows)} rows show the bars in the order {order}")
    if wrong:
        raise SystemExit(f"{path}: {wrong} rows show the bars in the wrong order {other}")
    top, bottom = rows[0][0], rows[-1][0]
    left = min(r[1][0] for r in rows)
    right = max(r[1][1] for r in rows)
    if abs((right - left) - drawn_width * 7 / 8) > 4:
        raise SystemExit(f"{path}: the bars span {right - left} pixels, not 7/8 of {drawn_width}")
    if abs((bottom - top + 1) - drawn_height * 2 / 3) > 4:
        raise SystemExit(f"{path}: the bars are {bottom - top + 1} rows high, not 2/3 of {drawn_height}")

    # The ramp: below the bars (not above: the picture is not upside down),
    # grey, dark on the left when upright.
    def ramp_at(y):
        """The row's pixels across the bars when they are a grey ramp, else None."""
        row = pixels[y * width * 3:(y + 1) * width * 3]
        greys = [row[3 * x:3 * x + 3] for x in range(left, right)]
        if any(max(p) - min(p) > 40 for p in greys):
            return None
        levels = [p[1] for p in greys]
        return levels if max(levels) - min(levels) > 150 else None

    ramp = ramp_at(min(height - 1, bottom + 40))
    if ramp is None:
        raise SystemExit(f"{path}: no grey ramp below the bars (rows {top} to {bottom})")
    quarter = len(ramp) // 4
    dark_left = sum(ramp[:quarter]) < sum(ramp[-quarter:])
    if dark_left == mirrored:
        raise SystemExit(f"{path}: the ramp is dark on the {'left' if mirrored else 'right'}")
    if ramp_at(max(0, top - 40)) is not None:
        raise SystemExit(f"{path}: a grey ramp above the bars: the picture is upside down")

    # The orange box, somewhere on the bars.
    xs = []
    for y in range(top, bottom + 1):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(left, right):
            r, g, b = row[3 * x:3 * x + 3]
            if r >= 200 and 90 <= g <= 170 and b <= 80:
                xs.append(x)
    if len(xs) < drawn_width * drawn_height / 300:
        raise SystemExit(f"{path}: no orange box on the bars ({len(xs)} orange pixels)")
    return sum(xs) / len(xs)


def main():
    size = sys.argv[2].split("x") if len(sys.argv) >= 4 else []
    if sys.argv[1:2] not in (["mirrored"], ["upright"]) or len(size) != 2 or not all(n.isdigit() for n in size):
        raise SystemExit(__doc__)
    boxes = [check(path, sys.argv[1] == "mirrored", int(size[0]), int(size[1])) for path in sys.argv[3:]]
    if len(boxes) > 1 and max(boxes) - min(boxes) < 2:
        raise SystemExit(f"the box did not move between the screenshots (centres at x {boxes})")
    print(f"{sys.argv[1]}: bars, ramp and box found; box centres at x {', '.join(f'{b:.0f}' for b in boxes)}")


main()
