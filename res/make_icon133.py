#!/usr/bin/env python3
"""Draws the program's icon: an instrument screen with a grid and a resonance
trace. Everything is written beside this script:

- app-icon.svg and app-icon-16.png ... app-icon-256.png: the application
  icon (window, task bar, menus, file manager), all drawn from one scene
  (scene()), with edges and lines snapped to whole pixels at each size;
- icon133-32.png and icon133-16.png: icon 133 of the About box, the same
  picture hand-pixelled in 16 colours (draw_icon133()).

Standard library only. Run it again after changing the picture:
    python3 res/make_icon133.py
With --check it writes nothing and fails when a file differs from what it
would write (the package script runs that).
"""

import math
import os
import struct
import sys
import zlib

# The application icon's sizes in pixels; the SVG is drawn at the largest.
APP_ICON_SIZES = (16, 32, 48, 64, 128, 256)
DESIGN_SIZE = 256

# Colours shared by both forms of the picture.
OUTLINE = (0, 0, 0)
BEZEL_SHADOW = (64, 64, 64)
BEZEL = (192, 192, 192)
BEZEL_HIGHLIGHT = (255, 255, 255)
SCREEN = (0, 0, 48)
GRID = (0, 64, 64)
GRID_CENTRE = (0, 128, 128)
TRACE_EDGE = (128, 128, 0)
TRACE = (255, 255, 0)

# 16-colour palette of icon 133 (index: RGB). Index 0 is transparent.
PALETTE = [
    (0, 0, 0),          # 0 transparent
    BEZEL_SHADOW,       # 1
    BEZEL,              # 2
    BEZEL_HIGHLIGHT,    # 3
    SCREEN,             # 4
    GRID,               # 5
    GRID_CENTRE,        # 6
    TRACE_EDGE,         # 7
    TRACE,              # 8
    OUTLINE,            # 9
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


# ---------------------------------------------------------------- the scene
# A scene is a list of shapes painted in order, in pixels of a size x size
# picture:
#   ("rect", x0, y0, x1, y1, radius, colour)         a filled rounded rectangle
#   ("polyline", points, width, colour, clip)         a stroke with round ends,
#                                                      clip a (x0, y0, x1, y1) rect


def scene(size):
    """The application icon at size pixels. Lengths are given on a 256-unit
    design grid and rounded to whole pixels, so that edges stay sharp at the
    small sizes; the grid thins out below 32 pixels as icon 133's does."""
    unit = size / DESIGN_SIZE

    def px(units, least=0):
        return max(least, math.floor(units * unit + 0.5))

    margin = px(4)
    outline = px(6, 1)
    bevel = px(8, 1)
    radius = px(20)
    inset = px(24, 2)
    shapes = []
    lo, hi = margin, size - margin
    shapes.append(("rect", lo, lo, hi, hi, radius, OUTLINE))
    lo, hi = lo + outline, hi - outline
    inner_radius = max(0, radius - outline)
    shapes.append(("rect", lo, lo, hi, hi, inner_radius, BEZEL_SHADOW))
    shapes.append(("rect", lo, lo, hi - bevel, hi - bevel, inner_radius, BEZEL_HIGHLIGHT))
    shapes.append(("rect", lo + bevel, lo + bevel, hi - bevel, hi - bevel, max(0, inner_radius - bevel), BEZEL))

    left, top = margin + inset, margin + inset
    right, bottom = size - margin - inset, size - margin - inset
    shapes.append(("rect", left, top, right, bottom, px(6), SCREEN))

    divisions = 5 if size >= 32 else 2
    line = px(3, 1)
    colour = GRID if divisions > 2 else GRID_CENTRE
    for i in range(1, divisions):
        # A line of whole pixels, centred on its division as near as it can be.
        x = math.floor(left + i * (right - left) / divisions - line / 2 + 0.5)
        y = math.floor(top + i * (bottom - top) / divisions - line / 2 + 0.5)
        shapes.append(("rect", x, top, x + line, bottom, 0, colour))
        shapes.append(("rect", left, y, right, y + line, 0, colour))

    # The curve, kept off the screen's edges by half its glow.
    glow = max(2.0, 16 * unit)
    core = max(1.0, 6 * unit)
    pad = glow / 2
    points = []
    steps = 96
    for i in range(steps + 1):
        t = i / steps
        x = left - pad + t * (right - left + 2 * pad)
        y = bottom - pad - trace(t) * (bottom - top - 2 * pad)
        points.append((round(x, 3), round(y, 3)))
    clip = (left, top, right, bottom)
    shapes.append(("polyline", points, glow, TRACE_EDGE, clip))
    shapes.append(("polyline", points, core, TRACE, clip))
    return shapes


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def number(value):
    text = ("%.3f" % value).rstrip("0").rstrip(".")
    return text if text != "-0" else "0"


def svg(shapes, size):
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">',
        "  <title>QelCorvane</title>",
    ]
    clips = {}
    for shape in shapes:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, radius, colour = shape
            corner = f' rx="{number(radius)}"' if radius else ""
            out.append(f'  <rect x="{number(x0)}" y="{number(y0)}" width="{number(x1 - x0)}" '
                       f'height="{number(y1 - y0)}"{corner} fill="{hex_colour(colour)}"/>')
        else:
            _, points, width, colour, clip = shape
            if clip not in clips:
                clips[clip] = f"screen{len(clips)}"
                x0, y0, x1, y1 = clip
                out.append(f'  <clipPath id="{clips[clip]}"><rect x="{number(x0)}" y="{number(y0)}" '
                           f'width="{number(x1 - x0)}" height="{number(y1 - y0)}"/></clipPath>')
            path = "M" + " L".join(f"{number(x)},{number(y)}" for x, y in points)
            out.append(f'  <path d="{path}" fill="none" stroke="{hex_colour(colour)}" '
                       f'stroke-width="{number(width)}" stroke-linecap="round" stroke-linejoin="round" '
                       f'clip-path="url(#{clips[clip]})"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def inside_rect(x, y, x0, y0, x1, y1, radius):
    if x < x0 or x >= x1 or y < y0 or y >= y1:
        return False
    if radius <= 0:
        return True
    # Only the corners are round: the distance to the inner rectangle.
    dx = max(x0 + radius - x, 0.0, x - (x1 - radius))
    dy = max(y0 + radius - y, 0.0, y - (y1 - radius))
    return dx * dx + dy * dy <= radius * radius


class Stroke:
    """A polyline whose x only grows, with a quick lookup of the segments near
    an x, so that a distance costs a few segments instead of all of them."""

    def __init__(self, points, width, clip):
        self.segments = list(zip(points, points[1:]))
        self.half = width / 2
        self.clip = clip
        self.x0 = points[0][0]
        self.step = (points[-1][0] - points[0][0]) / len(self.segments)

    def covers(self, x, y):
        cx0, cy0, cx1, cy1 = self.clip
        if x < cx0 or x >= cx1 or y < cy0 or y >= cy1:
            return False
        first = max(0, int((x - self.half - self.x0) / self.step) - 1)
        last = min(len(self.segments), int((x + self.half - self.x0) / self.step) + 2)
        limit = self.half * self.half
        for (ax, ay), (bx, by) in self.segments[first:last]:
            vx, vy = bx - ax, by - ay
            t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)
            t = min(1.0, max(0.0, t))
            dx, dy = x - (ax + t * vx), y - (ay + t * vy)
            if dx * dx + dy * dy <= limit:
                return True
        return False


