"""Compares a CSV export with the old-format SPC (.bpd) result it belongs to.

usage: exports_csv.py NAME.bpd NAME.csv
"""
import csv
import math
import struct
import sys


def read_bpd(path):
    """Points of an old-format SPC file: 256-byte header, then 32-bit
    ordinates stored high 16-bit half first, each half low byte first;
    y = integer * 2^(exp-32), x evenly spaced from first to last."""
    data = open(path, "rb").read()
    if len(data) < 256 or data[1] != 0x4D:
        sys.exit(f"{path}: not an old-format SPC file")
    exp, = struct.unpack_from("<h", data, 2)
    npts, first, last = struct.unpack_from("<fff", data, 4)
    n = int(npts)
    if n < 2 or len(data) < 256 + 4 * n:
        sys.exit(f"{path}: bad point count {npts}")
    scale = math.ldexp(1.0, exp - 32)
    xs, ys = [], []
    for i in range(n):
        high, low = struct.unpack_from("<HH", data, 256 + 4 * i)
        v = (high << 16) | low
        if v >= 1 << 31:
            v -= 1 << 32
        xs.append(first + i * (last - first) / (n - 1))
        ys.append(v * scale)
    return xs, ys, scale, max(abs(first), abs(last))


def main():
    bpd, csv_path = sys.argv[1:3]
    xs, ys, scale, xmax = read_bpd(bpd)
    with open(csv_path, newline="") as f:
        rows = list(csv.reader(f))
    if rows[0] != ["wavenumber_cm-1", "absorbance"]:
        sys.exit(f"header {rows[0]}")
    rows = rows[1:]
    if len(rows) != len(xs):
        sys.exit(f"{len(rows)} rows, {len(xs)} points in the .bpd")
    # The .bpd keeps its end points in single precision and truncates each
    # ordinate to a multiple of its scale.
    xtol = math.ldexp(1.0, math.frexp(xmax)[1] - 23)
    worst_x = worst_y = 0.0
    for i, (row, x, y) in enumerate(zip(rows, xs, ys)):
        if len(row) != 2:
            sys.exit(f"row {i + 1}: {row}")
        cx, cy = float(row[0]), float(row[1])
        worst_x = max(worst_x, abs(cx - x))
        worst_y = max(worst_y, abs(cy - y))
        if abs(cx - x) > xtol or abs(cy - y) >= scale * (1 + 1e-9):
            sys.exit(f"point {i + 1}: csv ({cx}, {cy}) vs bpd ({x}, {y})")
    print(f"{len(rows)} points match the .bpd (|dx| <= {worst_x:.2e}, |dy| <= {worst_y:.2e})")


main()
