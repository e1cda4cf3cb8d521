"""Screenshots of an X display and what the terminal tests read from them:
the text grid of a terminal, the colours of its cells, the picture a
program shows in it. Standard library only: the screenshot is xwd's dump
of the root window, the reference picture a PNG of frakt-png.
"""
import array
import collections
import struct
import subprocess
import sys
import zlib


class Image:
    """An RGB image: `px` holds one 0xRRGGBB value a pixel, row by row."""

    def __init__(self, width, height, px):
        self.width, self.height, self.px = width, height, px

    def at(self, x, y):
        return self.px[y * self.width + x]

    def colours(self, x0, y0, x1, y1):
        """How often each colour occurs in [x0, x1) x [y0, y1)."""
        count = collections.Counter()
        for y in range(y0, y1):
            count.update(self.px[y * self.width + x0:y * self.width + x1])
        return count

    def dominant(self, rect):
        """The commonest colour of a rectangle and its share (0 to 1)."""
        count = self.colours(*rect)
        colour, n = count.most_common(1)[0]
        return colour, n / sum(count.values())

    def save_png(self, path):
        rows = []
        for y in range(self.height):
            row = bytearray(b"\0")
            for v in self.px[y * self.width:(y + 1) * self.width]:
                row += bytes(((v >> 16) & 255, (v >> 8) & 255, v & 255))
            rows.append(bytes(row))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 6)))
            f.write(chunk(b"IEND", b""))


def hexrgb(v):
    return f"{v:06x}"


def near(a, b, tolerance):
    """Whether two colours differ by at most `tolerance` in each channel."""
    return all(abs(((a >> s) & 255) - ((b >> s) & 255)) <= tolerance for s in (16, 8, 0))


def distance(a, b):
    return max(abs(((a >> s) & 255) - ((b >> s) & 255)) for s in (16, 8, 0))


def decode_xwd(data):
    """An xwd dump (ZPixmap, 24 or 32 bits a pixel in 32-bit units, the
    TrueColor masks of Xvfb) as an Image."""
    head = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red, green, blue) = head[:17]
    ncolors = head[19]
    if pixmap_format != 2 or depth not in (24, 32) or (red, green, blue) != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError(f"xwd: unexpected format {pixmap_format}, depth {depth}, "
                         f"masks {red:x}/{green:x}/{blue:x}")
    if bytes_per_line < width * 4:
        raise ValueError(f"xwd: {bits_per_pixel} bits a pixel packed; 32-bit units expected")
    start = header_size + ncolors * 12
    words = array.array("I")
    words.frombytes(data[start:start + bytes_per_line * height])
    if (byte_order == 0) != (sys.byteorder == "little"):
        words.byteswap()
    stride = bytes_per_line // 4
    px = array.array("I", bytes(4 * width * height))
    for y in range(height):
        px[y * width:(y + 1) * width] = words[y * stride:y * stride + width]
    if px and max(px) > 0xFFFFFF:  # the pad byte, where a server fills it
        for i, v in enumerate(px):
            px[i] = v & 0xFFFFFF
    return Image(width, height, px)


def screenshot(display, window, timeout=20):
    """The contents of a window. (Not of the root window: where windows of
    other visuals are on it, as a GL terminal's, xwd packs the dump in a
    way that squeezes them.)"""
    out = subprocess.run(["xwd", "-id", window, "-silent", "-display", display], capture_output=True,
                         timeout=timeout, check=True).stdout
    return decode_xwd(out)


def decode_png(data):
    """A PNG of 8-bit palette or RGB colour, not interlaced (what frakt-png
    writes), as an Image."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, bits, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [body[i] << 16 | body[i + 1] << 8 | body[i + 2] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if bits != 8 or colour_type not in (2, 3) or interlace:
        raise ValueError(f"PNG: {bits} bits, colour type {colour_type}, interlace {interlace}")
    bpp = 3 if colour_type == 2 else 1
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    px = array.array("I")
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 1:
            px.extend(palette[v] for v in line)
        else:
            px.extend(line[i] << 16 | line[i + 1] << 8 | line[i + 2] for i in range(0, stride, 3))
    return Image(width, height, px)


class Grid:
    """The text cells of a terminal in its window: where cell (0, 0)
    starts and how large a cell is, in pixels, and the window's size."""

    def __init__(self, x, y, cell_w, cell_h, cols, rows, window):
        self.x, self.y, self.cell_w, self.cell_h, self.cols, self.rows = x, y, cell_w, cell_h, cols, rows
        self.window = window

    def rect(self, col0, row0, col1=None, row1=None):
        """The pixels of the cells [col0, col1] x [row0, row1] (inclusive)."""
        col1 = col0 if col1 is None else col1
        row1 = row0 if row1 is None else row1
        return (self.x + col0 * self.cell_w, self.y + row0 * self.cell_h,
                self.x + (col1 + 1) * self.cell_w, self.y + (row1 + 1) * self.cell_h)

    def __str__(self):
        return f"{self.cols}x{self.rows} cells of {self.cell_w}x{self.cell_h} px at +{self.x}+{self.y}"


def find_grid(image, cols, rows):
    """The grid of a terminal whose every cell shows the same colour (the
    test's pattern, reverse-video spaces): the rectangle of that colour
    around the middle of its window, found along the middle row and column,
    divided into cols x rows. Returns (grid, None), or (None, why)."""
    x0, y0, x1, y1 = 0, 0, image.width, image.height
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    colour = image.at(cx, cy)
    left, right, top, bottom = cx, cx, cy, cy
    while left > x0 and image.at(left - 1, cy) == colour:
        left -= 1
    while right + 1 < x1 and image.at(right + 1, cy) == colour:
        right += 1
    while top > y0 and image.at(cx, top - 1) == colour:
        top -= 1
    while bottom + 1 < y1 and image.at(cx, bottom + 1) == colour:
        bottom += 1
    w, h = right + 1 - left, bottom + 1 - top
    if w % cols or h % rows:
        return None, f"the pattern ({hexrgb(colour)}) covers {w}x{h} px, not {cols}x{rows} whole cells"
    return Grid(left, top, w // cols, h // rows, cols, rows, (image.width, image.height)), None
