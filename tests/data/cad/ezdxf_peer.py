"""Writes the peer drawings of the DXF reader's tests with ezdxf and lists
what ezdxf reads back from each: one line per entity of the kinds the
reader keeps (grouped by kind in the reader's list order, file order within
a kind), then one line per other kind with its count.

usage: ezdxf_peer.py <folder>   writes peer_R12.dxf, peer_R2000.dxf and a
                                .txt listing beside each
"""
import sys
from collections import Counter

import ezdxf

KEPT = ["LINE", "POINT", "CIRCLE", "ARC", "SOLID", "TEXT", "POLYLINE", "3DFACE", "INSERT"]


def num(*values):
    return " ".join("%.17g" % v for v in values)


def head(e):
    return "%s %s %d" % (e.dxftype(), e.dxf.layer, e.dxf.color)


def listed(e):
    t = e.dxftype()
    if t == "LINE":
        return head(e) + " " + num(*e.dxf.start, *e.dxf.end, e.dxf.thickness)
    if t == "POINT":
        return head(e) + " " + num(*e.dxf.location)
    if t == "CIRCLE":
        return head(e) + " " + num(*e.dxf.center, e.dxf.radius, e.dxf.thickness)
    if t == "ARC":
        return head(e) + " " + num(*e.dxf.center, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)
    if t == "TEXT":
        return head(e) + " " + num(*e.dxf.insert, e.dxf.height, e.dxf.rotation) + " " + e.dxf.text
    if t == "POLYLINE":
        points = [c for v in e.vertices for c in v.dxf.location]
        return head(e) + " %d %d %d %d " % (e.dxf.flags, e.dxf.m_count, e.dxf.n_count, len(e.vertices)) + num(*points)
    if t == "3DFACE":
        return head(e) + " " + num(*e.dxf.vtx0, *e.dxf.vtx1, *e.dxf.vtx2, *e.dxf.vtx3)
    if t == "INSERT":
        return head(e) + " " + e.dxf.name + " " + num(*e.dxf.insert)
    return None


def draw(version):
    doc = ezdxf.new(version)
    doc.layers.add("Walls", color=3)
    msp = doc.modelspace()
    mark = doc.blocks.new(name="Mark")
    mark.add_line((0, 0), (1, 1))
    mark.add_circle((0, 0), 0.5)
    msp.add_line((0, 0, 0), (10.125, 3.3, -1.75), dxfattribs={"layer": "Walls", "color": 1})
    msp.add_line((1e-7, 2.5, 0), (123456.789, -0.1, 7), dxfattribs={"thickness": 2})
    msp.add_point((0.1, 0.2, 0.3))
    msp.add_circle((5, 5, 0), 2.25, dxfattribs={"thickness": 1.5, "color": 5})
    msp.add_arc((1, 2, 0), 3, 30, 300)
    msp.add_text("Peer text", dxfattribs={"height": 2.5, "insert": (3, 4, 0), "rotation": 15})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 1)])
    mesh = msp.add_polymesh(size=(3, 4))
    for m in range(3):
        for n in range(4):
            mesh.set_mesh_vertex((m, n), (m, n, m * n / 7.0))
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    msp.add_blockref("Mark", (20, 20, 0))
    msp.add_blockref("Mark", (30, 0, 0))
    if version != "R12":
        msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
        msp.add_spline([(0, 0, 0), (1, 1, 0), (2, 0, 0), (3, 1, 0)])
        msp.add_lwpolyline([(5, 5), (6, 6)])
    return doc


def main(folder):
    for version in ("R12", "R2000"):
        path = "%s/peer_%s.dxf" % (folder, version)
        draw(version).saveas(path)
        read = ezdxf.readfile(path)
        lines, skipped = {k: [] for k in KEPT}, Counter()
        for e in read.modelspace():
            text = listed(e)
            if text is None:
                skipped[e.dxftype()] += 1
            else:
                lines[e.dxftype()].append(text)
        with open(path[:-4] + ".txt", "w", encoding="utf-8", newline="\n") as out:
            for kind in KEPT:
                for text in lines[kind]:
                    out.write(text + "\n")
            for kind in sorted(skipped):
                out.write("SKIP %s %d\n" % (kind, skipped[kind]))


if __name__ == "__main__":
    main(sys.argv[1])
