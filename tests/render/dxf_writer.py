#!/usr/bin/python3
"""Writes DXF files with ezdxf (an independent writer) for the DXF import
tests, one scenario a call.

usage: dxf_writer.py SCENARIO OUT.DXF
  layers    header settings ($ORTHOMODE 1, $COORDS 2, $SHADEDGE 3, $SHADEDIF 70,
            $ELEVATION 2.5), layers WALLS (3), ROOF (5, off), DOOR (1);
            a face on WALLS, one on a layer that is not in the table
  mesh      a 4 x 3 polygon mesh, vertex k at (k // 3, k % 3, k)
  polyface  a unit cube as a polyface mesh: 8 vertices, 6 four-sided faces,
            and a triangle polyface of 3 vertices, 1 face
  polyline  a closed 3D polyline of 4 points and one of a single point
  blocks    a block BOX holding a face, inserted twice, and a face of its own
"""
import sys

import ezdxf


def layers(doc, msp):
    doc.header["$ORTHOMODE"] = 1
    doc.header["$COORDS"] = 2
    doc.header["$SHADEDGE"] = 3
    doc.header["$SHADEDIF"] = 70
    doc.header["$ELEVATION"] = 2.5
    doc.layers.add("WALLS", color=3)
    doc.layers.add("ROOF", color=5).off()
    doc.layers.add("DOOR", color=1)
    msp.add_3dface([(0, 0, 0), (4, 0, 0), (4, 0, 3), (0, 0, 3)], dxfattribs={"layer": "WALLS"})
    msp.add_3dface([(1, 2, 3), (4, 5, 6), (7, 8, 9)], dxfattribs={"layer": "NOWHERE"})


def mesh(doc, msp):
    m = msp.add_polymesh((4, 3))
    for k in range(12):
        m.set_mesh_vertex((k // 3, k % 3), (k // 3, k % 3, k))


def polyface(doc, msp):
    pf = msp.add_polyface()
    p = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    for f in [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]:
        pf.append_face([p[i] for i in f])
    pf.optimize()
    tri = msp.add_polyface()
    tri.append_face([(5, 0, 0), (6, 0, 0), (5, 1, 0)])


def polyline(doc, msp):
    msp.add_polyline3d([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 2)], close=True)
    msp.add_polyline3d([(9, 9, 9)])


def blocks(doc, msp):
    box = doc.blocks.new(name="BOX")
    box.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    msp.add_blockref("BOX", (10, 0, 0))
    msp.add_blockref("BOX", (20, 0, 0))
    msp.add_3dface([(0, 0, 5), (1, 0, 5), (1, 1, 5), (0, 1, 5)])


def main():
    scenario, out = sys.argv[1], sys.argv[2]
    doc = ezdxf.new("R12")
    {"layers": layers, "mesh": mesh, "polyface": polyface, "polyline": polyline,
     "blocks": blocks}[scenario](doc, doc.modelspace())
    doc.saveas(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
