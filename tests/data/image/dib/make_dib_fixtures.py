#!/usr/bin/env python3
"""Writes the BMP fixtures of the light-image tests (run in this folder).

Each file is laid out by hand from the published BMP layout, so that the
reader is checked against bytes it did not write."""
import struct


def bmp(width, height, bits, rows, off_bits=54, info_size=40, compression=0, extra=b""):
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                       len(pixels), 0, 0, 0, 0) + extra
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, off_bits)
    return head + info + pixels


def row24(pixels, pad_byte=0xEE):
    data = b"".join(bytes(p) for p in pixels)
    return data + bytes([pad_byte]) * (len(pixels) % 4)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# Widths 1 and 3: one and three padding bytes per row (0xEE, never read as a pixel).
write("w1_24.bmp", bmp(1, 2, 24, [row24([(0x01, 0x02, 0x03)]), row24([(0x11, 0x12, 0x13)])]))
write("w3_24.bmp", bmp(3, 2, 24, [row24([(1, 2, 3), (4, 5, 6), (7, 8, 9)]),
                                  row24([(10, 11, 12), (13, 14, 15), (16, 17, 18)])]))
good_rows = [row24([(1, 2, 3), (4, 5, 6)]), row24([(7, 8, 9), (10, 11, 12)])]
# Refusals.
write("offbits_58.bmp", bmp(2, 2, 24, good_rows, off_bits=58))
write("bits16.bmp", bmp(2, 2, 16, [b"\0" * 4, b"\0" * 4]))
write("rle.bmp", bmp(2, 2, 24, good_rows, compression=1))
write("topdown.bmp", bmp(2, -2, 24, good_rows))
write("short_53.bmp", bmp(2, 2, 24, good_rows)[:53])
# Pixel rows cut short: 2 x 2 at 24 bits needs 16 bytes, 10 are there.
write("cut_pixels.bmp", bmp(2, 2, 24, good_rows)[:54 + 10])
# A 124-byte header (masks inside it) with bit fields: passes.
write("v5_bitfields_32.bmp", bmp(1, 1, 32, [bytes([0x10, 0x20, 0x30, 0x40])], off_bits=138,
                                 info_size=124, compression=3, extra=b"\0" * 84))
# What the writer makes of a 2 x 1 image with pixels 0x80112233, 0xFF445566.
write("saved_2x1_32.bmp", bmp(2, 1, 32, [struct.pack("<II", 0x80112233, 0xFF445566)]))
