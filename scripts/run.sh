#!/usr/bin/env bash
# Builds the application with the default compiler (release) and runs it; with no arguments it
# plays the demo store visit against its own loopback servers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMYORVANE_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target myorvane
if [ $# -eq 0 ]; then set -- demo; fi
exec "$build/tools/myorvane" "$@"
