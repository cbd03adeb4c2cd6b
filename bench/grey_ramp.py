#!/usr/bin/env python3
"""The tone curve of the half-tone screens: a grey ramp printed at each resolution and the share of
black dots measured in each patch of the printed pages.
  grey_ramp.py [BUILD_DIR]
Prints one row per grey level (percent black asked for) with the percent black printed at 300, 600
and 1200 dpi."""
import os
import subprocess
import sys
import tempfile

LEVELS = list(range(0, 101, 10))
PATCH_W, PATCH_H = 800, 400   # pixels of the ramp image: one pixel prints as one dot
MEASURE = 336                 # a measured square: whole periods of the 6, 16 and 28 dot screens
COLUMNS = 2


def write_ramp(path):
    rows = (len(LEVELS) + COLUMNS - 1) // COLUMNS
    width, height = PATCH_W * COLUMNS, PATCH_H * rows
    pixels = bytearray([255]) * (width * height)
    for i, level in enumerate(LEVELS):
        grey = round(255 * (100 - level) / 100)
        x0, y0 = (i % COLUMNS) * PATCH_W, (i // COLUMNS) * PATCH_H
        for y in range(y0, y0 + PATCH_H):
            pixels[y * width + x0:y * width + x0 + PATCH_W] = bytes([grey]) * PATCH_W
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width, height) + bytes(pixels))


def read_pbm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 3:  # magic, width, height
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P4", f"{path}: not a raw PBM"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]


def black_share(pbm, x0, y0):
    width, _, bits = pbm
    stride = (width + 7) // 8
    black = 0
    for y in range(y0, y0 + MEASURE):
        row = bits[y * stride:(y + 1) * stride]
        for x in range(x0, x0 + MEASURE):
            black += (row[x >> 3] >> (7 - (x & 7))) & 1
    return 100.0 * black / (MEASURE * MEASURE)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    marvo = os.path.join(build, "bin", "marvo")
    table = {}
    with tempfile.TemporaryDirectory() as work:
        ramp = os.path.join(work, "ramp.pgm")
        write_ramp(ramp)
        env = dict(os.environ, MARVO_ROOT=os.path.join(work, "root"))
        for dpi in (300, 600, 1200):
            job, pages = os.path.join(work, f"{dpi}.prn"), os.path.join(work, f"pages{dpi}")
            subprocess.run([marvo, "print", "--paper", "A4", "--resolution", str(dpi), ramp, "-o", job],
                           env=env, check=True, stderr=subprocess.DEVNULL)
            subprocess.run([marvo, "decode", job, "--pages", pages], env=env, check=True,
                           stdout=subprocess.DEVNULL)
            page = sorted(p for p in os.listdir(pages) if p.endswith(".pbm"))[0]
            pbm = read_pbm(os.path.join(pages, page))
            margin_x, margin_y = (PATCH_W - MEASURE) // 2, (PATCH_H - MEASURE) // 2
            table[dpi] = [black_share(pbm, (i % COLUMNS) * PATCH_W + margin_x, (i // COLUMNS) * PATCH_H + margin_y)
                          for i in range(len(LEVELS))]
    print("asked %   300 dpi   600 dpi  1200 dpi")
    for i, level in enumerate(LEVELS):
        print("%7d %9.1f %9.1f %9.1f" % (level, table[300][i], table[600][i], table[1200][i]))


if __name__ == "__main__":
    main()
