#!/usr/bin/env bash
# Makes the program's three cue sounds in data/ from synthesised tones (sox) encoded as MP3
# (lame). They are committed; run this again only to change them.
#   bem.mp3            start-up: a rising major arpeggio, bright and welcoming (~0.8 s)
#   new mensage.mp3    "listening now": two quick rising notes (~0.5 s)
#   notification.mp3   "phrase received": two falling notes (~0.55 s)
set -euo pipefail
cd "$(dirname "$0")/../data"
for tool in sox lame; do
    command -v "$tool" >/dev/null || { echo "make-sounds: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

rate=44100
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# note <out.wav> <frequency Hz> <start s> <length s> <voice>: one tone placed at its start time,
# with a soft 8 ms attack (no click) and a natural-sounding logarithmic decay.
note() {
    local out=$1 freq=$2 start=$3 len=$4 voice=$5
    local decay
    decay=$(awk -v l="$len" 'BEGIN { print l - 0.01 }')
    case "$voice" in
    # a sine with a quiet octave above it: a soft bell
    bell) sox -n -r $rate -c 2 "$out" synth "$len" sine "$freq" sine "$(awk -v f="$freq" 'BEGIN { print f * 2 }')" \
        remix 1v0.8,2v0.2 fade h 0.008 fade l 0 "$len" "$decay" pad "$start" ;;
    # a plucked string, its brightest overtones taken off so it is never shrill
    pluck) sox -n -r $rate -c 1 "$out" synth "$len" pluck "$freq" lowpass 4500 \
        fade h 0.008 fade l 0 "$len" "$decay" pad "$start" ;;
    esac
}

# cue <name.mp3> <voice> <note length> <freq:start>...: the notes mixed, levelled, a touch of room,
# then encoded as mono MP3.
cue() {
    local name=$1 voice=$2 len=$3
    shift 3
    local parts=() i=0
    for pitch in "$@"; do
        note "$tmp/n$i.wav" "${pitch%%:*}" "${pitch##*:}" "$len" "$voice"
        parts+=("$tmp/n$i.wav")
        i=$((i + 1))
    done
    if [ ${#parts[@]} -gt 1 ]; then
        sox -m "${parts[@]}" "$tmp/mix.wav"
    else
        cp "${parts[0]}" "$tmp/mix.wav"
    fi
    # 0.15 s more so the room can ring out, then a short fade so the end never clicks
    sox "$tmp/mix.wav" "$tmp/cue.wav" pad 0 0.15 reverb 20 50 40 channels 1 norm -4 reverse fade 0.05 reverse
    lame --silent -m m -b 96 --resample 44.1 "$tmp/cue.wav" "$name"
}

# C5 E5 G5 C6
cue "bem.mp3" pluck 0.4 523.25:0 659.25:0.08 783.99:0.16 1046.50:0.24
# G5 then D6
cue "new mensage.mp3" bell 0.22 783.99:0 1174.66:0.12
# E6 then B5
cue "notification.mp3" bell 0.25 1318.51:0 987.77:0.13

for f in "bem.mp3" "new mensage.mp3" "notification.mp3"; do
    printf '%-18s %s s\n' "$f" "$(soxi -D "$f")"
done
