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
  meshMxN[-m|-n|-mn]  an M x N polygon mesh, vertex (i, j) at (i, j, 10 i + j),
            open or closed in its M (-m), its N (-n) or both directions (-mn)
  keyword-layer    a LINE on a layer named POLYLINE, then three faces
  keyword-face     a TEXT "3DFACE", then three faces
  keyword-endsec   a TEXT "ENDSEC", then three faces
            (the faces at (k, 0, 0), (k + 1, 0, 0), (k + 1, 1, 0), (k, 1, k))
  long-layers  four 45-character layer names: A... and B... differ in their
            first 39 characters, C...1 and C...2 only after them; a face on each
  colours   layers C1 .. C255 with colours 1 .. 255, the even ones off
  polyline2d  2D polylines at elevations and extrusions: elevation 5; extrusion
            (0, 0, -1) and elevation 2; (1, 1, 1) and 1.5; (0.01, 0, 1) near the
            z axis, closed; (0, -1, 0); then a 3D polyline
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


def grid(doc, msp, scenario):
    size, _, close = scenario[4:].partition("-")
    m_count, n_count = (int(k) for k in size.split("x"))
    m = msp.add_polymesh((m_count, n_count))
    for i in range(m_count):
        for j in range(n_count):
            m.set_mesh_vertex((i, j), (i, j, 10 * i + j))
    m.close("m" in close, "n" in close)


def three_faces(msp):
    for k in range(3):
        msp.add_3dface([(k, 0, 0), (k + 1, 0, 0), (k + 1, 1, 0), (k, 1, k)])


def keyword_layer(doc, msp):
    doc.layers.add("POLYLINE")
    msp.add_line((0, 0, 0), (1, 1, 1), dxfattribs={"layer": "POLYLINE"})
    three_faces(msp)


def keyword_text(word):
    def scenario(doc, msp):
        msp.add_text(word)
        three_faces(msp)
    return scenario


LONG = "L" * 30


def long_layers(doc, msp):
    names = [LONG + "A" * 15, LONG + "B" * 15, LONG + "C" * 14 + "1", LONG + "C" * 14 + "2"]
    for k, name in enumerate(names):
        doc.layers.add(name, color=k + 1)
        msp.add_3dface([(k, 0, 0), (k, 1, 0), (k, 1, 1)], dxfattribs={"layer": name})


def colours(doc, msp):
    for c in range(1, 256):
        layer = doc.layers.add("C%d" % c, color=c)
        if c % 2 == 0:
            layer.off()


def polyline2d(doc, msp):
    square = [(0, 0), (3, 0), (3, 3)]
    for extrusion, elevation, close in [((0, 0, 1), 5, False), ((0, 0, -1), 2, False), ((1, 1, 1), 1.5, False),
                                        ((0.01, 0, 1), -4, True), ((0, -1, 0), 0.5, False)]:
        msp.add_polyline2d(square, close=close,
                           dxfattribs={"elevation": (0, 0, elevation), "extrusion": extrusion})
    msp.add_polyline3d([(1, 2, 3), (4, 5, 6)])


def main():
    scenario, out = sys.argv[1], sys.argv[2]
    doc = ezdxf.new("R12")
    if scenario.startswith("mesh") and scenario != "mesh":
        grid(doc, doc.modelspace(), scenario)
    else:
        {"layers": layers, "mesh": mesh, "polyface": polyface, "polyline": polyline,
         "blocks": blocks, "keyword-layer": keyword_layer, "keyword-face": keyword_text("3DFACE"),
         "keyword-endsec": keyword_text("ENDSEC"), "long-layers": long_layers,
         "colours": colours, "polyline2d": polyline2d}[scenario](doc, doc.modelspace())
    doc.saveas(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
