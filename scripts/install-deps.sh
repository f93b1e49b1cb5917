#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks' C++ side need.
# Does nothing when all are present; uses sudo when not root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config make git
    libcurl4-openssl-dev ca-certificates nlohmann-json3-dev
    libvips-dev libjpeg62-turbo-dev
    libsdl2-dev libsdl2-mixer-dev
    portaudio19-dev libasound2-dev
    libflac-dev
    libglib2.0-dev
    libespeak-ng-dev espeak-ng-data
    libgtest-dev libgmock-dev googletest libcpp-httplib-dev
    sox libsox-fmt-mp3 lame flac espeak-ng
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
