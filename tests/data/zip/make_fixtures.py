#!/usr/bin/env python3
# Writes the ZIP fixtures of this folder field by field from the ZIP layout
# (local headers, central directory, end record), without a ZIP library, so
# each file holds exactly the bytes a test expects. Run it from this folder.
import struct
import zlib

DOS_TIME, DOS_DATE = 0x6000, 0x5A8C  # 2025-04-12 12:00:00


def entry(name, data=b"", flags=0, method=0, made_by=20, ext_attr=0, payload=None, usize=None):
    """One entry: payload is what follows the local header (data itself when stored)."""
    if payload is None:
        payload = data if method == 0 else deflate(data)
    return dict(name=name, crc=zlib.crc32(data), csize=len(payload), usize=len(data) if usize is None else usize,
                flags=flags, method=method, made_by=made_by, ext_attr=ext_attr, payload=payload)


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def archive(entries):
    out, central = b"", b""
    for e in entries:
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e["flags"], e["method"], DOS_TIME, DOS_DATE,
                           e["crc"], e["csize"], e["usize"], len(e["name"]), 0) + e["name"] + e["payload"]
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e["made_by"], 20, e["flags"], e["method"],
                               DOS_TIME, DOS_DATE, e["crc"], e["csize"], e["usize"], len(e["name"]), 0, 0, 0, 0,
                               e["ext_attr"], offset) + e["name"]
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    return out + central + end


def write(name, entries):
    with open(name, "wb") as f:
        f.write(archive(entries))


UNIX = 3 << 8 | 20
write("empty.zip", [])
write("cp932_name.zip", [entry("日本語.txt".encode("cp932"), b"cp932\n")])
write("utf8_name.zip", [entry("日本語.txt".encode("utf-8"), b"utf-8\n", flags=0x0800)])
write("tree.zip", [entry(b"dir/"), entry(b"dir/a.txt", b"A" * 100, method=8), entry(b"b.txt", b"B\n"),
                   entry(b"./dir/sub/c", b"no dot\n")])
write("dotdot.zip", [entry(b"ok.txt", b"ok\n"), entry(b"../x", b"x\n")])
write("dotdot_backslash.zip", [entry(b"a\\..\\..\\x", b"x\n")])
write("absolute.zip", [entry(b"/tmp/x", b"x\n")])
write("drive.zip", [entry(b"C:\\x", b"x\n")])
write("unc.zip", [entry(b"\\\\server\\share\\x", b"x\n")])
write("symlink.zip", [entry(b"link", b"/etc/passwd", made_by=UNIX, ext_attr=0o120777 << 16)])
write("fifo.zip", [entry(b"pipe", b"", made_by=UNIX, ext_attr=0o010644 << 16)])
write("encrypted.zip", [entry(b"secret.txt", b"secret\n", flags=1, payload=bytes(range(12)) + b"secret\n")])
write("bomb.zip", [entry(b"zeros.bin", bytes(1 << 20), method=8)])
write("bomb_small_header.zip", [entry(b"zeros.bin", bytes(1 << 20), method=8, usize=100)])
write("empty_name.zip", [entry(b"", b"x\n")])
write("twice.zip", [entry(b"a.txt", b"1\n"), entry(b"a.txt", b"2\n")])
write("model.3mf", [entry(b"[Content_Types].xml", b"<Types/>\n", method=8), entry(b"_rels/.rels", b"<Relationships/>\n"),
                    entry(b"3D/3dmodel.model", b"<model unit=\"millimeter\"/>\n", method=8)])
write("scene.zae", [entry(b"manifest.xml", b"<dae_root>scene.dae</dae_root>\n"),
                    entry(b"scene.dae", b"<COLLADA/>\n", method=8)])
