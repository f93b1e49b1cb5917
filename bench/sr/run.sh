#!/usr/bin/env bash
# Speech recognition layer: phrase detection throughput and the FLAC of a 10 s spoken phrase,
# beside the outside `flac --best` program the original started for each phrase.
# Prints figures; never fails. BUILD_DIR names the build folder (default: build).
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target sr_bench >/dev/null || { echo "sr_bench: build failed"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text="Bom dia! Eu gostaria de saber como vai estar o tempo amanhã em São Paulo, se vai chover \
à tarde, e também qual é a melhor hora para sair de casa sem pegar trânsito."
args=()
for rate in 16000 44100; do
    if tests/sr/fixtures.sh phrase "$work/phrase$rate.raw" "$rate" "$text" 0 0 2>/dev/null; then
        args+=("$work/phrase$rate.raw" "$rate")
    fi
done
"$build/bin/sr_bench" "${args[@]}" || echo "sr_bench failed"

# The original's way: the outside encoder on a WAV of the same 10 s.
if command -v flac >/dev/null && command -v sox >/dev/null; then
    for rate in 16000 44100; do
        raw="$work/phrase$rate.raw"
        [ -f "$raw" ] || continue
        sox -t raw -e signed-integer -b 16 -c 1 -L -r "$rate" "$raw" "$work/ten$rate.wav" \
            repeat 5 trim 0 10 2>/dev/null || continue
        times=()
        for _ in 1 2 3 4 5 6 7 8 9; do
            start=$(date +%s%N)
            flac --stdout --totally-silent --best - <"$work/ten$rate.wav" >/dev/null
            times+=($(( ($(date +%s%N) - start) / 1000 )))
        done
        median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 5p)
        printf 'for comparison, the flac program --best, 10 s at %5d Hz: %d.%02d ms (process start included)\n' \
            "$rate" $((median / 1000)) $(((median % 1000) / 10))
    done
fi
exit 0
