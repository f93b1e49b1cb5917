#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang 14, libFuzzer, ASan + UBSan) and runs each
# for FUZZ_SECONDS seconds (10 by default), or only those named as arguments. Each target keeps
# its corpus in build-fuzz/corpus/<target>, so later runs go on from there; what a target finds
# is written to build-fuzz/findings/<target>/. Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"

seconds=${FUZZ_SECONDS:-10}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(keys genai_reply sr_reply tts phrase any_value flac image)

bin=build-fuzz/bin
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$t
    findings=build-fuzz/findings/$t
    mkdir -p "$corpus" "$findings"
    [ -d "fuzz/seeds/$t" ] && cp -n fuzz/seeds/"$t"/* "$corpus"/
    [ "$t" = image ] && [ -z "$(ls -A "$corpus")" ] && "$bin/fuzz_image_seeds" "$corpus"
    options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
             -artifact_prefix="$findings/")
    [ -f "fuzz/$t.dict" ] && options+=(-dict="fuzz/$t.dict")
    echo "== fuzz_$t for ${seconds} s"
    if ! "$bin/fuzz_$t" "${options[@]}" "$corpus" 2>"build-fuzz/fuzz_$t.log"; then
        failed+=("$t")
        tail -n 40 "build-fuzz/fuzz_$t.log"
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/fuzz_$t.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "found something: ${failed[*]} (see build-fuzz/findings/)"
    exit 1
fi
echo "no target found anything"
