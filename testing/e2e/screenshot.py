"""Pictures of the screen taken from the X server with xwd, cut to a window and kept as PNG.

xwd writes the X Window Dump format: a header of big-endian 32-bit fields, the window's name, a
colour map, then the pixels. Only the true-colour layouts an Xvfb screen of depth 24 uses (24 or 32
bits a pixel) are read here.
"""

import struct
import subprocess
import zlib

HEADER_FIELDS = 25


def capture_root():
    return subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout


def capture_window(window_id):
    """What the screen shows over the window's rectangle. A dump of the root walks the windows one
    by one and reads a window lying wholly inside another one of the same colour map as black;
    `-screen` reads the screen itself."""
    return subprocess.run(["xwd", "-id", str(window_id), "-screen", "-silent"], check=True,
                          capture_output=True).stdout


def decode(dump):
    """(width, height, rows of RGB bytes) from an xwd dump of a true-colour screen."""
    if len(dump) < HEADER_FIELDS * 4:
        raise ValueError("xwd dump shorter than its header")
    fields = struct.unpack(">25I", dump[:HEADER_FIELDS * 4])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_rgb, _entries, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"xwd dump of format {pixmap_format}, {bits_per_pixel} bits a pixel")
    start = header_size + ncolors * 12
    if len(dump) < start + bytes_per_line * height:
        raise ValueError("xwd dump shorter than its pixels")
    order = "little" if byte_order == 0 else "big"
    size = bits_per_pixel // 8

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        line = dump[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        row = bytearray(width * 3)
        for x in range(width):
            p = int.from_bytes(line[x * size:(x + 1) * size], order)
            row[3 * x] = (p >> shifts[0]) & 0xFF
            row[3 * x + 1] = (p >> shifts[1]) & 0xFF
            row[3 * x + 2] = (p >> shifts[2]) & 0xFF
        rows.append(bytes(row))
    return width, height, rows


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def save_window(path, window_id):
    """Writes the picture of a window to `path` as PNG; returns how many distinct colours it
    holds, so that a caller can tell a drawn window from a blank one."""
    width, height, rows = decode(capture_window(window_id))
    with open(path, "wb") as out:
        out.write(png(width, height, rows))
    colours = set()
    for row in rows[::4]:
        for i in range(0, len(row), 12):
            colours.add(row[i:i + 3])
    return len(colours)
