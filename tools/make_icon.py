#!/usr/bin/env python3
"""Writes the program's icon, res/penstand.ico: an envelope with a pen.

The picture below is the icon, one character a pixel, 32 by 32, top row
first. The file is a one-image .ico: a 32-bit BGRA bitmap with an AND mask,
so that it reads the same with and without alpha. Run it again after
changing the picture:  python3 tools/make_icon.py [OUT.ico]
"""

import os
import struct
import sys

PICTURE = """
...............................K
.............................KYY
...........................KYYYK
..........................KKKKK.
.........................KBLBK..
........................KBLBK...
.......................KBLBK....
......................KBLBK.....
.....................KBLBK......
....................KBLBK.......
...................KBLBK........
..................KBLBK.........
KKKKKKKKKKKKKKKKKKKKKKKKKK......
KKKGGGGGGGGGGGGGKSSSKGGKKK......
KWWKGGGGGGGGGGGKSSSKGGKWWK......
KWWWKGGGGGGGGGGKSKGGGKWWWK......
KWWWWKKGGGGGGGKKGGGKKWWWWK......
KWWWWWWKGGGGKGGGGGKWWWWWWK......
KWWWWWWWKKGGGGGGKKWWWWWWWK......
KWWWWWWWWKKGGGGKKWWWWWWWWK......
KWWWWWWWWWWKGGKWWWWWWWWWWK......
KWWWWWWWWWWWKKWWWWWWWWWWWK......
KWWWWWWWWWWWWWWWWWWWWWWWWK......
KWWWWWWWWDWWWWWWDWWWWWWWWK......
KWWWWWWDDWWWWWWWWDDWWWWWWK......
KWWWWWDWWWWWWWWWWWWDWWWWWK......
KWWWDDWWWWWWWWWWWWWWDDWWWK......
KWDDWWWWWWWWWWWWWWWWWWDDWK......
KDWWWWWWWWWWWWWWWWWWWWWWDK......
KKKKKKKKKKKKKKKKKKKKKKKKKK......
................................
................................
"""

# Character -> (red, green, blue); "." is transparent.
COLOURS = {
    "K": (0, 0, 0),  # outlines
    "W": (255, 255, 255),  # the envelope's paper
    "G": (192, 192, 192),  # the flap
    "D": (128, 128, 128),  # the folds
    "Y": (232, 184, 32),  # the pen's cap
    "B": (32, 64, 192),  # the pen's barrel
    "L": (112, 152, 240),  # the barrel's highlight
    "S": (168, 168, 176),  # the nib
}

SIZE = 32


def rows():
    lines = [line for line in PICTURE.splitlines() if line]
    if len(lines) != SIZE or any(len(line) != SIZE for line in lines):
        sys.exit("make_icon: the picture must be %d lines of %d characters" % (SIZE, SIZE))
    for line in lines:
        for ch in line:
            if ch != "." and ch not in COLOURS:
                sys.exit("make_icon: no colour for %r" % ch)
    return lines


def icon_bytes(lines):
    # Bitmap rows are stored bottom row first.
    bottom_up = list(reversed(lines))
    colours = bytearray()
    for line in bottom_up:
        for ch in line:
            if ch == ".":
                colours += bytes((0, 0, 0, 0))
            else:
                r, g, b = COLOURS[ch]
                colours += bytes((b, g, r, 255))
    mask = bytearray()
    for line in bottom_up:
        bits = 0
        for ch in line:
            bits = (bits << 1) | (ch == ".")
        mask += struct.pack(">I", bits)  # 32 pixels: exactly one padded row
    header = struct.pack(
        "<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(colours) + len(mask), 0, 0, 0, 0
    )
    image = header + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "penstand.ico")
    with open(out, "wb") as f:
        f.write(icon_bytes(rows()))


if __name__ == "__main__":
    main()
