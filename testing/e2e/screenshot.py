"""Pictures of the screen read from the X server's frame buffer, cut to a window and kept as PNG.

run-scenario starts Xvfb with its frame buffer in a file (-fbdir), named by ORV_E2E_FRAMEBUFFER:
that file holds what the screen shows, every window as drawn. Asking the server for the pixels
instead (xwd, GetImage) reads a window that lies wholly inside another one, as a message box lies
inside its form, as black. The file is in the X Window Dump format: a header of big-endian 32-bit
fields, a name, a colour map, then the pixels. Only the true-colour layouts an Xvfb screen of depth
24 uses (24 or 32 bits a pixel) are read here.
"""

import os
import struct
import subprocess
import zlib

HEADER_FIELDS = 25


def capture_root():
    """The whole screen as it is now, as an X Window Dump."""
    with open(os.environ["ORV_E2E_FRAMEBUFFER"], "rb") as framebuffer:
        return framebuffer.read()


def window_place(window_id):
    """(x, y, width, height) of the X window `window_id` on the screen."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window_id)], check=True,
                         capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def crop(picture, x, y, width, height):
    """The part of `picture` (width, height, rows) inside the rectangle, cut to the screen."""
    screen_width, screen_height, rows = picture
    left, top = max(x, 0), max(y, 0)
    right, bottom = min(x + width, screen_width), min(y + height, screen_height)
    return right - left, bottom - top, [row[3 * left:3 * right] for row in rows[top:bottom]]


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
    width, height, rows = crop(decode(capture_root()), *window_place(window_id))
    with open(path, "wb") as out:
        out.write(png(width, height, rows))
    colours = set()
    for row in rows[::4]:
        for i in range(0, len(row), 12):
            colours.add(row[i:i + 3])
    return len(colours)


def save_screen(path):
    """Writes the picture of the whole screen to `path` as PNG."""
    with open(path, "wb") as out:
        out.write(png(*decode(capture_root())))
