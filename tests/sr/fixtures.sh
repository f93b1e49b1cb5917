#!/usr/bin/env bash
# Microphone fixtures: a spoken phrase as raw audio, and a private ALSA configuration that makes
# that file the default input device (PortAudio then reads it byte for byte, with no sound card).
#
#   fixtures.sh phrase OUT.raw RATE "TEXT" [LEAD_SECONDS [TAIL_SECONDS]]
#       espeak-ng's pt-br voice saying TEXT, resampled to RATE, as headerless 16-bit
#       little-endian mono, with LEAD (default 1) seconds of silence before and TAIL (default 3)
#       after. The tail must cover everything the reader takes past the phrase: after the end of
#       the file ALSA replays stale data.
#   fixtures.sh alsa-config OUT.conf IN.raw RATE
#       The configuration to give as ALSA_CONFIG_PATH (an absolute path) before the program
#       starts. RATE must be the file's rate: it becomes the device's default rate, and the
#       file plugin garbles any conversion.
#   fixtures.sh no-device OUT.conf
#       A configuration whose only device is a sound card that is not there, as on a machine
#       without one.
set -euo pipefail

usage() {
    sed -n '5,15p' "$0" >&2
    exit 2
}

make_phrase() {
    local out=$1 rate=$2 text=$3 lead=${4:-1} tail=${5:-3}
    local wav
    wav=$(mktemp --suffix=.wav)
    trap 'rm -f "$wav"' RETURN
    espeak-ng -v pt-br -w "$wav" "$text"
    # No dither: the padding must stay exact zeros, as a quiet microphone's would be.
    sox -D -V1 "$wav" -t raw -e signed-integer -b 16 -c 1 -L -r "$rate" "$out" \
        rate -v "$rate" pad "$lead" "$tail"
}

write_alsa_config() {
    local out=$1 raw rate=$3
    raw=$(realpath "$2")
    cat >"$out" <<CONF
# The default input device reads $raw (16-bit mono at $rate Hz).
pcm.!default {
    type plug
    slave {
        pcm "fromfile"
        format S16_LE
        rate $rate
        channels 1
    }
}
pcm.fromfile {
    type file
    slave.pcm { type null }
    file "/dev/null"
    infile "$raw"
    format "raw"
}
CONF
}

case "${1:-}" in
phrase) [ $# -ge 4 ] || usage; shift; make_phrase "$@" ;;
alsa-config) [ $# -eq 4 ] || usage; shift; write_alsa_config "$@" ;;
no-device)
    [ $# -eq 2 ] || usage
    # Not an empty file: PortAudio 19.6 aborts on a configuration that defines no PCM at all.
    echo 'pcm.!default { type hw card 0 }' >"$2"
    ;;
*) usage ;;
esac
