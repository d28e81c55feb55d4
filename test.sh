#!/bin/sh
# Installs what is missing, builds with warnings as errors under AddressSanitizer
# and UBSan, and runs the whole suite.
set -e
cd "$(dirname "$0")"
sh tools/setup-deps.sh
# Includes flow one way through src/; the check names each one that does not.
python3 tools/check-layering.py
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKVX_WERROR=ON -DKVX_SANITIZE=ON >/dev/null
cmake --build build/test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"
