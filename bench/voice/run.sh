#!/usr/bin/env bash
# Voice mode: CPU of the wait while a 10 s answer plays (against a spin loop; goal <= 2 % of one
# core), and text to speech of a 1000-character answer against the stand-in with one reused
# connection against one per piece. Prints figures; never fails.
set -uo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD_DIR:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake --preset default >/dev/null
cmake --build "$build" --target voice_wait_bench voice_tts_bench -j "$(nproc)" >/dev/null 2>&1 ||
    { echo "voice: build failed"; exit 0; }
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$build/bin/voice_wait_bench" "${WAIT_RUNS:-3}" ||
    echo "voice_wait_bench: run failed"
"$build/bin/voice_tts_bench" "${TTS_RUNS:-20}" || echo "voice_tts_bench: run failed"
exit 0
