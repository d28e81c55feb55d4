#!/usr/bin/python3
"""Reads a DXF file with ezdxf (an independent reader) and prints what it
found, one item a line:
  layer NAME COLOR ON|OFF
  3dface LAYER x0 y0 z0 x1 y1 z1 x2 y2 z2 x3 y3 z3
  other TYPE
The layers ezdxf adds by itself ("0", "Defpoints") are printed too; the
caller decides what it expects. Exit code 2 when ezdxf refuses the file."""
import sys

import ezdxf


def main():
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
        else:
            print("other", e.dxftype())
    return 0


if __name__ == "__main__":
    sys.exit(main())
