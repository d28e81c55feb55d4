#!/bin/sh
# Builds the texture-library fuzzer with clang's libFuzzer (ASan and UBSan)
# and runs it for a while, seeded with libraries of the program's own record
# writer and the kept crashers. A crash is copied into
# tests/fuzz/texture_crashers (the texture tests open every file there) and
# fails the run.
# usage: run_texture_fuzz.sh [SECONDS] [BUILD_DIR] [WORKERS]
set -e
SRC=$(cd "$(dirname "$0")/../.." && pwd)
RUN_SECONDS=${1:-20}
OUT=${2:-$SRC/build/fuzz-texture}
JOBS=${3:-1}
CXX=${FUZZ_CXX:-clang++}
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/artifacts"
OUT=$(cd "$OUT" && pwd)

. "$SRC/tests/fuzz/fuzz_build.sh"
# shellcheck disable=SC2086
$CXX $FLAGS -fsanitize=fuzzer "-DTEXTURE_FUZZ_SUPPORT=\"$SRC/support\"" "$SRC/tests/fuzz/texture_fuzz.cpp" \
  "$OUT"/obj/*.o $LIBS -o "$OUT/texture_fuzz"

KVX_TEXTURE_SEEDS="$OUT/corpus" "$OUT/texture_fuzz"

set +e
# Forked workers write their logs into the current directory.
cd "$OUT"
if [ "$JOBS" -gt 1 ]; then
  # Every crash of a longer run is kept, not only the first.
  "$OUT/texture_fuzz" -max_total_time="$RUN_SECONDS" -timeout=10 -rss_limit_mb=2048 -fork="$JOBS" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$OUT/artifacts/" "$OUT/corpus" "$SRC/tests/fuzz/texture_crashers"
else
  "$OUT/texture_fuzz" -max_total_time="$RUN_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$OUT/artifacts/" "$OUT/corpus" "$SRC/tests/fuzz/texture_crashers"
fi
status=$?
set -e
for a in "$OUT"/artifacts/crash-* "$OUT"/artifacts/timeout-* "$OUT"/artifacts/oom-* "$OUT"/artifacts/leak-*; do
  if [ -f "$a" ]; then
    cp "$a" "$SRC/tests/fuzz/texture_crashers/"
    status=1
  fi
done
exit $status
