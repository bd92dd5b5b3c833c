#!/usr/bin/env python3
"""Draws the application icon (a white Z on a rounded teal tile) at 16, 32 and 48 pixels.

Writes zorvalith-16.png, zorvalith-32.png, zorvalith-48.png and zorvalith.ico (the three PNGs
in one icon file) next to this script. Standard library only; run it again after a change.
"""

import os
import struct
import zlib

SIZES = (16, 32, 48)
SUPERSAMPLE = 8
TOP = (38, 132, 160)
BOTTOM = (18, 66, 104)
LETTER = (248, 246, 236)
ACCENT = (242, 170, 48)

# The Z as three polygons in unit coordinates (x right, y down).
Z_SHAPES = (
    ((0.24, 0.20), (0.76, 0.20), (0.76, 0.35), (0.24, 0.35)),
    ((0.58, 0.35), (0.76, 0.35), (0.42, 0.65), (0.24, 0.65)),
    ((0.24, 0.65), (0.76, 0.65), (0.76, 0.80), (0.24, 0.80)),
)
# A small accent square in the tile's lower right corner.
ACCENT_SHAPE = ((0.80, 0.80), (0.90, 0.80), (0.90, 0.90), (0.80, 0.90))


def in_polygon(x, y, points):
    inside = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            cross = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < cross:
                inside = not inside
    return inside


def in_tile(x, y):
    margin, radius = 0.04, 0.20
    lo, hi = margin, 1.0 - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def sample(x, y):
    """The colour (r, g, b, a) at one unit point."""
    if not in_tile(x, y):
        return (0, 0, 0, 0)
    if any(in_polygon(x, y, shape) for shape in Z_SHAPES):
        return LETTER + (255,)
    if in_polygon(x, y, ACCENT_SHAPE):
        return ACCENT + (255,)
    t = y
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)) + (255,)


def render(size):
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3]
            if alpha == 0:
                row += bytes(4)
            else:
                row += bytes((round(acc[0] / alpha), round(acc[1] / alpha), round(acc[2] / alpha),
                              round(alpha / (n * n))))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def ico(images):
    """An icon file holding PNG images: header, one directory entry each, then the data."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return out + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = []
    for size in SIZES:
        image = png(size, render(size))
        images.append((size, image))
        with open(os.path.join(here, f"zorvalith-{size}.png"), "wb") as f:
            f.write(image)
    with open(os.path.join(here, "zorvalith.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
