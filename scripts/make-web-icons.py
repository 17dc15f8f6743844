#!/usr/bin/env python3
"""Writes the web page's icons, web/icon-192.png and web/icon-512.png: a die
showing five, drawn in the page's own font (platform/web/PcFont.inc) and
colours as the first seat's die looks on the screen, on the PC's black.

    scripts/make-web-icons.py
"""
import pathlib
import re
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
FULL, UPPER = 0xDB, 0xDF  # the full block and the upper half block of code page 437
# The die's three rows of seven cells: blocks in white, the pips' lower
# halves in the seat's green.
DIE = [[FULL, UPPER, FULL, FULL, FULL, UPPER, FULL],
       [FULL, FULL, FULL, UPPER, FULL, FULL, FULL],
       [FULL, UPPER, FULL, FULL, FULL, UPPER, FULL]]
WHITE, GREEN, BLACK = (0xFF, 0xFF, 0xFF), (0x00, 0xAA, 0x00), (0x00, 0x00, 0x00)
SIDE = 64  # dots across the icon; the die's 56 x 48 dots sit in its middle


def font():
    text = (ROOT / "platform/web/PcFont.inc").read_text()
    rows = [line.split("//")[0] for line in text.splitlines() if line.startswith("0x")]
    data = [int(h, 16) for line in rows for h in re.findall(r"0x[0-9A-F]{2}", line)]
    assert len(data) == 256 * 16, "cannot read the font"
    return data


def dots():
    glyphs = font()
    image = [[BLACK] * SIDE for _ in range(SIDE)]
    top, left = (SIDE - 3 * 16) // 2, (SIDE - 7 * 8) // 2
    for r, row in enumerate(DIE):
        for c, ch in enumerate(row):
            for line in range(16):
                bits = glyphs[ch * 16 + line]
                for dot in range(8):
                    on = bits & (0x80 >> dot)
                    image[top + r * 16 + line][left + c * 8 + dot] = WHITE if on else GREEN
    return image


def png(image, scale):
    size = len(image) * scale
    raw = bytearray()
    for row in image:
        line = bytearray([0])
        for rgb in row:
            line += bytes(rgb) * scale
        raw += bytes(line) * scale

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    image = dots()
    for size in (192, 512):
        scale = size // SIDE
        out = png(image, scale)
        (ROOT / f"web/icon-{size}.png").write_bytes(out)


if __name__ == "__main__":
    main()
