#!/usr/bin/env python3
"""Turns an X window dump (xwd -root, ZPixmap of 24 or 32 bits a pixel) into a
PNG, so that a test or a person can look at what the desktop showed under
Xvfb.  Usage: xwd_png.py IN.xwd OUT.png"""
import struct
import sys
import zlib


def main(src, dst):
    data = open(src, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, fmt, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if fmt != 2 or bits_per_pixel not in (24, 32):
        sys.exit("xwd_png: only ZPixmap dumps of 24 or 32 bits are read (format %d, %d bits)" % (fmt, bits_per_pixel))
    size = bits_per_pixel // 8
    pixels = data[header_size + 12 * ncolors:]
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:(y * bytes_per_line) + width * size]
        out = bytearray(b"\0")
        for x in range(width):
            p = line[x * size:x * size + size]
            b, g, r = (p[0], p[1], p[2]) if byte_order == 0 else (p[-1], p[-2], p[-3])
            out += bytes((r, g, b))
        rows.append(bytes(out))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: xwd_png.py IN.xwd OUT.png")
    main(sys.argv[1], sys.argv[2])
