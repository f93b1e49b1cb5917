#!/usr/bin/env bash
# Start-up: a whole run of the program that presses Escape at once, against the Python anchor
# (/usr/bin/python3 loading the original's dependencies that Debian packages and starting the
# pygame mixer). Median wall time and peak memory of several runs, both with
# SDL_AUDIODRIVER=disk at full speed. Goal: at most 0.1x the anchor's wall time and 0.5x its memory.
# Prints figures only; never fails.
set -uo pipefail
cd "$(dirname "$0")/../.."

build=$(realpath -m "${BUILD_DIR:-build}") # absolute: the runs happen in another folder
runs=${RUNS:-9}
program=$build/bin/lirato-ai
measure=$build/bin/startup_measure
floor=$build/bin/startup_floor
if [ ! -x "$program" ] || [ ! -x "$measure" ]; then
    echo "startup: $program or $measure is not built (make build); skipped"
    exit 0
fi

# The anchor's packages, for this benchmark only.
anchor_packages=(python3 python3-pyaudio python3-pil python3-grpcio python3-protobuf python3-pygame python3-gtts)
missing=()
for p in "${anchor_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "startup: installing the anchor's packages: ${missing[*]}"
    { $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
      $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; } >/dev/null 2>&1 ||
        echo "startup: could not install them; the anchor may fail"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/bem.mp3 "data/new mensage.mp3" data/notification.mp3 "$work/"
printf '\033' >"$work/escape"
# The disk driver at full speed into nothing: the goodbye the program lets play out at exit
# costs no wall time, so the figures are start-up and shut-down work, not speech length.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 PYGAME_HIDE_SUPPORT_PROMPT=1
unset LTSB_TRANSCRIPT

# In the original's load order: speech recognition (PyAudio), Pillow, the model client (gRPC,
# Protocol Buffers), the pygame mixer, gTTS; then the mixer starts with its defaults.
anchor_code='import pyaudio
import PIL.Image
import grpc
import google.protobuf
from pygame import mixer
from gtts import gTTS
mixer.init()'

# One run of each in turn, so that whatever else the machine is doing weighs on both alike.
ours=() anchor=() floors=()
for _ in $(seq "$runs"); do
    ours+=("$("$measure" 1 "$work/escape" "$work" -- "$program")")
    [ -x "$floor" ] && floors+=("$("$measure" 1 /dev/null "$work" -- "$floor")")
    anchor+=("$("$measure" 1 /dev/null "$work" -- /usr/bin/python3 -c "$anchor_code")")
done
# median of column $1 over the lines given on standard input
median() { sort -g -k"$1","$1" | awk -v c="$1" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
failures() { awk '{ n += $3 } END { print n + 0 }'; }
ours_ms=$(printf '%s\n' "${ours[@]}" | median 1)
ours_kib=$(printf '%s\n' "${ours[@]}" | median 2)
ours_failed=$(printf '%s\n' "${ours[@]}" | failures)
anchor_ms=$(printf '%s\n' "${anchor[@]}" | median 1)
anchor_kib=$(printf '%s\n' "${anchor[@]}" | median 2)
anchor_failed=$(printf '%s\n' "${anchor[@]}" | failures)

echo "startup, median of $runs runs (SDL_AUDIODRIVER=disk, at full speed):"
printf '  lirato-ai, Escape at once : %8.1f ms  %8.0f KiB peak  (%d runs failed)\n' "$ours_ms" "$ours_kib" "$ours_failed"
if [ ${#floors[@]} -gt 0 ]; then
    printf '  (its libraries loaded, no code run: %8.1f ms  %8.0f KiB peak)\n' \
        "$(printf '%s\n' "${floors[@]}" | median 1)" "$(printf '%s\n' "${floors[@]}" | median 2)"
fi
printf '  python3 anchor            : %8.1f ms  %8.0f KiB peak  (%d runs failed)\n' "$anchor_ms" "$anchor_kib" "$anchor_failed"
awk -v a="$ours_ms" -v b="$anchor_ms" -v c="$ours_kib" -v d="$anchor_kib" 'BEGIN {
    if (b > 0 && d > 0)
        printf "  ratios: wall %.3fx (goal <= 0.1x), memory %.3fx (goal <= 0.5x)\n", a / b, c / d
    else
        print "  ratios: the anchor did not run"
}'
exit 0
