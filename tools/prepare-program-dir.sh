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
mkdir -p "$dir/SUPPORT" "$dir/WORK" "$dir/SCENE" "$dir/INCLUDE" "$dir/.installed"
# Files a user is meant to edit are installed like configuration files: a copy
# of what was installed last is kept in .installed/, and a file that differs
# from it was edited, so it stays and the new one is put beside it as NAME.new.
install_config() {  # NEW_FILE TARGET
  last="$dir/.installed/$(basename "$2")"
  if [ -e "$2" ] && ! cmp -s "$2" "$1" && { [ ! -e "$last" ] || ! cmp -s "$2" "$last"; }; then
    cp "$1" "$2.new"
    echo "$0: kept your edited $2; the one installed now is $2.new" >&2
  else
    cp "$1" "$2"
    rm -f "$2.new"
  fi
  cp "$1" "$last"
}
for f in "$src"/support/*; do
  name=$(basename "$f")
  case "$name" in
    KVX.INI.in) ;;
    INCLUDE.DAT|COLORS.DAT|TEXTURES.DAT) install_config "$f" "$dir/SUPPORT/$name" ;;
    *) cp -R "$f" "$dir/SUPPORT/" ;;
  esac
done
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
}' "$src/support/KVX.INI.in" > "$dir/.installed/KVX.INI.made"
# A KVX.INI that names another program directory (the checkout moved) is of
# no use any more; one edited here for this directory stays.
if [ -e "$dir/KVX.INI" ] && ! grep -qF "\"$dir" "$dir/KVX.INI"; then
  mv "$dir/KVX.INI" "$dir/KVX.INI.old"
  echo "$0: $dir/KVX.INI named another directory; it is now KVX.INI.old" >&2
fi
install_config "$dir/.installed/KVX.INI.made" "$dir/KVX.INI"
rm -f "$dir/.installed/KVX.INI.made"
