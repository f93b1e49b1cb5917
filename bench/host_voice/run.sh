#!/usr/bin/env bash
# The host library's voice on SDL's dummy driver (real time, no sound card): what speak() costs
# for short and long texts, and how soon its sound starts and how soon silence() quiets it.
# Prints figures; never fails. BUILD_DIR names the build folder (default: build).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target host_voice_bench >/dev/null || { echo "host_voice_bench: build failed"; exit 0; }
SDL_AUDIODRIVER=dummy "$build/bin/host_voice_bench" || echo "host_voice_bench failed"
