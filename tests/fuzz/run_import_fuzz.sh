#!/bin/sh
# Builds the DXF and RAW import fuzzers with clang's libFuzzer (ASan and
# UBSan) and runs each for a while, seeded with files of the independent DXF
# writer, a few RAW files and the kept crashers. A crash is copied into
# tests/fuzz/dxf_crashers or tests/fuzz/raw_crashers (the import tests open
# every file there) and fails the run.
# usage: run_import_fuzz.sh [SECONDS] [BUILD_DIR]
set -e
SRC=$(cd "$(dirname "$0")/../.." && pwd)
RUN_SECONDS=${1:-20}
OUT=${2:-$SRC/build/fuzz-import}
CXX=${FUZZ_CXX:-clang++}
mkdir -p "$OUT/obj"

. "$SRC/tests/fuzz/fuzz_build.sh"

status=0
for target in dxf raw; do
  mkdir -p "$OUT/$target/corpus" "$OUT/$target/artifacts"
  # shellcheck disable=SC2086
  $CXX $FLAGS -fsanitize=fuzzer "$SRC/tests/fuzz/${target}_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/${target}_fuzz"
  if [ "$target" = dxf ]; then
    for s in layers mesh polyface polyline blocks mesh4x3 mesh3x5-m mesh4x3-n keyword-layer keyword-face \
        keyword-endsec long-layers colours; do
      /usr/bin/python3 "$SRC/tests/render/dxf_writer.py" "$s" "$OUT/dxf/corpus/$s.DXF"
    done
  else
    printf 'GROUP\n0 0 0 1 0 0 0 1 0\n1,1,1,2,1,1,1,2,1\nNEXT\n 2 2 2 3 2 2 2 3 2\n' > "$OUT/raw/corpus/two.RAW"
    printf '1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000 9.0000\n' > "$OUT/raw/corpus/noname.RAW"
  fi
  set +e
  "$OUT/${target}_fuzz" -max_total_time="$RUN_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$OUT/$target/artifacts/" "$OUT/$target/corpus" "$SRC/tests/fuzz/${target}_crashers"
  result=$?
  set -e
  [ $result -ne 0 ] && status=$result
  for a in "$OUT/$target"/artifacts/crash-* "$OUT/$target"/artifacts/timeout-* "$OUT/$target"/artifacts/oom-*; do
    [ -f "$a" ] && cp "$a" "$SRC/tests/fuzz/${target}_crashers/"
  done
done
exit $status
