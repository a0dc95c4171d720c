#!/usr/bin/env python3
"""Draws the application icon and writes zorvane.ico (standard library only).

The icon is a rounded square shaded from teal to indigo with a white "Z". The file holds
a 256 px PNG image and 48, 32 and 16 px bitmaps in 32-bit (alpha), 8-bit and 4-bit colour,
so that every shell view, including classic palette displays, finds a matching image.

    python3 host/win/resources/make_icon.py [output.ico]
"""
import os
import struct
import sys
import zlib

TEAL = (13, 148, 136)
INDIGO = (67, 56, 202)
WHITE = (255, 255, 255)
CORNER = 0.22  # corner radius as a share of the side

# The "Z" in unit coordinates, clockwise from the top-left corner of the top bar.
Z_SHAPE = [
    (0.27, 0.24), (0.73, 0.24), (0.73, 0.355), (0.43, 0.645), (0.73, 0.645),
    (0.73, 0.76), (0.27, 0.76), (0.27, 0.645), (0.57, 0.355), (0.27, 0.355),
]

# The 16 colours of the standard Windows palette, used by the 4-bit images.
VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def spans(polygon, y):
    """The x intervals of a row y inside a polygon (even-odd rule)."""
    xs = []
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return list(zip(xs[0::2], xs[1::2]))


def square_span(y):
    """The x interval of a row y inside the rounded square, or None."""
    if not 0.0 <= y < 1.0:
        return None
    r = CORNER
    dy = max(r - y, y - (1.0 - r), 0.0)
    if dy == 0.0:
        return (0.0, 1.0)
    inset = r - (r * r - dy * dy) ** 0.5
    return (inset, 1.0 - inset)


def render(size, samples=4):
    """RGBA rows of the icon at size x size pixels, antialiased by supersampling."""
    rows = []
    n = samples * samples
    for py in range(size):
        row = []
        sub_rows = []
        for sy in range(samples):
            y = (py + (sy + 0.5) / samples) / size
            sub_rows.append((square_span(y), spans(Z_SHAPE, y)))
        for px in range(size):
            inside = 0
            in_z = 0
            for square, z in sub_rows:
                if square is None:
                    continue
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    if square[0] <= x < square[1]:
                        inside += 1
                        if any(a <= x < b for a, b in z):
                            in_z += 1
            if inside == 0:
                row.append((0, 0, 0, 0))
                continue
            t = ((px + 0.5) / size + (py + 0.5) / size) / 2  # diagonal shading
            shade = [TEAL[i] + (INDIGO[i] - TEAL[i]) * t for i in range(3)]
            w = in_z / inside
            rgb = tuple(round(shade[i] * (1 - w) + WHITE[i] * w) for i in range(3))
            row.append(rgb + (round(255 * inside / n),))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def nearest(palette, rgb):
    return min(range(len(palette)),
               key=lambda i: sum((palette[i][k] - rgb[k]) ** 2 for k in range(3)))


def median_cut(colours, count):
    """At most count representative colours of a list of RGB triples."""
    boxes = [sorted(set(colours))]
    while len(boxes) < count:
        boxes.sort(key=lambda b: max(max(c[k] for c in b) - min(c[k] for c in b)
                                     for k in range(3)) if len(b) > 1 else -1)
        box = boxes.pop()
        if len(box) < 2:
            boxes.append(box)
            break
        axis = max(range(3), key=lambda k: max(c[k] for c in box) - min(c[k] for c in box))
        box.sort(key=lambda c: c[axis])
        half = len(box) // 2
        boxes += [box[:half], box[half:]]
    return sorted(tuple(round(sum(c[k] for c in b) / len(b)) for k in range(3)) for b in boxes)


def row_bytes(bits, width):
    return ((bits * width + 31) // 32) * 4


def dib(rows, bits):
    """An icon image as a bottom-up DIB with its AND mask, in 32, 8 or 4 bits per pixel."""
    size = len(rows)
    opaque = [[px[3] >= 128 for px in row] for row in rows]
    palette = []
    if bits == 4:
        palette = VGA_PALETTE
    elif bits == 8:
        used = sorted({px[:3] for row, mask in zip(rows, opaque)
                       for px, on in zip(row, mask) if on})
        palette = [(0, 0, 0)] + (used if len(used) <= 255 else median_cut(used, 255))
        palette += [(0, 0, 0)] * (256 - len(palette))
    cache = {}

    def index(rgb):
        if rgb not in cache:
            cache[rgb] = nearest(palette, rgb)
        return cache[rgb]

    colour = b""
    for row, mask in zip(reversed(rows), reversed(opaque)):
        line = bytearray()
        if bits == 32:
            for r, g, b, a in row:
                line += bytes((b, g, r, a))
        else:
            indexes = [index(px[:3]) if on else 0 for px, on in zip(row, mask)]
            if bits == 8:
                line += bytes(indexes)
            else:
                indexes += [0] * (len(indexes) % 2)
                line += bytes((indexes[i] << 4) | indexes[i + 1]
                              for i in range(0, len(indexes), 2))
        colour += bytes(line) + b"\x00" * (row_bytes(bits, size) - len(line))

    and_mask = b""
    for row, mask in zip(reversed(rows), reversed(opaque)):
        transparent = [(px[3] == 0) if bits == 32 else not on for px, on in zip(row, mask)]
        line = bytearray(row_bytes(1, size))
        for x, t in enumerate(transparent):
            if t:
                line[x // 8] |= 0x80 >> (x % 8)
        and_mask += bytes(line)

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                         len(colour) + len(and_mask), 0, 0, len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + colour + and_mask


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "zorvane.ico")
    images = [(256, 32, png(render(256)))]
    for size in (48, 32, 16):
        rows = render(size)
        for bits in (32, 8, 4):
            images.append((size, bits, dib(rows, bits)))

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, bits, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0, 0,
                               1, bits, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(data for _, _, data in images))


if __name__ == "__main__":
    main()
