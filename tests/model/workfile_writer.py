#!/usr/bin/env python3
"""Writes KVX work files byte by byte from the layout table, independently of
the program, for the work-file tests.

usage: workfile_writer.py SCENARIO OUT.KVX
Prints a JSON object with the offsets the tests need ("objects": the end
offset of every object record, "layers_at", "objects_at", "size").
"""
import json
import struct
import sys

HEADER = b"Quorvantessilarium 2.0A work file!\0"
assert len(HEADER) == 35


def i32(v):
    return struct.pack("<i", v)


def f64(v):
    return struct.pack("<d", v)


def vec(x, y, z):
    return f64(x) + f64(y) + f64(z)


def text(s, size):
    b = s.encode("latin-1") if isinstance(s, str) else s
    assert len(b) <= size
    return b + b"\0" * (size - len(b))


def view(view_type, area, grid, cam=(0, 4, -10), fov=45.0, world=0, pitch=0.0, heading=0.0,
         elevation=(0, 0, 0)):
    """A 668-byte viewport image; derived fields are written as zeros."""
    b = b""
    b += vec(*cam)                      # 0 CAM
    b += vec(0, 0, 0)                   # 24 TAR
    b += vec(0, 1, 0)                   # 48 UP
    b += vec(0, 0, 0)                   # 72 camera_space_point
    b += vec(1, 0, 0) + vec(0, 1, 0) + vec(0, 0, -1)  # 96 U V W
    b += i32(1) + i32(grid > 1) + i32(0) + i32(1) + i32(1) + i32(0)  # 168 switches
    b += i32(0) + i32(0) + i32(0)       # 192 extents, visit_action
    b += i32(0) * 4                     # 204 pick box
    b += i32(1)                         # 220 camera_defined
    b += f64(0) + f64(0)                # 224 last screen
    b += vec(0, 0, 0)                   # 240 last unprojected
    b += f64(fov)                       # 264 FOV
    b += f64(0) * 4                     # 272 extents
    b += b"\0" * 12                     # 304 spare
    b += i32(0)                         # 316 COORDINATES
    b += b"\0" * 12                     # 320 spare
    b += i32(world)                     # 332 WORLD
    b += vec(*elevation)                # 336 ELEVATION
    b += i32(view_type)                 # 360 VIEW
    b += i32(1)                         # 364 visible
    b += i32(1) + i32(2) + i32(3)       # 368 axis numbers
    b += f64(grid) * 3 + f64(grid / 2) * 3  # 380 GRID xyz, SNAP xyz
    b += f64(0)                         # 428 scale
    b += f64(pitch) + f64(heading)      # 436
    b += f64(0) * 4                     # 452 cos/sin
    b += f64(area)                      # 484 AREA
    b += f64(0)                         # 492 half_width
    b += f64(0)                         # 500 perspective factor
    b += b"\0" * 8                      # 508 spare
    b += f64(0) * 3                     # 516 cam angles
    b += f64(0) * 6                     # 540 camera angle terms
    b += b"\0" * 8                      # 588 spare
    b += i32(0) + i32(0)                # 596 half px
    b += f64(0) * 4                     # 604 screen rect
    b += f64(0) * 2                     # 636 centre
    b += f64(0) * 2                     # 652 pen
    assert len(b) == 668, len(b)
    return b


def render_options():
    b = text("+QR", 56)
    b += i32(7) + i32(64) + i32(1) + i32(1)
    b += f64(0.25) + f64(0.5) + f64(0.75)   # background
    b += f64(0.1) + f64(0.2) + f64(0.3)     # fog colour
    b += f64(150.0)                         # fog distance
    ints = [3, 16, 9, 2, 1, 1, 0, 4, 1, 640, 480, 0, 1, 1, 1, 1, 20, 1000, 0, 1, 1, 1, 0, 1]
    b += b"".join(i32(v) for v in ints)
    b += f64(0.3) + f64(1.0) + f64(0.0)
    assert len(b) == 248
    return b


SETTINGS = [1, 0, 1, 0, 5, 1, 0, 12, 14, 0, 1, 3, 7, 9, 2, 0, 0, 1, 0, 1, 1, 1]


