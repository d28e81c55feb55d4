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
# KVX.INI quotes the directories (so blanks, commas and parentheses stay);
# a double quote cannot be written there, and the program keeps at most 99
# characters of a directory in its own form (C:\...\SUPPORT: 10 more).
case "$dir" in
  *'"'*) echo "$0: the program directory's path holds a double quote: $dir" >&2; exit 1 ;;
esac
if [ ${#dir} -gt 89 ]; then
  echo "$0: the program directory's path is longer than 89 characters: $dir" >&2
  exit 1
fi
mkdir -p "$dir/SUPPORT" "$dir/WORK" "$dir/SCENE" "$dir/INCLUDE"
cp -R "$src/support/." "$dir/SUPPORT/"
rm -f "$dir/SUPPORT/KVX.INI.in"
cp /usr/share/fonts/opentype/terminus/terminus-normal.otb "$dir/TERMINUS.OTB"
if [ -x "$build/povbridge" ]; then
  cp "$build/povbridge" "$dir/povbridge"
fi
# Directories are written in host form; the program turns them into its own.
# awk takes the directory as plain text (sed would read & and | in it).
PROGRAM_DIR="$dir" awk '{
  out = ""; line = $0; key = "@PROGRAM_DIR@"
  while ((at = index(line, key)) > 0) {
    out = out substr(line, 1, at - 1) ENVIRON["PROGRAM_DIR"]; line = substr(line, at + length(key))
  }
  print out line
}' "$src/support/KVX.INI.in" > "$dir/KVX.INI"
