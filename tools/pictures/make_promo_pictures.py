#!/usr/bin/env python3
"""Draws the built-in promotional placeholders assets/<preset>/image_promo.png.

Each picture is a soft diagonal gradient in the preset's colours with a plate (two rings and a
dish) on the right and three rounded bars on the left standing in for a caption. Only the
standard library is used; run from the repository root: python3 tools/pictures/make_promo_pictures.py
"""
import math
import os
import struct
import zlib

W, H = 800, 400

PRESETS = {
    # background from, background to, plate, dish, bars
    "basic": ((0xF4, 0xF6, 0xFA), (0xDD, 0xE4, 0xF0), (0xFF, 0xFF, 0xFF), (0x6C, 0x8E, 0xD9), (0xB8, 0xC4, 0xDA)),
    "classic": ((0x2A, 0x24, 0x1F), (0x12, 0x10, 0x0E), (0x3A, 0x33, 0x2C), (0xC8, 0xA0, 0x5A), (0x5E, 0x52, 0x44)),
    "modern": ((0xFF, 0xE3, 0xD3), (0xFF, 0xB3, 0x9A), (0xFF, 0xFA, 0xF6), (0xF0, 0x5A, 0x3C), (0xFF, 0xFF, 0xFF)),
}


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, linear across one pixel."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_bar(x, y, left, top, width, height):
    r = height / 2
    cx = min(max(x, left + r), left + width - r)
    return math.hypot(x - cx, y - (top + r)) - r


def draw(colors):
    start, end, plate, dish, bars = colors
    cx, cy = 590, 200
    rows = []
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            c = mix(start, end, (x / W + y / H) / 2)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            c = mix(c, mix(c, (0, 0, 0), 0.18), coverage(d - 150) * coverage(142 - d + 12))  # shadow ring
            c = mix(c, plate, coverage(d - 140))
            c = mix(c, mix(plate, end, 0.25), coverage(d - 104) * coverage(98 - d))  # inner rim
            c = mix(c, dish, coverage(d - 78))
            for i, (top, width) in enumerate(((120, 260), (170, 200), (240, 140))):
                c = mix(c, bars if i < 2 else dish, coverage(rounded_bar(x + 0.5, y + 0.5, 70, top, width, 28)))
            row += bytes(c)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    for preset, colors in PRESETS.items():
        folder = os.path.join("assets", preset)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "image_promo.png"), "wb") as out:
            out.write(png(draw(colors)))
