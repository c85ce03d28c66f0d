#!/usr/bin/env python3
"""Writes the Kestle program's icon file: nine pictures, 48, 32 and 16 pixels square, each at 4, 8 and 24
bits per pixel, of a tree (a root node over three children, one of them with a child of its own) in white
on a rounded square of the family's colour, as the desktop icons draw it.

Usage: make_icon.py OUTPUT.ico

Each picture is a device-independent bitmap as icon files hold them: a BITMAPINFOHEADER of twice the
height, the colour table (4 and 8 bits), the colour bits bottom row first, then the 1-bit transparency
mask. Only the standard library is used, and the output is the same on every run.
"""

import functools
import math
import struct
import sys

FAMILY = (0xA8, 0x43, 0x1F)
WHITE = (0xFF, 0xFF, 0xFF)

# The drawing on a 64 by 64 grid.
SQUARE = (2.0, 2.0, 62.0, 62.0, 12.0)  # left, top, right, bottom, corner radius
NODES = [(32.0, 16.0), (16.0, 42.0), (32.0, 42.0), (48.0, 42.0)]
NODE_RADIUS = 6.5
STROKE = 3.0
# The links, as line segments.
LINKS = [((32, 18), (32, 28)), ((32, 28), (16, 28)), ((16, 28), (16, 38)), ((32, 28), (48, 28)),
         ((48, 28), (48, 38)), ((32, 28), (32, 38)), ((16, 44), (16, 50))]

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 24)
SAMPLES = 4  # per pixel, each way


def inside_square(x, y):
    left, top, right, bottom, r = SQUARE
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def white_at(x, y):
    if any((x - nx) ** 2 + (y - ny) ** 2 <= NODE_RADIUS ** 2 for nx, ny in NODES):
        return True
    return any(segment_distance(x, y, a, b) <= STROKE / 2 for a, b in LINKS)


@functools.lru_cache(maxsize=None)
def render(size):
    """Rows top first of (red, green, blue, coverage 0..1)."""
    scale = 64.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            covered = 0
            white = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    if inside_square(x, y):
                        covered += 1
                        white += white_at(x, y)
            n = SAMPLES * SAMPLES
            share = white / covered if covered else 0.0
            colour = tuple(round(f + (w - f) * share) for f, w in zip(FAMILY, WHITE))
            row.append((*colour, covered / n))
        rows.append(row)
    return rows


# The 16 colours of the standard palette.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def palette_256():
    """The family colour blended towards white in 64 steps, then a 6x6x6 cube, then grey, padded."""
    colours = [tuple(round(f + (w - f) * i / 63) for f, w in zip(FAMILY, WHITE)) for i in range(64)]
    colours += [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    while len(colours) < 256:
        colours.append((0, 0, 0))
    return colours[:256]


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4


def image(size, depth):
    rows = render(size)
    opaque = [[pixel[3] >= 0.5 for pixel in row] for row in rows]
    palette = VGA if depth == 4 else palette_256() if depth == 8 else []
    # In 16 colours the family colour is drawn as the standard dark red, the nearest of its own hue.
    matching = [FAMILY if c == (128, 0, 0) else c for c in palette] if depth == 4 else palette
    index = {p[:3]: nearest(matching, p[:3]) for row in rows for p in row} if palette else {}
    colour_bits = bytearray()
    for y in reversed(range(size)):
        line = bytearray()
        if depth == 24:
            for r, g, b, _ in rows[y]:
                line += bytes((b, g, r))
        else:
            indices = [index[p[:3]] if opaque[y][x] else 0 for x, p in enumerate(rows[y])]
            if depth == 8:
                line += bytes(indices)
            else:
                for x in range(0, size, 2):
                    line.append(indices[x] << 4 | (indices[x + 1] if x + 1 < size else 0))
        if depth == 24:
            # Transparent pixels are black, as the mask expects.
            line = bytearray(b if opaque[y][x // 3] else 0 for x, b in enumerate(line))
        line += bytes(row_bytes(size * depth) - len(line))
        colour_bits += line
    mask = bytearray()
    for y in reversed(range(size)):
        line = bytearray(row_bytes(size))
        for x in range(size):
            if not opaque[y][x]:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, depth, 0, len(colour_bits) + len(mask), 0, 0,
                         len(palette), 0)
    return header + table + bytes(colour_bits) + bytes(mask), len(palette)


def icon_file():
    pictures = [(size, depth, *image(size, depth)) for size in SIZES for depth in DEPTHS]
    out = bytearray(struct.pack("<HHH", 0, 1, len(pictures)))
    offset = 6 + 16 * len(pictures)
    for size, depth, data, colours in pictures:
        out += struct.pack("<BBBBHHII", size, size, colours if colours < 256 else 0, 0, 1, depth, len(data),
                           offset)
        offset += len(data)
    for _, _, data, _ in pictures:
        out += data
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    with open(sys.argv[1], "wb") as f:
        f.write(icon_file())


if __name__ == "__main__":
    main()
