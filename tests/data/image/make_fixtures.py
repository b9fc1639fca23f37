#!/usr/bin/env python3
"""Writes the image fixtures of tests/image: BMP and TIFF files from the
formats' published layouts (this script), JPEG files with cjpeg
(libjpeg-turbo-progs) and one LZW TIFF page with tiffcp (libtiff-tools).
Run from this folder: python3 make_fixtures.py"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def picture(w, h):
    """A test picture: rows of (r, g, b), top row first."""
    return [[((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), ((x + y) * 37) % 256) for x in range(w)]
            for y in range(h)]


# ---------------------------------------------------------------- BMP

def bmp(name, w, h, bits, rows_bytes, colours=None, clr_used=None, bfsize=None):
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in (colours or []))
    data = b''.join(rows_bytes)
    off = 14 + 40 + len(table)
    size = off + len(data) if bfsize is None else bfsize
    head = struct.pack('<2sIHHI', b'BM', size, 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(data), 2835, 2835,
                       len(colours or []) if clr_used is None else clr_used, 0)
    with open(path(name), 'wb') as f:
        f.write(head + info + table + data)


def pad(row):
    return row + b'\0' * ((4 - len(row) % 4) % 4)


def bmp_fixtures():
    w, h = 7, 3
    # Index images: index = (x + y) mod colours, rows bottom-up.
    grey = lambda n: [(k * 255 // (n - 1),) * 3 for k in range(n)]
    for bits, n in ((1, 2), (4, 16), (8, 256)):
        rows = []
        for y in range(h):
            idx = [(x + y) % n for x in range(w)]
            per = 8 // bits
            out = bytearray()
            for i in range(0, w, per):
                v = 0
                for k in range(per):
                    v = v << bits | (idx[i + k] if i + k < w else 0)
                out.append(v)
            rows.append(pad(bytes(out)))
        bmp('bmp%d_7x3.bmp' % bits, w, h, bits, rows, grey(n))
    # A short colour table: 16 entries, pixels use index 200 and 3.
    rows = [pad(bytes([200, 3, 200, 3, 200, 3, 200])) for _ in range(h)]
    bmp('bmp8_short_table.bmp', w, h, 8, rows, grey(16))
    # 16 bits: all ones, red only, bit 15 clear.
    rows = [pad(struct.pack('<7H', 0xFFFF, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x8000)) for _ in range(h)]
    bmp('bmp16_7x3.bmp', w, h, 16, rows)
    pic = picture(w, h)
    rows = [pad(b''.join(struct.pack('<BBB', b, g, r) for (r, g, b) in pic[h - 1 - y])) for y in range(h)]
    bmp('bmp24_7x3.bmp', w, h, 24, rows)
    rows = [b''.join(struct.pack('<BBBB', b, g, r, (x * 40) % 256) for x, (r, g, b) in enumerate(pic[h - 1 - y]))
            for y in range(h)]
    bmp('bmp32_alpha_7x3.bmp', w, h, 32, rows)
    rows = [b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in pic[h - 1 - y]) for y in range(h)]
    bmp('bmp32_noalpha_7x3.bmp', w, h, 32, rows)
    rows = [pad(b''.join(struct.pack('<BBB', b, g, r) for (r, g, b) in pic[h - 1 - y])) for y in range(h)]
    bmp('bmp24_bfsize0.bmp', w, h, 24, rows, bfsize=0)


# ---------------------------------------------------------------- TIFF

SHORT, LONG = 3, 4


def tiff(name, pages, big=False, loop=False, ifd_first=False):
    """pages: list of dicts with 'tags': {tag: (type, [values])} and
    'chunks': list of bytes (strips or tiles); offsets tag 273/324 and
    counts 279/325 are filled in unless given."""
    e = '>' if big else '<'
    out = bytearray((b'MM' if big else b'II') + struct.pack(e + 'HI', 42, 0))

    def put_values(tp, vals):
        fmt = e + ('H' if tp == SHORT else 'I') * len(vals)
        return struct.pack(fmt, *vals)

    # Chunk data first (unless ifd_first), then arrays, then IFDs.
    data_at = []
    body = bytearray()
    base = 8
    ifd_sizes = [2 + 12 * len(p['tags']) + 2 * 0 + 4 for p in pages]
    if ifd_first:
        base += sum(ifd_sizes) + 64 * len(pages)
    for p in pages:
        offs = []
        for c in p['chunks']:
            offs.append(base + len(body))
            body += c
            if len(body) % 2:
                body += b'\0'
        data_at.append(offs)
    ifds = []
    for p, offs in zip(pages, data_at):
        tags = dict(p['tags'])
        tiled = 322 in tags
        ot, ct = (324, 325) if tiled else (273, 279)
        if ot not in tags:
            tags[ot] = (LONG, offs)
        if ct not in tags:
            tags[ct] = (LONG, [len(c) for c in p['chunks']])
        ifds.append(tags)
    # Arrays that do not fit in 4 bytes go behind the data.
    arrays = bytearray()
    arr_base = base + len(body)
    entries = []
    for tags in ifds:
        ent = []
        for tag in sorted(tags):
            tp, vals = tags[tag]
            raw = put_values(tp, vals)
            if len(raw) <= 4:
                v = raw + b'\0' * (4 - len(raw))
            else:
                v = struct.pack(e + 'I', arr_base + len(arrays))
                arrays += raw
            ent.append(struct.pack(e + 'HHI', tag, tp, len(vals)) + v)
        entries.append(ent)
    def ifd_blob(ifd_at):
        blob = bytearray()
        pos = [ifd_at]
        for ent in entries:
            pos.append(pos[-1] + 2 + 12 * len(ent) + 4)
        for i, ent in enumerate(entries):
            nxt = pos[i + 1] if i + 1 < len(entries) else (pos[i] if loop else 0)
            blob += struct.pack(e + 'H', len(ent)) + b''.join(ent) + struct.pack(e + 'I', nxt)
        out[4:8] = struct.pack(e + 'I', ifd_at)
        return blob

    if ifd_first:
        blob = ifd_blob(8)
        blob += b'\0' * (base - 8 - len(blob))
        out += blob + body + arrays
    else:
        out += body + arrays + ifd_blob(arr_base + len(arrays))
    with open(path(name), 'wb') as f:
        f.write(out)


def rgb_page(w, h, strips, extra=None):
    pic = picture(w, h)
    rows = [b''.join(bytes(p) for p in row) for row in pic]
    per = -(-h // strips)
    chunks = [b''.join(rows[i:i + per]) for i in range(0, h, per)]
    tags = {256: (SHORT, [w]), 257: (SHORT, [h]), 258: (SHORT, [8, 8, 8]), 259: (SHORT, [1]),
            262: (SHORT, [2]), 277: (SHORT, [3]), 278: (SHORT, [per])}
    tags.update(extra or {})
    return {'tags': tags, 'chunks': chunks}


def grey_page(w, h, bits, rows, photometric=1, compression=1, extra=None):
    tags = {256: (SHORT, [w]), 257: (SHORT, [h]), 258: (SHORT, [bits]), 259: (SHORT, [compression]),
            262: (SHORT, [photometric]), 277: (SHORT, [1]), 278: (SHORT, [h])}
    tags.update(extra or {})
    return {'tags': tags, 'chunks': [b''.join(rows)]}


def packbits(data):
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run >= 2:
            out += bytes([(257 - run) & 0xFF, data[i]])
            i += run
        else:
            j = i
            while j < len(data) and j - i < 128 and not (j + 1 < len(data) and data[j + 1] == data[j]):
                j += 1
            j = max(j, i + 1)
            out += bytes([j - i - 1]) + data[i:j]
            i = j
    return bytes(out)


def tiff_fixtures():
    tiff('rgb_le_3strips.tif', [rgb_page(9, 7, 3)])
    tiff('rgb_be_3strips.tif', [rgb_page(9, 7, 3)], big=True)
    page = rgb_page(9, 7, 1)
    page['tags'][279] = (LONG, [5])
    tiff('rgb_wrong_count.tif', [page], ifd_first=True)
    # 1 bit, width 10: two bytes a row; pixel x is white when x + y is even.
    rows = []
    for y in range(4):
        bits = [1 if (x + y) % 2 == 0 else 0 for x in range(10)] + [1] * 6
        rows.append(bytes(int(''.join(map(str, bits[k:k + 8])), 2) for k in (0, 8)))
    tiff('bw1_w10.tif', [grey_page(10, 4, 1, rows)])
    # 4 bit, width 5: nibbles 0..4 (+ row), three bytes a row, low nibble of the third skipped.
    rows = []
    for y in range(3):
        n = [(x + y) % 16 for x in range(5)] + [15]
        rows.append(bytes(n[k] << 4 | n[k + 1] for k in (0, 2, 4)))
    tiff('grey4_w5.tif', [grey_page(5, 3, 4, rows)])
    # Tiled: 32 x 16 RGB, tiles of 16 x 16.
    w, h, tw = 32, 16, 16
    pic = picture(w, h)
    tiles = []
    for tx in range(0, w, tw):
        tiles.append(b''.join(bytes(pic[y][x]) for y in range(h) for x in range(tx, tx + tw)))
    tags = {256: (SHORT, [w]), 257: (SHORT, [h]), 258: (SHORT, [8, 8, 8]), 259: (SHORT, [1]),
            262: (SHORT, [2]), 277: (SHORT, [3]), 322: (SHORT, [tw]), 323: (SHORT, [tw])}
    tiff('rgb_tiled.tif', [{'tags': tags, 'chunks': tiles}])
    # PackBits 8-bit grey with runs.
    w, h = 40, 6
    raw = bytes((x // 8 * 50 + y) % 256 for y in range(h) for x in range(w))
    tiff('grey8_packbits.tif', [grey_page(w, h, 8, [packbits(raw)], compression=32773)])
    with open(path('grey8_packbits.raw'), 'wb') as f:
        f.write(raw)
    # 16-bit grey, little-endian: value = x * 4000 + y * 300.
    w, h = 6, 4
    rows = [struct.pack('<%dH' % w, *[(x * 4000 + y * 300) for x in range(w)]) for y in range(h)]
    tiff('grey16_le.tif', [grey_page(w, h, 16, rows)])
    # CMYK, 8 bits a sample.
    w, h = 4, 2
    cmyk = [bytes([0, 0, 0, 0]), bytes([255, 0, 0, 0]), bytes([0, 255, 0, 0]), bytes([0, 0, 0, 255])]
    rows = [b''.join(cmyk) for _ in range(h)]
    page = grey_page(w, h, 8, rows, photometric=5)
    page['tags'][258] = (SHORT, [8, 8, 8, 8])
    page['tags'][277] = (SHORT, [4])
    tiff('cmyk.tif', [page])
    # 48 bits, little-endian: high bytes are the colour.
    w, h = 3, 2
    rows = [b''.join(struct.pack('<3H', 0x10 + 0x0100 * (0x40 * x), 0x20 + 0x0100 * 0x80, 0x30 + 0x0100 * 0xC0)
                     for x in range(w)) for _ in range(h)]
    page = grey_page(w, h, 16, rows, photometric=2)
    page['tags'][258] = (SHORT, [16, 16, 16])
    page['tags'][277] = (SHORT, [3])
    tiff('rgb48_le.tif', [page])
    # A big-endian ImageWidth of 300 as SHORT count 1, 1 row of 8-bit grey.
    tiff('grey8_be_w300.tif', [grey_page(300, 1, 8, [bytes(range(256)) + bytes(44)])], big=True)
    # An IFD whose next pointer points back to itself.
    tiff('loop_ifd.tif', [rgb_page(4, 2, 1)], loop=True)
    # Two pages: LZW (by tiffcp) then raw.
    tiff('page_raw.tif', [rgb_page(8, 6, 1)])
    big_page = rgb_page(12, 10, 1)
    tiff('page_for_lzw.tif', [big_page])
    subprocess.run(['tiffcp', '-c', 'lzw', path('page_for_lzw.tif'), path('page_lzw.tif')], check=True)
    subprocess.run(['tiffcp', path('page_lzw.tif'), path('page_raw.tif'), path('two_pages_lzw_raw.tif')], check=True)
    for n in ('page_raw.tif', 'page_for_lzw.tif', 'page_lzw.tif'):
        os.remove(path(n))


# ---------------------------------------------------------------- JPEG

def ppm(name, w, h, grey=False):
    pic = picture(w, h)
    with open(name, 'wb') as f:
        if grey:
            f.write(b'P5 %d %d 255\n' % (w, h))
            f.write(bytes((r + g + b) // 3 for row in pic for (r, g, b) in row))
        else:
            f.write(b'P6 %d %d 255\n' % (w, h))
            f.write(b''.join(bytes(p) for row in pic for p in row))


def cjpeg(out, src, *args):
    subprocess.run(['cjpeg', '-quality', '85', '-baseline', *args, '-outfile', path(out), src], check=True)


def jpeg_fixtures():
    tmp = path('tmp_src')
    ppm(tmp + '.pgm', 24, 16, grey=True)
    ppm(tmp + '.ppm', 24, 16)
    ppm(tmp + '17.ppm', 17, 9)
    cjpeg('grey.jpg', tmp + '.pgm')
    cjpeg('rgb444.jpg', tmp + '.ppm', '-sample', '1x1')
    cjpeg('rgb420.jpg', tmp + '.ppm', '-sample', '2x2')
    cjpeg('rgb420_17x9.jpg', tmp + '17.ppm', '-sample', '2x2')
    cjpeg('rgb420_restart4.jpg', tmp + '.ppm', '-sample', '2x2', '-restart', '4B')
    subprocess.run(['cjpeg', '-quality', '85', '-progressive', '-outfile', path('progressive.jpg'), tmp + '.ppm'],
                   check=True)
    for n in ('.pgm', '.ppm', '17.ppm'):
        os.remove(tmp + n)
    with open(path('rgb420.jpg'), 'rb') as f:
        data = f.read()
    exif = b'Exif\0\0' + b'II*\0' + struct.pack('<I', 8) + b'\0' * 6
    app1 = b'\xFF\xE1' + struct.pack('>H', len(exif) + 2) + exif
    with open(path('rgb420_app1.jpg'), 'wb') as f:
        f.write(data[:2] + app1 + data[2:])
    # The scan cut off in the middle: no EOI.
    sos = data.index(b'\xFF\xDA')
    with open(path('rgb420_cut.jpg'), 'wb') as f:
        f.write(data[:sos + (len(data) - sos) // 2])


if __name__ == '__main__':
    bmp_fixtures()
    tiff_fixtures()
    jpeg_fixtures()
