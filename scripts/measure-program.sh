#!/usr/bin/env bash
# One run of the whole-program figures with the six demo products: start to
# window shown, CPU shown, animating, streaming and hidden, resident memory
# (brommelivantos-appmeasure), the mouse's whole-profile apply against its
# limit (bench_mouse) and the keyboard engine's frame cost (bench_keyboard).
# Usage: scripts/measure-program.sh [BUILD_DIR] [SECONDS_PER_PHASE]
# Builds the three programs first; run it while nothing else builds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-20}
cmake --build "$build" -j2 --target brommelivantos-appmeasure bench_mouse bench_keyboard >/dev/null
echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== brommelivantos-appmeasure $seconds"
QT_QPA_PLATFORM=offscreen dbus-run-session -- "$build/bin/brommelivantos-appmeasure" "$seconds"
echo "== bench_mouse (whole-profile apply)"
BROMMELIVANTOS_SOURCE_DIR=$PWD "$build/bin/bench_mouse" --benchmark_filter='Apply' 2>/dev/null
echo "== bench_keyboard (one frame of the engine)"
BROMMELIVANTOS_SOURCE_DIR=$PWD "$build/bin/bench_keyboard" \
  --benchmark_filter='BM_KeyboardFrame(Static|RingWave|AudioStyle5)$' 2>/dev/null
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
