#!/usr/bin/env python3
"""Writes the PNG files whose pixels known_png.h states, in three encodings."""
import struct
import zlib

W, H = 37, 23  # an odd width: rows of 111 bytes need padding in a 24-bit DIB


def rgb(x, y):
    return (x * 6) & 0xFF, (y * 11) & 0xFF, (x * 3 + y * 5) & 0xFF


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(path, colour_type, rows, palette=None):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + r for r in rows), 9))
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


png("known-rgb.png", 2, [bytes(v for x in range(W) for v in rgb(x, y)) for y in range(H)])
png("known-gray.png", 0, [bytes(rgb(x, y)[0] for x in range(W)) for y in range(H)])
# Palette entry i is rgb(i, i); pixel (x, y) takes entry (x + y) % 37.
png("known-palette.png", 3, [bytes((x + y) % 37 for x in range(W)) for y in range(H)],
    [rgb(i, i) for i in range(37)])
