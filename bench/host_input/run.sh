#!/usr/bin/env bash
# The host library's line input from a pipe: time to read one long line, by its length.
# Prints figures; never fails. BUILD_DIR names the build folder (default: build).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target input_bench >/dev/null || { echo "input_bench: build failed"; exit 0; }
"$build/bin/input_bench" || echo "input_bench failed"
exit 0
