#!/usr/bin/python3
"""Reads a DXF file with ezdxf (an independent reader) and prints what it
found, one item a line:
  layer NAME COLOR ON|OFF
  3dface LAYER x0 y0 z0 x1 y1 z1 x2 y2 z2 x3 y3 z3
  cell x0 y0 z0 .. x3 y3 z3   (each cell of a polygon mesh, ezdxf's
                              vertices, also the cells that close it)
  polyline x0 y0 z0 x1 ..     (each 2D or 3D polyline, its vertices in world
                              coordinates: a 2D one's at its elevation, taken
                              out of its object coordinates by ezdxf's OCS)
  other TYPE
  audit ERRORS FIXES          (with --audit: ezdxf's audit of the file)
The layers ezdxf adds by itself ("0", "Defpoints") are printed too; the
caller decides what it expects. Exit code 2 when ezdxf refuses the file."""
import sys

import ezdxf
from ezdxf.math import OCS, Vec3


def print_mesh_cells(mesh):
    rows, columns = mesh.dxf.m_count, mesh.dxf.n_count
    row_cells = rows if mesh.is_m_closed else rows - 1
    column_cells = columns if mesh.is_n_closed else columns - 1
    for i in range(row_cells):
        for j in range(column_cells):
            corners = [(i, j), ((i + 1) % rows, j), ((i + 1) % rows, (j + 1) % columns), (i, (j + 1) % columns)]
            points = [mesh.get_mesh_vertex(c).dxf.location for c in corners]
            print("cell", " ".join(repr(float(c)) for p in points for c in p))


def print_polyline(e):
    points = [Vec3(p) for p in e.points()]
    if e.is_2d_polyline:
        ocs = OCS(e.dxf.get("extrusion", (0, 0, 1)))
        if e.dxf.hasattr("elevation"):
            points = [p.replace(z=Vec3(e.dxf.elevation).z) for p in points]
        points = [ocs.to_wcs(p) for p in points]
    print("polyline", " ".join(repr(float(c)) for p in points for c in p))


def main():
    audit = "--audit" in sys.argv[2:]
    try:
        doc = ezdxf.readfile(sys.argv[1])
    except (IOError, ezdxf.DXFError) as err:
        print("error", err)
        return 2
    for layer in doc.layers:
        print("layer", layer.dxf.name, layer.dxf.color, "ON" if layer.is_on() else "OFF")
    for e in doc.modelspace():
        if e.dxftype() == "3DFACE":
            corners = [e.dxf.get(name) for name in ("vtx0", "vtx1", "vtx2", "vtx3")]
            numbers = " ".join(repr(float(c)) for v in corners for c in v)
            print("3dface", e.dxf.layer, numbers)
        elif e.dxftype() == "POLYLINE" and e.is_polygon_mesh:
            print_mesh_cells(e)
        elif e.dxftype() == "POLYLINE" and (e.is_2d_polyline or e.is_3d_polyline):
            print_polyline(e)
        else:
            print("other", e.dxftype())
    if audit:
        auditor = doc.audit()
        print("audit", len(auditor.errors), len(auditor.fixes))
        for error in auditor.errors:
            print("error", error.message)
    return 0


if __name__ == "__main__":
    sys.exit(main())
