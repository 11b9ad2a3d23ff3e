#!/usr/bin/env bash
# Builds the fuzz targets (clang++ 14, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time: scripts/fuzz.sh [seconds per target, default 20] [workers, default 1].
# With several workers a target runs that many fuzzing processes at once on one shared corpus.
# Prints executions and crashes per target; fails when any target crashed. FUZZ_TARGETS="a b" runs
# only those targets. The seed corpora in fuzz/corpus/ are read only; the corpus a run grows is
# kept in build/fuzz-work/<target>/corpus, its logs and crash inputs in .../logs and .../artifacts
# until the next run. A target fuzzes with fuzz/<target>.dict when there is one, else json.dict.
# FUZZ_FAST_SECONDS=N gives the fast targets (all but those that drive the application's screens
# and stores, which run a few hundred inputs a second) N seconds instead. FUZZ_RUNS=N ends a target
# once its workers have run about N inputs in all, when that comes before its time is up.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
workers=${2:-1}
scripts/install-deps.sh
root=$PWD
build=$(realpath -m "${BUILD_DIR:-build/fuzz}")
work=$(realpath -m "${FUZZ_WORK:-build/fuzz-work}")
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DMYORVANE_FUZZ=ON -DMYORVANE_TESTS=OFF -DMYORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

# Allocation and release stacks are kept five frames deep: recording the default thirty took a
# sixth of the screen targets' time. A crash input kept in artifacts/ shows the full stacks when
# run again by hand.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0:malloc_context_size=5
# What the font library keeps for the whole process is left to it (see the file).
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
targets=${FUZZ_TARGETS:-$(cd "$build/fuzz" && ls fuzz_* 2>/dev/null | sed 's/^fuzz_//' | sort)}
[ -n "$targets" ] || { echo "no fuzz targets were built" >&2; exit 1; }
# These targets hand work to other threads (the web client's queue, URL sessions), which free some
# of it after the input has returned; libFuzzer would then scan the whole heap for leaks after
# nearly every input. Their leaks are left to LeakSanitizer at exit and to the suite.
no_leak_check=" bridge open_url push "
slow=" bridge open_url push store_entry "
fast_seconds=${FUZZ_FAST_SECONDS:-$seconds}
runs=()
[ -n "${FUZZ_RUNS:-}" ] && runs=("-runs=$(( (FUZZ_RUNS + workers - 1) / workers ))")

failed=0
printf '%-16s %14s %8s\n' target executions crashes
for t in $targets; do
  dir="$work/$t"
  rm -rf "$dir/logs" "$dir/artifacts"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/logs"
  # Device homes on a memory file system when there is one: the stores flush every write.
  homes=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "$dir")/myorvane-fuzz-XXXXXX")
  seeds=()
  [ -d "$root/fuzz/corpus/$t" ] && seeds=("$root/fuzz/corpus/$t")
  dict="$root/fuzz/json.dict"
  [ -f "$root/fuzz/$t.dict" ] && dict="$root/fuzz/$t.dict"
  leaks=1
  case "$no_leak_check" in *" $t "*) leaks=0 ;; esac
  budget=$fast_seconds
  schedule=()
  # Each input of the slow targets reaches some twenty thousand coverage features; the entropic
  # schedule's bookkeeping of them took a third of every run, the plain schedule a fraction of it.
  case "$slow" in *" $t "*) budget=$seconds; schedule=(-entropic=0) ;; esac
  # Each worker is its own process with its own device home and its own log; the application's
  # console output is dropped, the fuzzer's and the sanitizers' reports stay.
  (cd "$dir/logs" && TMPDIR="$homes" "$build/fuzz/fuzz_$t" -jobs="$workers" -workers="$workers" \
      -max_total_time="$budget" -close_fd_mask=3 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -detect_leaks="$leaks" -dict="$dict" -artifact_prefix="$dir/artifacts/" "${schedule[@]}" "${runs[@]}" \
      "$dir/corpus" "${seeds[@]}" \
      >/dev/null 2>&1) || true
  rm -rf "$homes"
  execs=$(cat "$dir"/logs/fuzz-*.log 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s+=$1} END {print s+0}')
  crashes=$(ls "$dir/artifacts" | wc -l)
  printf '%-16s %14s %8s\n' "$t" "$execs" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    failed=1
    for f in "$dir"/artifacts/*; do echo "  $f"; done
  fi
done
exit $failed
