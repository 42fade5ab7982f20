#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

Plain Python: small, valid inputs of each format that the fuzzers then mutate.
Run from the repository root.
"""
import os
import struct
import zlib

ROOT = os.path.join("fuzz", "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(ROOT, target), exist_ok=True)
    with open(os.path.join(ROOT, target, name), "wb") as f:
        f.write(data)


# PNG pictures of every colour type and a 16-bit one, one interlaced.
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, depth, colour, row, extra=b"", interlace=0):
    raw = b"".join(b"\0" + row(y) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))
            + extra + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


put("png_picture_fuzzer", "gray8.png", png(4, 3, 8, 0, lambda y: bytes(range(y * 60, y * 60 + 4))))
put("png_picture_fuzzer", "rgb8.png", png(3, 2, 8, 2, lambda y: bytes([255, 0, y * 90] * 3)))
put("png_picture_fuzzer", "rgba8.png", png(2, 2, 8, 6, lambda y: bytes([10, 200, 30, 128 * y] * 2)))
put("png_picture_fuzzer", "gray16.png", png(2, 2, 16, 0, lambda y: struct.pack(">HH", 0x8000, 0xFFFF * y)))
put("png_picture_fuzzer", "palette.png",
    png(4, 1, 2, 3, lambda y: bytes([0b00011011]), chunk(b"PLTE", bytes([0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255]))))
# One pixel: its only interlace pass is laid out as a plain row.
put("png_picture_fuzzer", "gray-gamma-interlaced.png",
    png(1, 1, 8, 0, lambda y: bytes([128]), chunk(b"gAMA", struct.pack(">I", 45455)), interlace=1))
put("png_picture_fuzzer", "panel-size.png", png(800, 600, 1, 0, lambda y: bytes([0xF0] * 100)))

# Parameter files: the record as saved, a short one, one not remembered, and
# the tolerated oddities.
def record(text):
    return text.encode() + b"\0" * (512 - len(text))


put("parameter_file_fuzzer", "saved", record("1,1,3,3,15,221,182,143,114,0,170,2,0,0,0"))
put("parameter_file_fuzzer", "nine-fields", record("1,2,4,7,600,1,2,3,4"))
put("parameter_file_fuzzer", "not-remembered", record("0,1,1,0,15,221,182,143,114,0,170,2,0,0,0"))
put("parameter_file_fuzzer", "hand-edited", b"\t1,,2\r\n -3,+4,300,x,99999999999,-99999999999,5\n6,7,8,9,10,11,12\r\n")
put("parameter_file_fuzzer", "empty", b"")

# The emulated panel's traffic: steps of an operation byte and a 16-bit count.
def step(op, count, payload=b""):
    return bytes([op]) + struct.pack("<H", count) + payload


def cbw(opcode, code, address, length, flags):
    cb = bytes([opcode, code]) + struct.pack(">I", address) + b"\0" + struct.pack(">H", length & 0xFFFF) + b"\0" * 7
    return struct.pack("<4s4sIBBB", b"USBC", struct.pack("<I", 0x12345678), length, flags, 0, 10) + cb


def write(data):
    return step(0, len(data), data)


def write_faults(text):
    return step(4, len(text), text)


def filler(n):
    return step(1, n // 64) + write(b"\x5a" * (n % 64))


status = write(cbw(0xEA, 0, 0, 10, 0x80)) + step(2, 10) + step(2, 13)
upload = write(cbw(0xE8, 1, 0x500000, 60000, 0)) + filler(60000) + step(2, 13)
update = write(cbw(0xE8, 101, 0x500000, 0, 0)) + step(3, 0) + step(2, 13)
put("panel_wrapper_fuzzer", "status-query", status)
put("panel_wrapper_fuzzer", "upload-and-update", status + upload + update)
put("panel_wrapper_fuzzer", "start-picture", write(cbw(0xE8, 1, 0x1500000, 60000, 0)) + filler(60000)
    + step(2, 13) + write(cbw(0xE8, 109, 0x1500000, 0, 0)) + step(2, 13))
put("panel_wrapper_fuzzer", "fault-rules", write_faults(b"data@1:short,csw:fail") + upload + update)

# Device-change events: the scene byte, then selector, type, length and name.
PANEL = b"\\\\?\\USB#VID_0312&PID_000A#6&2f1c&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"
OTHER = b"\\\\?\\USB#VID_046D&PID_C52B#5&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"


def event(selector, name, kind=5):
    return bytes([selector, kind, len(name)]) + name


put("device_change_fuzzer", "unplug-replug", bytes([0b011]) + event(0b101, PANEL) + event(0b100, PANEL))
put("device_change_fuzzer", "first-plug", bytes([0b110]) + event(0b100, PANEL))
put("device_change_fuzzer", "another-device", bytes([0b001]) + event(0, OTHER) + event(1, OTHER) + event(2, PANEL, 2))
put("device_change_fuzzer", "no-record", bytes([0b001]) + event(0b1000, b""))

# Installation files: the Windows version byte, then the file.
with open(os.path.join("assets", "Veldspan.inf"), "rb") as f:
    inf = f.read()
put("inf_rewrite_fuzzer", "veldspan-xp", b"\0" + inf)
put("inf_rewrite_fuzzer", "veldspan-win7", b"\1" + inf)
put("inf_rewrite_fuzzer", "last-line-unended", b"\1[x]\r\nHKR,, MirrorDriver, %REG_DWORD%, 0\r\nMirrorDriver")