def layer(name, texture, flags, color):
    b = text(name, 40) + text(texture, 21) + bytes([flags]) + b"\0\0" + i32(color) + i32(0)
    assert len(b) == 72
    return b


def obj(layer_index, type_, name, flags, record):
    return i32(layer_index) + i32(type_) + text(name, 40) + bytes([flags]) + record


def poly(points, subtype=1, flags=0, n=16, m=16, count=None):
    b = i32(0) + vec(1, 2, 3) + vec(4, 5, 6) + f64(90.0) + i32(subtype) + bytes([flags]) + b"\0" * 3
    b += i32(8) + i32(n) + i32(m) + i32(len(points) if count is None else count)
    assert len(b) == 84
    return b + b"".join(vec(*p) for p in points)


def triangle(a, b_, c):
    return vec(*a) + vec(*b_) + vec(*c)


def face(a, b_, c, d):
    return vec(*a) + vec(*b_) + vec(*c) + vec(*d)


def primitive(kind, radius, file_name=""):
    b = text(file_name, 16) + vec(1, 2, 3) + vec(1, 1, 1) + vec(1, 1, 1) + vec(0, 45, 0)
    b += i32(12) + i32(0) + i32(kind) + f64(radius) + f64(0.5) + f64(3.0) + bytes([4]) + b"\0" * 3
    assert len(b) == 152
    return b


def light(flags, x):
    b = bytes([flags]) + b"\0" * 3 + vec(x, 10, -5) + vec(1, 1, 1)
    b += i32(16) + i32(4) + i32(4) + i32(1) + f64(1.0) + f64(1.0) + vec(0, 0, 0)
    b += f64(35.0) + f64(40.0) + i32(10)
    assert len(b) == 128
    return b


def model(scenario):
    """Returns (layers, current, objects) for a scenario."""
    layers = [layer("Layer#1", "", 0x80, 15),
              layer("Walls", "Stone1", 0x80 | 0x02, 4),
              layer("Hidden", "", 0x00 | 0x08, 9)]
    objects = [
        obj(0, 4, "", 1, primitive(1, 2.5)),                               # sphere, oldest of 0
        obj(0, 2, "Glass", 2, triangle((0, 0, 0), (1, 0, 0), (0, 1, 0))),  # newest of layer 0
        obj(1, 1, "Gold", 0, poly([(0, 0, 0), (1, 1, 0), (2, 0, 0)], flags=1)),
        obj(1, 3, "", 3, face((0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1))),
        obj(1, 5, "", 0, light(4, 7.0)),
        obj(2, 1, "", 0, poly([])),                                         # no vertices
        obj(2, 1, "Mesh", 0, poly([(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)], subtype=5, n=1, m=1)),
    ]
    current = 1
    if scenario == "bad-layer-index":
        objects.insert(1, obj(7, 2, "", 0, triangle((0, 0, 0), (1, 0, 0), (0, 1, 0))))
    elif scenario == "bad-type":
        objects.insert(3, i32(1) + i32(9) + b"\0" * 41 + b"\0" * 64)
    elif scenario == "huge-count":
        objects.insert(2, obj(1, 1, "", 0, poly([], count=0x7FFFFFFF)))
    elif scenario == "negative-count":
        objects.insert(2, obj(1, 1, "", 0, poly([], count=-3)))
    elif scenario == "short-solid":
        objects.insert(2, obj(1, 1, "", 0, poly([(0, 0, 0)] * 3, subtype=6)))
    elif scenario == "bad-mesh":
        objects.insert(2, obj(1, 1, "", 0, poly([(0, 0, 0)] * 3, subtype=5, n=4, m=4)))
    elif scenario == "nan":
        objects.insert(2, obj(1, 2, "", 0, triangle((float("nan"), 0, 0), (1, 0, 0), (0, 1, 0))))
    elif scenario == "long-texts":
        layers[1] = layer(b"N" * 40, b"T" * 21, 0x80 | 0x0F, 300)
        layers[2] = layer("Hidden", "", 0x00, -5)
        objects[1] = obj(0, 2, b"X" * 40, 0xFF, triangle((0, 0, 0), (1, 0, 0), (0, 1, 0)))
    elif scenario == "layer-colours":
        # Past a 16-colour screen's palette, and negative, with flag bits
        # no command sets.
        layers[1] = layer("C200", "", 0x80 | 0x02, 200)
        layers[2] = layer("Minus", "", 0x80 | 0x40 | 0x10, -255)
    elif scenario == "bad-current":
        current = 99
    return layers, current, objects


