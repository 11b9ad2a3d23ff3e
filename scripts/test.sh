#!/usr/bin/env bash
# Builds the whole suite with clang++ 14 under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= -DCMAKE_C_FLAGS_DEBUG= \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DMYORVANE_SANITIZE=ON -DMYORVANE_SHARED=ON -DMYORVANE_TESTS=ON "$@"
export CCACHE_BASEDIR="$PWD"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
# CI also runs every fuzz target for a bounded time, before the suite (FUZZ_SECONDS=N asks for it
# elsewhere too): 20 seconds for the targets that drive the application's screens and stores, 6
# for the fast ones, about four minutes in all.
if [ "${CI:-}" = "true" ] || [ -n "${FUZZ_SECONDS:-}" ]; then
  FUZZ_FAST_SECONDS=${FUZZ_FAST_SECONDS:-6} scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
fi
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
ctest --test-dir "$build" -j "${JOBS:-$(nproc)}" --output-on-failure --no-tests=error
