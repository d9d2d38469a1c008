"""A PNG writer small enough to read: 8-bit RGBA, no filtering, zlib at level 9.

The content scripts draw their pictures pixel by pixel from a function, so nothing is copied from
elsewhere and the same script always writes the same bytes.
"""
import struct
import zlib


def encode(width, height, pixel):
    """`pixel(x, y)` gives an (r, g, b, a) tuple of 0..255 for each pixel."""
    rows = []
    for y in range(height):
        row = bytearray([0])  # filter type: none
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))
