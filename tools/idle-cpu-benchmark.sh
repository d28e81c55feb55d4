#!/bin/sh
# Prints the CPU that kvx uses while it waits for input for 10 s, with the
# headless host and with the window host (in Xvfb). Not a test: a number for a
# person to read; it should be well under 1% of a core.
# Usage: tools/idle-cpu-benchmark.sh [BUILD_DIR [PROGRAM]]
#   BUILD_DIR defaults to build/run, PROGRAM to kvx (platform_demo also works).
set -e
cd "$(dirname "$0")/.."
build=${1:-build/run}
program=${2:-kvx}
exe="$(cd "$build" && pwd)/$program"
[ -x "$exe" ] || { echo "no $exe: build first (./run.sh or cmake --build $build)" >&2; exit 2; }
dir="$build/idle-benchmark"
rm -rf "$dir"
sh tools/prepare-program-dir.sh "$dir" "$build"
dir=$(cd "$dir" && pwd)
ticks=$(getconf CLK_TCK)
seconds=10

# CPU ticks (user + system) of a process.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

measure() {
  label=$1
  pid=$2
  sleep 1
  kill -0 "$pid" 2>/dev/null || { echo "$label: the program ended early" >&2; return 1; }
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v l="$label" \
    'BEGIN { printf "%s: %.2f%% of a core (%.2f s of CPU in %d s)\n", l, 100 * d / t / s, d / t, s }'
}

# Headless: the script only sleeps, so the program waits at its prompt.
printf 'sleep %d\n' $(((seconds + 5) * 1000)) > "$dir/idle.script"
(cd "$dir" && exec env KVX_SCRIPT="$dir/idle.script" KVX_WATCHDOG=60 ASAN_OPTIONS=detect_leaks=0 \
  "$exe" >/dev/null 2>&1 </dev/null) &
measure "headless host" $!

# Window host in a virtual X server.
fifo="$dir/display.fifo"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display < "$fifo"
(cd "$dir" && exec env DISPLAY=":$display" KVX_WATCHDOG=60 ASAN_OPTIONS=detect_leaks=0 \
  "$exe" >/dev/null 2>&1 </dev/null) &
measure "window host" $!
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
