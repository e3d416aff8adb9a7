#!/usr/bin/env bash
# Runs every benchmark of a build configured with -DGATEWARDEN_BENCH=ON and prints its figures.
# A benchmark that fails is reported and the others still run; the script then exits 1.
set -uo pipefail
BUILD_DIR=${1:-build-bench}
cd "$(dirname "$0")/.."
found=0
failed=()
for bench in "$BUILD_DIR"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench")"
  "$bench" || { echo "== $(basename "$bench") failed (exit $?)"; failed+=("$(basename "$bench")"); }
done
[ "$found" = 1 ] || echo "bench: no benchmarks in $BUILD_DIR/bench"
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed: ${failed[*]}"
  exit 1
fi