def render(shapes, size):
    """The scene as RGBA rows, each pixel the mean of a grid of samples."""
    tests = []
    for shape in shapes:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, radius, colour = shape
            tests.append((lambda x, y, r=(x0, y0, x1, y1, radius): inside_rect(x, y, *r), colour))
        else:
            _, points, width, colour, clip = shape
            tests.append((Stroke(points, width, clip).covers, colour))
    tests.reverse()  # the topmost shape first
    grid = 8 if size <= 32 else 4 if size <= 64 else 3
    offsets = [(i + 0.5) / grid for i in range(grid)]
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = hits = 0
            for oy in offsets:
                sy = y + oy
                for ox in offsets:
                    sx = x + ox
                    for covers, colour in tests:
                        if covers(sx, sy):
                            r += colour[0]
                            g += colour[1]
                            b += colour[2]
                            hits += 1
                            break
            if hits:
                row += bytes((round(r / hits), round(g / hits), round(b / hits),
                              round(255 * hits / (grid * grid))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


# ----------------------------------------------------------------- icon 133


def draw_icon133(size):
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


# ---------------------------------------------------------------------- PNG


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


def png_rgba(rows):
    size = len(rows)
    data = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        # Filter "up": rows that repeat the one above (most of the bezel and
        # the screen) shrink to zeros.
        data.append(2)
        data += bytes((a - b) & 0xFF for a, b in zip(row, previous))
        previous = row
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(data), 9))
            + chunk(b"IEND", b""))


def pictures():
    """Every file this script writes: name and contents."""
    files = {}
    for size in APP_ICON_SIZES:
        files[f"app-icon-{size}.png"] = png_rgba(render(scene(size), size))
    files["app-icon.svg"] = svg(scene(DESIGN_SIZE), DESIGN_SIZE).encode("ascii")
    for size in (32, 16):
        files[f"icon133-{size}.png"] = png_4bit(draw_icon133(size))
    return files


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] and not check:
        sys.exit("usage: make_icon133.py [--check]")
    here = os.path.dirname(os.path.abspath(__file__))
    stale = []
    for name, contents in pictures().items():
        path = os.path.join(here, name)
        if check:
            try:
                with open(path, "rb") as existing:
                    same = existing.read() == contents
            except OSError:
                same = False
            if not same:
                stale.append(name)
        else:
            with open(path, "wb") as out:
                out.write(contents)
    if stale:
        sys.exit("make_icon133.py: not as drawn (run python3 res/make_icon133.py): " + ", ".join(stale))


if __name__ == "__main__":
    main()
