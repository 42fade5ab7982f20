#!/usr/bin/env python3
"""Draws the panel's default start and close pictures, the demo desktops, the
Windows program's icon and install-dialog background, and the same icon as
PNG pictures at the sizes of the desktop's icon themes.

Plain Python, no imaging library: shapes are drawn into RGB rows and written
as PNG with zlib. Run from the repository root; writes into assets/.
"""
import math
import struct
import zlib


def png(path, width, height, pixel, alpha=False):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        colour_type = 6 if alpha else 2
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def gray(v):
    v = max(0, min(255, int(v)))
    return (v, v, v)


def in_k(x, y, cx, cy, s):
    """A bold K of height 2s centred on (cx, cy)."""
    u, v = (x - cx) / s, (y - cy) / s
    if not (-1 <= v <= 1):
        return False
    if -0.7 <= u <= -0.35:
        return True
    d = abs(v) * 0.8 - 0.3 - u * 0.85
    return -0.35 <= u <= 0.75 and abs(d) < 0.2


def start(x, y):
    w, h = 800, 600
    if x < 12 or y < 12 or x >= w - 12 or y >= h - 12:
        return gray(0)
    if in_k(x, y, 400, 260, 130):
        return gray(0)
    if 470 <= y < 500 and 160 <= x < 640:
        return gray(255 * (x - 160) / 480)
    return gray(255)


def close(x, y):
    w, h = 800, 600
    r = math.hypot(x - 400, y - 280)
    inner = math.hypot(x - 450, y - 240)
    if r < 150 and inner > 140:
        return gray(255)
    if 470 <= y < 478 and 250 <= x < 550:
        return gray(200)
    return gray(24 if (x // 4 + y // 4) % 2 else 16)


def desktop(variant):
    def pixel(x, y):
        if y < 28:
            return (40, 60, 110)
        if 80 <= x < 520 and 70 <= y < 430:
            if y < 96:
                return (30, 30, 30)
            line = (y - 110) // 18
            if 110 <= y and (y - 110) % 18 < 9 and x < 120 + (line * 97 % 330) + 40:
                return gray(0)
            return gray(250)
        if 560 <= x < 760 and 120 <= y < 540:
            shade = (y - 120) * 255 // 420
            return gray(255 - shade) if variant == 0 else gray(shade)
        return (70, 130, 180)
    return pixel


def dib_rows(width, height, pixel, channels):
    """Bottom-up rows of blue, green, red (and alpha), each padded to 4 bytes."""
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixel(x, y)
            row.extend((b, g, r, a)[:channels])
        out.extend(row + b"\0" * (-len(row) % 4))
    return bytes(out)


def info_header(width, height, bits):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)


def ico(path, sizes, pixel):
    """32-bit icons with alpha; the AND mask is left clear."""
    images = []
    for n in sizes:
        mask = b"\0" * (((n + 31) // 32 * 4) * n)
        images.append(info_header(n, 2 * n, 32) + dib_rows(n, n, lambda x, y: pixel(x / n, y / n), 4) + mask)
    offset = 6 + 16 * len(sizes)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(sizes)))
        for n, image in zip(sizes, images):
            f.write(struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(image), offset))
            offset += len(image)
        for image in images:
            f.write(image)


def bmp(path, width, height, pixel):
    data = dib_rows(width, height, lambda x, y: pixel(x, y) + (255,), 3)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 14 + 40))
        f.write(info_header(width, height, 24) + data)


def icon(u, v):
    """A white panel in a dark frame with a K, on a transparent square."""
    if not (0.06 <= u < 0.94 and 0.16 <= v < 0.84):
        return (0, 0, 0, 0)
    if u < 0.14 or u >= 0.86 or v < 0.24 or v >= 0.76:
        return (32, 32, 32, 255)
    if in_k(u, v, 0.5, 0.5, 0.2):
        return (0, 0, 0, 255)
    return (250, 250, 250, 255)


def install_background(x, y):
    band = 230 - y * 40 // 280
    if in_k(x, y, 420, 60, 30):
        return gray(90)
    return (band, band, min(255, band + 20))


png("assets/Start.png", 800, 600, start)
png("assets/Close.png", 800, 600, close)
png("assets/desktop-a.png", 800, 600, desktop(0))
png("assets/desktop-b.png", 800, 600, desktop(1))
ico("assets/kelvaro.ico", (16, 24, 32, 48), icon)
for n in (16, 24, 32, 48, 64, 128, 256):
    png(f"assets/icons/kelvaro-{n}.png", n, n, lambda x, y: icon(x / n, y / n), alpha=True)
bmp("assets/install-background.bmp", 480, 280, install_background)
