#!/usr/bin/env bash
# Builds the benchmarks in Release (-O2, the default g++) and runs every one of them; each program
# runs its subjects side by side with their floors and ends with the ratios against the targets.
#
#   scripts/bench.sh                 all benchmarks, 5 repetitions each, interleaved, medians
#   REPS=10 scripts/bench.sh         more repetitions
#   scripts/bench.sh reply           only the programs whose area is named (reply, command, ...)
#
# Anything after "--" goes to every program (Google Benchmark flags, e.g. --benchmark_filter=2MB).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DMYORVANE_BENCH=ON -DMYORVANE_TESTS=OFF
export CCACHE_BASEDIR="$PWD"
cmake --build "$build" -j "${JOBS:-$(nproc)}"

areas=()
extra=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; extra=("$@"); break; fi
  areas+=("$1"); shift
done
if [ ${#areas[@]} -eq 0 ]; then
  for exe in "$build"/bench/bench_*; do
    [ -x "$exe" ] && areas+=("$(basename "$exe" | sed 's/^bench_//')")
  done
fi
for area in "${areas[@]}"; do
  echo "=== $area ==="
  "$build/bench/bench_$area" --benchmark_repetitions="${REPS:-5}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    ${extra[@]+"${extra[@]}"}
done
