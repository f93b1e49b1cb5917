#!/usr/bin/env bash
# The model client's overhead: generate_content against the stand-in on loopback, next to a bare
# libcurl POST of the same body on one reused connection, in the same run. Prints; never fails.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
cmake --build "$build" --target genai_bench -j "$(nproc)" >/dev/null || { echo "genai_bench: build failed"; exit 0; }
"$build/bin/genai_bench" "$@" || echo "genai_bench: run failed"
exit 0
