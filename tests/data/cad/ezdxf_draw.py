"""Writes the small drawings of the DXF drawing tests with ezdxf (R12), one
entity (or one case) per file, named after the case.

usage: ezdxf_draw.py <folder>
"""
import sys

import ezdxf


def text(rotation):
    def add(msp):
        msp.add_text("MWMW", dxfattribs={"height": 16, "insert": (-20, -10, 0), "rotation": rotation, "color": 1})
    return add


CASES = {
    "line_red": lambda msp: msp.add_line((-80, -50, 0), (80, -50, 0), dxfattribs={"color": 1}),
    "line_blue": lambda msp: msp.add_line((-80, -50, 0), (80, -50, 0), dxfattribs={"color": 5}),
    "face_green": lambda msp: msp.add_3dface([(-50, -50, 0), (50, -50, 0), (50, 50, 0), (-50, 50, 0)],
                                             dxfattribs={"color": 3}),
    "arc_blue": lambda msp: msp.add_arc((0, 0, 0), 60, 0, 180, dxfattribs={"color": 5}),
    "point_flat": lambda msp: msp.add_point((0, 0, 0), dxfattribs={"color": 1}),
    "point_thick": lambda msp: msp.add_point((0, 0, -20), dxfattribs={"color": 1, "thickness": 50}),
    "circle_thick": lambda msp: msp.add_circle((0, 0, 0), 60, dxfattribs={"color": 1, "thickness": 40}),
    "text_0": text(0),
    "text_30": text(30),
    "text_90": text(90),
    "text_200": text(200),
}


def blocks(doc, msp):
    mark = doc.blocks.new(name="Mark")
    mark.add_line((-80, 50, 0), (80, 50, 0), dxfattribs={"color": 5})
    msp.add_line((-80, -50, 0), (80, -50, 0), dxfattribs={"color": 1})
    msp.add_blockref("Mark", (0, 0, 0))


def main(folder):
    for name, add in CASES.items():
        doc = ezdxf.new("R12")
        add(doc.modelspace())
        doc.saveas("%s/%s.dxf" % (folder, name))
    doc = ezdxf.new("R12")
    blocks(doc, doc.modelspace())
    doc.saveas("%s/block.dxf" % folder)


if __name__ == "__main__":
    main(sys.argv[1])
