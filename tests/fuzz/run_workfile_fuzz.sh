#!/bin/sh
# Builds the work-file fuzzer with clang's libFuzzer (ASan and UBSan) and runs
# it for a while, seeded with the files of the independent test writer and the
# kept crashers. A crash is copied into tests/fuzz/crashers (the regression
# test opens every file there) and fails the run.
# usage: run_workfile_fuzz.sh [SECONDS] [BUILD_DIR]
set -e
SRC=$(cd "$(dirname "$0")/../.." && pwd)
RUN_SECONDS=${1:-20}
OUT=${2:-$SRC/build/fuzz}
CXX=${FUZZ_CXX:-clang++}
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/artifacts"

. "$SRC/tests/fuzz/fuzz_build.sh"
# shellcheck disable=SC2086
$CXX $FLAGS -fsanitize=fuzzer "$SRC/tests/fuzz/workfile_fuzz.cpp" "$OUT"/obj/*.o $LIBS -o "$OUT/workfile_fuzz"

# Seeds: every scenario of the test writer.
for s in model bad-layer-index bad-type huge-count negative-count short-solid bad-mesh nan \
         long-texts bad-current bad-views zero-layers lower-header; do
  python3 "$SRC/tests/model/workfile_writer.py" "$s" "$OUT/corpus/$s.KVX" > /dev/null
done

set +e
"$OUT/workfile_fuzz" -max_total_time="$RUN_SECONDS" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$OUT/artifacts/" "$OUT/corpus" "$SRC/tests/fuzz/crashers"
status=$?
set -e
for a in "$OUT"/artifacts/crash-* "$OUT"/artifacts/timeout-* "$OUT"/artifacts/oom-*; do
  [ -f "$a" ] && cp "$a" "$SRC/tests/fuzz/crashers/"
done
exit $status
