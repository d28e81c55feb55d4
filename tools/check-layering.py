#!/usr/bin/env python3
"""Checks that the #include lines of src/ follow the direction of flow.

A file under src/DIR/ may include headers of DIR itself and of the
directories ALLOWED[DIR] names. Every other include is printed as

    src/FILE:LINE -> TARGET

and the check exits with 1. Usage: tools/check-layering.py [SRC_DIR]
"""
import os
import re
import sys

# The direction of flow:
#   platform <- core <- model <- shell <- render, modelling <- app
# Each row names every directory its files may include besides their own.
ALLOWED = {
    "platform": [],
    "core": ["platform"],
    "model": ["core", "platform"],
    "shell": ["model", "core", "platform"],
    "render": ["shell", "model", "core", "platform"],
    "modelling": ["shell", "model", "core", "platform"],
    "app": ["render", "modelling", "shell", "model", "core", "platform"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUFFIXES = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp")


def target_dir(target, including_dir):
    """The src/ directory an include names: DIR/... or a path relative to the file."""
    first = target.split("/", 1)[0]
    if "/" in target and first in ALLOWED:
        return first
    resolved = os.path.normpath(os.path.join(including_dir, target)).replace(os.sep, "/")
    return resolved.split("/", 1)[0]


def check(src):
    offences = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            area = rel.split("/", 1)[0] if "/" in rel else ""
            allowed = ALLOWED.get(area, [])
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    to = target_dir(target, os.path.dirname(rel))
                    if to == area or to in allowed:
                        continue
                    offences.append(f"src/{rel}:{number} -> {target}")
    return offences


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    offences = check(os.path.normpath(src))
    for o in offences:
        print(o)
    if offences:
        print(f"{len(offences)} include(s) against the direction of flow "
              f"(the table is ALLOWED in tools/check-layering.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
