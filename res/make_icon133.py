#!/usr/bin/env python3
"""Draws icon 133 (an instrument screen with a grid and a resonance trace)
as two 16-colour PNG files, 32x32 and 16x16, beside this script.

Standard library only. Run it again after changing the picture:
    python3 res/make_icon133.py
"""

import math
import os
import struct
import zlib

# 16-colour palette (index: RGB). Index 0 is transparent.
PALETTE = [
    (0, 0, 0),          # 0 transparent
    (64, 64, 64),       # 1 bezel shadow
    (192, 192, 192),    # 2 bezel
    (255, 255, 255),    # 3 bezel highlight
    (0, 0, 48),         # 4 screen
    (0, 64, 64),        # 5 grid
    (0, 128, 128),      # 6 grid centre lines
    (128, 128, 0),      # 7 trace edge
    (255, 255, 0),      # 8 trace
    (0, 0, 0),          # 9 outline
    (128, 0, 0),        # 10 unused
    (0, 128, 0),        # 11 unused
    (0, 0, 128),        # 12 unused
    (128, 0, 128),      # 13 unused
    (255, 0, 0),        # 14 unused
    (0, 255, 0),        # 15 unused
]


def trace(x):
    """The curve on the screen: a resonance peak over a sloping base, x and the
    result both in 0..1 (1 at the top)."""
    peak = 1.0 / (1.0 + ((x - 0.55) / 0.09) ** 2)
    return 0.12 + 0.08 * x + 0.72 * peak


def draw(size):
    px = [[0] * size for _ in range(size)]
    last = size - 1
    # Bezel: outline, raised edge, grey body.
    for y in range(size):
        for x in range(size):
            if x in (0, last) or y in (0, last):
                px[y][x] = 9
            elif x == 1 or y == 1:
                px[y][x] = 3
            elif x == last - 1 or y == last - 1:
                px[y][x] = 1
            else:
                px[y][x] = 2
    # Screen area inside the bezel.
    inset = 3 if size >= 32 else 2
    left, top = inset, inset
    right, bottom = last - inset, last - inset
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            px[y][x] = 4
    width = right - left
    height = bottom - top
    divisions = 5 if size >= 32 else 2
    for i in range(1, divisions):
        gx = left + round(i * width / divisions)
        gy = top + round(i * height / divisions)
        colour = 6 if size < 32 else 5
        for y in range(top, bottom + 1):
            if size >= 32 and y % 2:
                continue
            px[y][gx] = colour
        for x in range(left, right + 1):
            if size >= 32 and x % 2:
                continue
            px[gy][x] = colour
    # The trace: every screen pixel near the curve, brighter the closer it is.
    samples = [(left + t / 400 * width, bottom - trace(t / 400) * height) for t in range(401)]
    core_radius = 0.75 if size >= 32 else 0.6
    edge_radius = 1.25 if size >= 32 else 0.9
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            distance = min(math.hypot(x - sx, y - sy) for sx, sy in samples)
            if distance <= core_radius:
                px[y][x] = 8
            elif distance <= edge_radius:
                px[y][x] = 7
    return px


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_4bit(px):
    size = len(px)
    rows = bytearray()
    for row in px:
        rows.append(0)  # filter: none
        for i in range(0, size, 2):
            rows.append((row[i] << 4) | row[i + 1])
    palette = b"".join(bytes(rgb) for rgb in PALETTE)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0))
            + chunk(b"PLTE", palette)
            + chunk(b"tRNS", b"\x00")
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in (32, 16):
        with open(os.path.join(here, f"icon133-{size}.png"), "wb") as out:
            out.write(png_4bit(draw(size)))


if __name__ == "__main__":
    main()
