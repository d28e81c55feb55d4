#!/bin/sh
# Lays out a program directory: KVX.INI with absolute directories, the support
# files, the font, the ray-tracer bridge and the work and scene directories.
# Usage: prepare-program-dir.sh PROGRAM_DIR BUILD_DIR
set -e
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM_DIR BUILD_DIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
mkdir -p "$dir/SUPPORT" "$dir/WORK" "$dir/SCENE" "$dir/INCLUDE"
cp -R "$src/support/." "$dir/SUPPORT/"
rm -f "$dir/SUPPORT/KVX.INI.in"
cp /usr/share/fonts/opentype/terminus/terminus-normal.otb "$dir/TERMINUS.OTB"
if [ -x "$build/povbridge" ]; then
  cp "$build/povbridge" "$dir/povbridge"
fi
# Directories are written in host form; the program turns them into its own.
sed -e "s|@PROGRAM_DIR@|$dir|g" "$src/support/KVX.INI.in" > "$dir/KVX.INI"
