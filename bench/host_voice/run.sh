#!/usr/bin/env bash
# The host library's voice without a sound card. On SDL's dummy driver (real time): what speak()
# and sintWriteln cost for short and long texts, how soon the sound starts and how soon
# silence() quiets it, and peak memory speaking 100 and 50,000 characters. On the disk driver
# keeping real time: key to the first audible sample of the next menu entry.
# Prints figures; never fails. BUILD_DIR names the build folder (default: build).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target host_voice_bench host_voice_menu_bench >/dev/null ||
    { echo "host_voice_bench: build failed"; exit 0; }
unset LTSB_TRANSCRIPT
SDL_AUDIODRIVER=dummy "$build/bin/host_voice_bench" || echo "host_voice_bench failed"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/bin/host_voice_menu_bench" "${PRESSES:-40}" 2>/dev/null ||
    echo "host_voice_menu_bench failed"
