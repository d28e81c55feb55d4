# Sourced by the fuzz scripts: sets FLAGS and LIBS and compiles every library
# source (not main.cpp, not the tools) into $OUT/obj with clang's fuzzer
# instrumentation, rebuilding what is newer than its object or was built with
# other flags. Needs SRC, OUT and CXX. The sources' directory is given to the
# compiler through CPATH, so that a blank or a parenthesis in its path stays
# one word; file names go to xargs one a line.
export CPATH="$SRC/src"
FLAGS="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined $(pkg-config --cflags sdl2 freetype2 libpng)"
LIBS="$(pkg-config --libs sdl2 freetype2 libpng)"
mkdir -p "$OUT/obj"
if [ "$(cat "$OUT/flags.txt" 2>/dev/null)" != "$CXX $FLAGS" ]; then
  rm -f "$OUT"/obj/*.o
  echo "$CXX $FLAGS" > "$OUT/flags.txt"
fi
find "$SRC/src" -name '*.cpp' ! -path '*/tools/*' ! -name main.cpp > "$OUT/sources.txt"
while read -r s; do
  o="$OUT/obj/$(echo "$s" | sed "s|$SRC/src/||; s|/|_|g").o"
  if [ ! -f "$o" ] || [ "$s" -nt "$o" ]; then printf '%s\n%s\n' "$s" "$o"; fi
done < "$OUT/sources.txt" > "$OUT/todo.txt"
# Objects of sources that no longer exist would be linked in: drop them.
sed "s|$SRC/src/||; s|/|_|g; s|^|$OUT/obj/|; s|\$|.o|" "$OUT/sources.txt" > "$OUT/objects.txt"
for o in "$OUT"/obj/*.o; do
  [ -f "$o" ] && ! grep -qxF "$o" "$OUT/objects.txt" && rm -f "$o"
done
# shellcheck disable=SC2086
xargs -r -d '\n' -n 2 -P 4 sh -c "$CXX $FLAGS -fsanitize=fuzzer-no-link -c \"\$0\" -o \"\$1\"" < "$OUT/todo.txt"
