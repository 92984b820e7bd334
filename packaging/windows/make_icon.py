#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes qvtools.ico, the icon that the installer shows in the Apps list:
# "QV" in white on a dark teal square, at 16 and 32 pixels, as 32-bit
# images. The icon in the tree is this script's output:
#   python3 packaging/windows/make_icon.py > packaging/windows/qvtools.ico
import struct
import sys

# The two letters, 5 x 7, "#" for a lit pixel.
LETTERS = [
    [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
]
BACKGROUND = (0x6B, 0x5A, 0x0E, 0xFF)  # blue, green, red, alpha: teal
FOREGROUND = (0xFF, 0xFF, 0xFF, 0xFF)


def image(size):
    scale = 2 if size >= 32 else 1
    width = (5 + 1 + 5) * scale
    left = (size - width) // 2
    top = (size - 7 * scale) // 2
    pixels = [[BACKGROUND] * size for _ in range(size)]
    for index, letter in enumerate(LETTERS):
        for row, line in enumerate(letter):
            for column, mark in enumerate(line):
                if mark != "#":
                    continue
                x = left + (index * 6 + column) * scale
                y = top + row * scale
                for dy in range(scale):
                    for dx in range(scale):
                        pixels[y + dy][x + dx] = FOREGROUND
    # A bitmap without its file header, twice as high for the AND mask,
    # rows from the bottom up.
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes(pixel) for row in reversed(pixels) for pixel in row)
    mask = bytes(((size + 31) // 32) * 4 * size)
    return header + colours + mask


def icon(sizes):
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


sys.stdout.buffer.write(icon([16, 32]))
