#!/bin/sh
# Installs what is missing, builds, prepares the program directory and starts kvx.
set -e
cd "$(dirname "$0")"
sh tools/setup-deps.sh
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the program directory needs: the test programs and benchmarks are
# ./test.sh's.
cmake --build build/run -j"$(nproc)" --target kvx povbridge
sh tools/prepare-program-dir.sh build/program build/run
cd build/program
exec ../run/kvx "$@"
