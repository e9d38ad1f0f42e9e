#!/usr/bin/env python3
"""xwd_region_differs.py BEFORE AFTER X Y RADIUS: exits 0 when some pixel within RADIUS of X,Y differs
between two xwd dumps of the same window, 1 when none does, 2 when the dumps cannot be compared."""
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
    start = header_size + 12 * ncolors
    return width, height, bits_per_pixel // 8, bytes_per_line, data[start:]


def main():
    before, after = read(sys.argv[1]), read(sys.argv[2])
    x, y, radius = (int(v) for v in sys.argv[3:6])
    width, height, depth, line, pixels = before
    if after[:4] != before[:4] or depth == 0:
        return 2
    for row in range(max(0, y - radius), min(height, y + radius + 1)):
        left, right = max(0, x - radius), min(width, x + radius + 1)
        a = pixels[row * line + left * depth:row * line + right * depth]
        b = after[4][row * line + left * depth:row * line + right * depth]
        if a != b:
            return 0
    return 1


sys.exit(main())
