"""Checks an SVG plot export: well-formed XML, and in its PNG rendering both
curves are drawn inside the plot area.

usage: exports_svg.py NAME.svg NAME.png
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

# Plot area and curve colours of the plot writer, in its 900 x 500 viewBox.
LEFT, RIGHT, TOP, BOTTOM = 78, 880, 76, 440
RESULT = (0xC0, 0x39, 0x2B)
INPUT = (0x8C, 0x8C, 0x8C)


def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG")
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = ihdr
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"unexpected PNG form depth={depth} colour={colour} interlace={interlace}")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for r in range(height):
        f = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def near(pixel, colour, tol):
    return all(abs(p - c) <= tol for p, c in zip(pixel, colour))


def main():
    svg, png = sys.argv[1:3]
    root = ET.parse(svg).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        sys.exit(f"root element {root.tag}")
    width, height, bpp, rows = read_png(png)
    sx, sy = width / 900, height / 500
    x0, x1 = int(LEFT * sx) + 2, int(RIGHT * sx) - 2
    y0, y1 = int(TOP * sy) + 2, int(BOTTOM * sy) - 2
    result = inp = 0
    result_columns = set()
    for y in range(y0, y1):
        line = rows[y]
        for x in range(x0, x1):
            px = line[x * bpp:x * bpp + 3]
            if near(px, RESULT, 40):
                result += 1
                result_columns.add(x)
            elif near(px, INPUT, 30):
                inp += 1
    span = len(result_columns) / (x1 - x0)
    if result < 300 or inp < 50 or span < 0.5:
        sys.exit(f"curves not drawn: {result} result and {inp} input pixels, "
                 f"result in {span:.0%} of the columns")
    print(f"{width}x{height} PNG: {result} result and {inp} input pixels in the plot area, "
          f"result in {span:.0%} of the columns")


main()
