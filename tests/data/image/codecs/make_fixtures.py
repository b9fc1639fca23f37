#!/usr/bin/python3
"""Writes the fixtures of the TGA, PCX, PNM, PRW and text-image tests from the
formats' published layouts, and checks with python3-pil (where it reads the
format) that each file shows the picture it was made from.
Run from this folder: python3 make_fixtures.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The test picture, 3 x 2, top row first: (r, g, b, a). Channels are
# multiples of 8 so that 16-bit files hold them exactly.
PIC = [[(248, 0, 0, 255), (0, 248, 0, 128), (0, 0, 248, 255)],
       [(248, 248, 248, 0), (0, 0, 0, 255), (16, 32, 64, 255)]]
W, H = 3, 2


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def rows(top_first):
    return PIC if top_first else list(reversed(PIC))


# ---------------------------------------------------------------- TGA

def tga_header(image_type, depth, descriptor, map_type=0, map_len=0, map_bits=0, id_len=0, map_first=0):
    return struct.pack('<BBBHHBHHHHBB', id_len, map_type, image_type, map_first, map_len, map_bits,
                       10, 0, W, H, depth, descriptor)


def px(p, depth, alpha_bit=True):
    r, g, b, a = p
    if depth == 24:
        return bytes([b, g, r])
    if depth == 32:
        return bytes([b, g, r, a])
    w = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
    if alpha_bit and a >= 128:
        w |= 0x8000
    return struct.pack('<H', w)


def rle_packets(values):
    """A raw packet of one pixel (0x00), then runs of one (0x80) and the rest raw."""
    out = b''
    for i, v in enumerate(values):
        out += (b'\x00' if i % 2 == 0 else b'\x80') + v
    return out


def tga_true(name, depth, top_first, rle=False, descriptor_alpha=None, image_id=b''):
    alpha_bits = {16: 1, 24: 0, 32: 8}[depth] if descriptor_alpha is None else descriptor_alpha
    desc = alpha_bits | (0x20 if top_first else 0)
    values = [px(p, depth, alpha_bits != 0) for row in rows(top_first) for p in row]
    data = rle_packets(values) if rle else b''.join(values)
    write(name, tga_header(10 if rle else 2, depth, desc, id_len=len(image_id)) + image_id + data)


# Palette: the picture's six colours; indexes in picture order.
PALETTE = [p for row in PIC for p in row]


def tga_mapped(name, top_first, rle=False, map_bits=24):
    if map_bits == 24:
        cmap = b''.join(bytes([b, g, r]) for (r, g, b, a) in PALETTE)
    else:
        cmap = b''.join(px(p, 16) for p in PALETTE)
    index = {p: i for i, p in enumerate(PALETTE)}
    values = [bytes([index[p]]) for row in rows(top_first) for p in row]
    data = rle_packets(values) if rle else b''.join(values)
    desc = 0x20 if top_first else 0
    write(name, tga_header(9 if rle else 1, 8, desc, 1, len(PALETTE), map_bits) + cmap + data)


tga_true('tga24.tga', 24, False)
tga_true('tga24_top.tga', 24, True, image_id=b'id text')
tga_true('tga32.tga', 32, False)
tga_true('tga32_top.tga', 32, True)
tga_true('tga16.tga', 16, False)
tga_true('tga16_noalpha.tga', 16, True, descriptor_alpha=0)
tga_true('tga24_rle.tga', 24, False, rle=True)
tga_true('tga32_rle.tga', 32, True, rle=True)
tga_true('tga16_rle.tga', 16, False, rle=True)
tga_mapped('tga8_map.tga', False)
tga_mapped('tga8_map_top.tga', True)
tga_mapped('tga8_map_rle.tga', False, rle=True)
tga_mapped('tga8_map16.tga', False, map_bits=16)


# ---------------------------------------------------------------- PCX

def pcx_header(bits, planes, bpl, palette16=b''):
    h = struct.pack('<BBBBHHHHHH', 10, 5, 1, bits, 0, 0, W - 1, H - 1, 72, 72)
    h += palette16.ljust(48, b'\0') + b'\0' + bytes([planes]) + struct.pack('<HH', bpl, 1)
    return h.ljust(128, b'\0')


def pcx_rle(raw):
    """Runs of equal bytes as count bytes (crossing lines and planes), single
    bytes below 0xC0 as they are."""
    out, i = b'', 0
    while i < len(raw):
        j = i
        while j < len(raw) and raw[j] == raw[i] and j - i < 63:
            j += 1
        n = j - i
        if n > 1 or raw[i] >= 0xC0:
            out += bytes([0xC0 | n, raw[i]])
        else:
            out += bytes([raw[i]])
        i = j
    return out


def pcx24(name, cross):
    """With cross, runs go on across planes and scan lines (one stream, as
    the format's reader expands it); else each plane line is encoded alone."""
    lines = []
    for row in PIC:
        for c in range(3):
            lines.append(bytes(p[c] for p in row) + b'\x00')  # 4 bytes per line, the fourth carries no pixel
    data = pcx_rle(b''.join(lines)) if cross else b''.join(pcx_rle(l) for l in lines)
    write(name, pcx_header(8, 3, 4) + data)


def pcx8(name, trailer=12):
    index = {p: i for i, p in enumerate(PALETTE)}
    raw = b''.join(bytes(index[p] for p in row) + b'\x00' for row in PIC)
    pal = b''.join(bytes([r, g, b]) for (r, g, b, a) in PALETTE).ljust(768, b'\0')
    write(name, pcx_header(8, 1, 4) + pcx_rle(raw) + bytes([trailer]) + pal)


def pcx1(name):
    write(name, pcx_header(1, 1, 2, b'\x00\x00\x00\xff\xff\xff') + pcx_rle(b'\xa0\x00\x40\x00'))


pcx24('pcx24.pcx', False)
pcx24('pcx24_cross.pcx', True)
pcx8('pcx8.pcx')
pcx8('pcx8_trailer0.pcx', trailer=0)
pcx1('pcx1.pcx')


# ---------------------------------------------------------------- PNM

def opaque(p):
    return p[:3]


write('p1.pbm', b'P1\n# one bit\n3 2\n1 0 1\n0 1 0\n')
write('p2.pgm', b'P2\n3 2\n15\n15 0 7\n1 2 3\n')
write('p3.ppm', b'P3\n# made by hand\n3 2\n255\n' +
      b'\n'.join(b' '.join(b'%d %d %d' % opaque(p) for p in row) for row in PIC) + b'\n')
write('p3_crlf.ppm', b'P3\r\n3 2\r\n255\r\n' +
      b'\r\n'.join(b' '.join(b'%d %d %d' % opaque(p) for p in row) for row in PIC) + b'\r\n')
write('p4.pbm', b'P4\n10 2\n' + bytes([0b10100000, 0b11000000, 0b01010000, 0b00000000]))
write('p5.pgm', b'P5\n3 2\n255\n' + bytes([0, 128, 255, 10, 20, 30]))
P6_DATA = b''.join(bytes(opaque(p)) for row in PIC for p in row)
write('p6.ppm', b'P6\n3 2\n255\n' + P6_DATA)
write('p6_oneline.ppm', b'P6 3 2 255\n' + P6_DATA)
write('p6_16bit.ppm', b'P6\n3 2\n65535\n' + b''.join(struct.pack('>H', c * 257) for c in P6_DATA))
write('p2_max0.pgm', b'P2\n1 1\n0\n0\n')


# ---------------------------------------------------------------- PRW

def prw(name):
    """80 x 80: the top row red (one run), the second row a literal of
    alternating green and blue, then a run of white."""
    data = b'\x00\x00' + b'\xd0\xff\x00\x00'
    data += bytes([0x50]) + b''.join(b'\x00\xff\x00' if i % 2 == 0 else b'\x00\x00\xff' for i in range(80))
    data += b'\xff\xff\xff\xff'
    write(name, data)


prw('picture.prw')


# ---------------------------------------------------------------- text images

def signed(v):
    return v - (1 << 32) if v >= 1 << 31 else v


def text_image():
    lines = [';Width', str(W), ';Height', str(H), ';Data']
    for row in reversed(PIC):  # the image's own order: bottom row first
        for (r, g, b, a) in row:
            lines.append('%10d' % signed(a << 24 | r << 16 | g << 8 | b))
    return ''.join(l + '\r\n' for l in lines)


write('text_utf16.txt', b'\xff\xfe' + text_image().encode('utf-16-le'))
write('text_sjis.txt', text_image().encode('cp932'))
write('text_huge.txt', b';Width\r\n999999999\r\n;Height\r\n999999999\r\n;Data\r\n-1\r\n')


# ---------------------------------------------------------------- check

def check():
    # PIL reads three-plane PCX lines only without padding bytes, so the
    # 24-bit PCX files are checked by the tests alone.
    try:
        from PIL import Image
    except ImportError:
        return
    for name, alpha in [('tga24.tga', False), ('tga24_top.tga', False), ('tga32.tga', True), ('tga32_top.tga', True),
                        ('tga24_rle.tga', False), ('tga32_rle.tga', True), ('tga8_map.tga', False),
                        ('tga8_map_rle.tga', False), ('pcx8.pcx', False), ('p3.ppm', False),
                        ('p6.ppm', False), ('p6_oneline.ppm', False)]:
        im = Image.open(os.path.join(HERE, name)).convert('RGBA')
        got = [[im.getpixel((x, y)) for x in range(W)] for y in range(H)]
        want = [[p if alpha else opaque(p) + (255,) for p in row] for row in PIC]
        assert got == want, (name, got)


check()


# ---------------------------------------------------------------- platform coder

def platform_pictures():
    from PIL import Image
    im = Image.new('RGBA', (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), PIC[y][x])
    im.save(os.path.join(HERE, 'alpha.png'))
    im.convert('RGB').save(os.path.join(HERE, 'indexed.gif'))


platform_pictures()