def cube(x, y, z, size):
    b = text("", 16) + vec(x, y, z) + vec(size, size, size) + vec(1, 1, 1) + vec(0, 0, 0)
    b += i32(8) + i32(0) + i32(6) + f64(0) + f64(0) + f64(0) + bytes([0]) + b"\0" * 3
    assert len(b) == 152
    return b


def cubes():
    """One FRONT viewport; cubes for the selection tests (see the tests)."""
    layers = [layer("Layer#1", "", 0x80, 15), layer("Two", "", 0x80, 12), layer("Off", "", 0x00, 10)]
    objects = [
        obj(0, 4, "", 0, cube(0, 0, 0, 4)),    # B: older, behind A
        obj(0, 4, "", 0, cube(0, 0, 0, 2)),    # A: the head of layer 0
        obj(1, 4, "", 0, cube(5, 0, 0, 1)),    # C
        obj(1, 4, "", 0, cube(5, 3, 0, 1)),    # D
        obj(2, 4, "", 0, cube(0, 0, 0, 3)),    # on the layer that is off
    ]
    return layers, 0, objects


def build(scenario):
    layout, active = 6, 2
    views = [view(1, 10.0, 1.0), view(5, 20.0, 2.0, cam=(1, 5, -12), fov=60.0),
             view(3, 5.0, 0.5), view(8, 10.0, 1.0)]
    if scenario == "bad-views":
        layout, active = 99, 17
        views = [view(77, 0.0, -1.0), view(5, float("nan"), float("inf"), fov=1e300, pitch=1e300),
                 view(3, -4.0, 0.0), view(9, 10.0, 1.0)]
    layers, current, objects = model(scenario)
    if scenario == "cubes":
        layout, active = 1, 1
        views = [view(5, 10.0, 1.0)] * 4
        layers, current, objects = cubes()
    if scenario == "big":
        # Many objects on a TOP view: a save that takes a while.
        layout, active = 1, 1
        views = [view(1, 10.0, 1.0)] * 4
        objects = [obj(0, 2, "", 0, triangle((i % 100, i // 100, 0), (i % 100 + 1, i // 100, 0),
                                             (i % 100, i // 100 + 1, 0))) for i in range(100000)]
        layers, current = layers[:1], 0
    if scenario in ("layers-32000", "layers-32001"):
        # A full layer table, and one more; an object on the first and the last.
        n = int(scenario[-5:])
        layers = [layer("L%d" % i, "", 0x80, 15) for i in range(n)]
        objects = [obj(0, 2, "", 0, triangle((0, 0, 0), (1, 0, 0), (0, 1, 0))),
                   obj(n - 1, 2, "", 0, triangle((0, 0, 0), (1, 0, 0), (0, 1, 0)))]
        current = n - 1
    if scenario in ("zero-layers", "negative-layers", "many-layers"):
        count = {"zero-layers": 0, "negative-layers": -5, "many-layers": 40000}[scenario]
    else:
        count = len(layers)
    head = HEADER
    if scenario == "lower-header":
        head = HEADER.lower()
    data = head + i32(layout) + i32(active) + b"".join(views) + render_options()
    data += b"".join(i32(v) for v in SETTINGS) + i32(0) * 3
    assert len(data) == 3063
    data += i32(count) + i32(current)
    layers_at = len(data)
    data += b"".join(layers)
    objects_at = len(data)
    ends = []
    data = bytearray(data)  # appended in place: big models stay quick to write
    for o in objects:
        data += o
        ends.append(len(data))
    data += i32(-1)
    return bytes(data), {"layers_at": layers_at, "objects_at": objects_at, "objects": ends, "size": len(data)}


def main():
    scenario, out = sys.argv[1], sys.argv[2]
    data, info = build(scenario)
    with open(out, "wb") as f:
        f.write(data)
    print(json.dumps(info))


if __name__ == "__main__":
    main()
