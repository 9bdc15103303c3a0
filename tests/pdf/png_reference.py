#!/usr/bin/env python3
"""Independent reference for the PNG decoder tests (zlib only).

  png_reference.py expect SRC_DIR OUT_DIR
      For every SRC_DIR/NAME.png write OUT_DIR/NAME.ppm (RGB composited on
      white) or OUT_DIR/NAME.fail when the picture is refused.
  png_reference.py crosscheck SRC_DIR
      Compare the reference with ImageMagick on every picture both read, after
      removing the colour-management and background chunks; exits 77 when
      ImageMagick is missing.

The integer rules are the decoder's own: 16-bit samples keep their high byte,
compositing on white truncates, chunk CRCs are never checked, any interlace
method other than 0 is Adam7.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
MAX_PIXELS = 100_000_000
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
COLOUR_CHUNKS = {b"gAMA", b"cHRM", b"sRGB", b"iCCP", b"bKGD"}


class Refused(Exception):
    pass


def u32(data, at):
    return struct.unpack(">i", data[at:at + 4])[0]


def u16(data, at):
    return (data[at] << 8) | data[at + 1]


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    """Returns (width, height, rgb bytes) or raises Refused."""
    if len(data) < 33 or data[:8] != SIGNATURE:
        raise Refused("signature")
    width = height = 0
    depth, colour, interlace = 8, 2, 0
    key = None
    palette = b""
    alpha = b""
    compressed = bytearray()
    at = 0 + 8
    while at + 8 <= len(data):
        length = u32(data, at)
        if length < 0 or at + length + 12 > len(data):
            break
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        start = at + 8
        if kind == b"IHDR":
            if start + 13 <= len(data):
                width, height = u32(data, start), u32(data, start + 4)
                depth, colour, interlace = data[start + 8], data[start + 9], data[start + 12]
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            if colour == 3:
                alpha = body
            elif colour == 0 and length >= 2:
                key = (u16(data, start),)
            elif colour == 2 and length >= 6:
                key = (u16(data, start), u16(data, start + 2), u16(data, start + 4))
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
        at += length + 12
    if width <= 0 or height <= 0 or not compressed or width * height > MAX_PIXELS:
        raise Refused("header")
    if colour not in CHANNELS or depth not in (1, 2, 4, 8, 16):
        raise Refused("format")
    try:
        inflater = zlib.decompressobj()
        raw = inflater.decompress(bytes(compressed))
        if not inflater.eof:
            raise Refused("zlib stream cut short")
    except zlib.error as e:
        raise Refused(str(e))

    bpp = CHANNELS[colour] * depth
    dist = max(1, (bpp + 7) // 8)
    pixels = bytearray(width * height * 3)
    pos = 0

    def unfilter(w, h):
        nonlocal pos
        rowlen = (w * bpp + 7) // 8
        rows = []
        prev = None
        for _ in range(h):
            if pos + rowlen + 1 > len(raw):
                raise Refused("data short")
            ftype = raw[pos]
            row = bytearray(raw[pos + 1:pos + 1 + rowlen])
            for j in range(rowlen):
                a = row[j - dist] if j >= dist else 0
                b = prev[j] if prev is not None else 0
                c = prev[j - dist] if prev is not None and j >= dist else 0
                if ftype == 0:
                    pred = 0
                elif ftype == 1:
                    pred = a
                elif ftype == 2:
                    pred = b
                elif ftype == 3:
                    pred = (a + b) // 2
                elif ftype == 4:
                    pred = paeth(a, b, c)
                else:
                    raise Refused("filter")
                row[j] = (row[j] + pred) & 255
            rows.append(row)
            prev = row
            pos += rowlen + 1
        return rows

    def sample(row, n):
        if depth == 8:
            return row[n]
        if depth == 16:
            return (row[2 * n] << 8) | row[2 * n + 1]
        bit = n * depth
        return (row[bit // 8] >> (8 - bit % 8 - depth)) & ((1 << depth) - 1)

    def scale(v):
        if depth == 8:
            return v
        if depth == 16:
            return v >> 8
        return v * 255 // ((1 << depth) - 1)

    def store(row, x, ox, oy):
        a = 255
        if colour == 0:
            s = sample(row, x)
            r = g = b = scale(s)
            if key is not None and s == key[0]:
                a = 0
        elif colour == 2:
            s = (sample(row, 3 * x), sample(row, 3 * x + 1), sample(row, 3 * x + 2))
            if key is not None and s == key:
                a = 0
            r, g, b = (scale(v) for v in s)
        elif colour == 3:
            i = sample(row, x)
            r = g = b = 0
            if 3 * i + 2 < len(palette):
                r, g, b = palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]
            if i < len(alpha):
                a = alpha[i]
        elif colour == 4:
            r = g = b = scale(sample(row, 2 * x))
            a = scale(sample(row, 2 * x + 1))
        else:
            r, g, b, a = (scale(sample(row, 4 * x + k)) for k in range(4))
        if a != 255:
            r, g, b = ((v * a + 255 * (255 - a)) // 255 for v in (r, g, b))
        o = (oy * width + ox) * 3
        pixels[o:o + 3] = bytes((r, g, b))

    if interlace == 0:
        for y, row in enumerate(unfilter(width, height)):
            for x in range(width):
                store(row, x, x, y)
    else:
        for x0, y0, dx, dy in ADAM7:
            pw = (width - x0 + dx - 1) // dx
            ph = (height - y0 + dy - 1) // dy
            if pw <= 0 or ph <= 0:
                continue
            for y, row in enumerate(unfilter(pw, ph)):
                for x in range(pw):
                    store(row, x, x0 + x * dx, y0 + y * dy)
    return width, height, bytes(pixels)


def ppm(width, height, rgb):
    return b"P6\n%d %d\n255\n" % (width, height) + rgb


def read_ppm(data):
    # P6 with a single whitespace after each header field, as ImageMagick writes it.
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("unexpected PPM header %r" % fields)
    return int(fields[1]), int(fields[2]), data[at + 1:]


def strip_colour_chunks(data):
    out = bytearray(data[:8])
    at = 8
    while at + 8 <= len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        end = min(len(data), at + length + 12)
        if data[at + 4:at + 8] not in COLOUR_CHUNKS:
            out += data[at:end]
        at = end
    return bytes(out)


def pngs(folder):
    return sorted(n for n in os.listdir(folder) if n.lower().endswith(".png"))


def expect(src, dst):
    for name in pngs(src):
        with open(os.path.join(src, name), "rb") as f:
            data = f.read()
        stem = os.path.join(dst, name[:-4])
        try:
            w, h, rgb = decode(data)
        except Refused:
            open(stem + ".fail", "wb").close()
            continue
        with open(stem + ".ppm", "wb") as f:
            f.write(ppm(w, h, rgb))
    return 0


def imagemagick_present():
    try:
        out = subprocess.run(["convert", "-version"], capture_output=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return False
    return out.startswith(b"Version: ImageMagick")


def crosscheck(src):
    if not os.path.isdir(src):
        print("no picture folder", src)
        return 77
    if not imagemagick_present():
        print("ImageMagick is not installed")
        return 77
    compared = disagree = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in pngs(src):
            with open(os.path.join(src, name), "rb") as f:
                data = f.read()
            try:
                w, h, rgb = decode(data)
            except Refused:
                continue
            stripped = os.path.join(tmp, "in.png")
            with open(stripped, "wb") as f:
                f.write(strip_colour_chunks(data))
            run = subprocess.run(["convert", stripped, "-background", "white", "-alpha", "remove",
                                  "-alpha", "off", "-depth", "8", "ppm:-"], capture_output=True, timeout=60)
            if run.returncode != 0:
                # ImageMagick checks CRCs; pictures with broken ones are refused there only.
                if name.startswith("x"):
                    continue
                print("%s: ImageMagick refused: %s" % (name, run.stderr.decode(errors="replace").strip()))
                disagree += 1
                continue
            iw, ih, irgb = read_ppm(run.stdout)
            compared += 1
            if (iw, ih) != (w, h) or len(irgb) != len(rgb):
                print("%s: size %dx%d, ImageMagick %dx%d" % (name, w, h, iw, ih))
                disagree += 1
                continue
            worst = max(abs(a - b) for a, b in zip(rgb, irgb))
            if worst > 1:
                i = next(i for i, (a, b) in enumerate(zip(rgb, irgb)) if abs(a - b) > 1)
                print("%s: channel %d differs by %d (%d, ImageMagick %d)" % (name, i, worst, rgb[i], irgb[i]))
                disagree += 1
    print("compared %d pictures with ImageMagick, %d disagree" % (compared, disagree))
    return 1 if disagree or compared == 0 else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "expect":
        return expect(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "crosscheck":
        return crosscheck(argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
