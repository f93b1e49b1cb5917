#!/usr/bin/env bash
# Image step: open a 24-megapixel photo-like file and encode it for the request, up to the JSON
# body with the image's base64 in it, in a process of its own. (The 24 MP PNG encodes past the
# service's 20 MiB request limit, so its row times the refusal.) Then the peak memory of a
# 130-megapixel 16-bit RGBA PNG, refused as too large for any request. Median wall time and peak memory of several runs,
# side by side with Pillow (/usr/bin/python3: Image.open, then save to memory as the original
# client did: PNG for a PNG file, JPEG otherwise) and, for the JPEG, a plain libjpeg-turbo
# row-by-row re-encode as the floor. Goals on the JPEG: <= 0.8x Pillow's time, <= 0.3x its peak
# memory, <= 1.6x the floor's time. Prints figures only; never fails.
set -uo pipefail
cd "$(dirname "$0")/../.."

build=$(realpath -m "${BUILD_DIR:-build}") # the runs start in a folder of their own
runs=${RUNS:-5}
make_photo=$build/bin/image_bench_make
encode=$build/bin/image_bench_encode
floor=$build/bin/image_bench_floor
measure=$build/bin/startup_measure
for tool in "$make_photo" "$encode" "$floor" "$measure"; do
    if [ ! -x "$tool" ]; then
        echo "image: $tool is not built (make build); skipped"
        exit 0
    fi
done

# Pillow, for this benchmark only.
if ! dpkg-query -W -f='${Status}' python3-pil 2>/dev/null | grep -q 'install ok installed'; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "image: installing python3-pil"
    { $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
      $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends python3-pil; } >/dev/null 2>&1 ||
        echo "image: could not install python3-pil; the Pillow rows may fail"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$make_photo" "$work" huge; then
    echo "image: could not make the test photo; skipped"
    exit 0
fi

pillow_code='import base64, io, sys
from PIL import Image
image = Image.open(sys.argv[1])
kind = "PNG" if image.format == "PNG" or image.mode == "RGBA" else "JPEG"
buffer = io.BytesIO()
image.save(buffer, format=kind)
body = base64.b64encode(buffer.getvalue())'

contenders=(ours_jpg pil_jpg floor_jpg ours_png pil_png)
run_contender() {
    case $1 in
    ours_jpg) "$measure" 1 /dev/null "$work" -- "$encode" photo24mp.jpg ;;
    pil_jpg) "$measure" 1 /dev/null "$work" -- /usr/bin/python3 -c "$pillow_code" photo24mp.jpg ;;
    floor_jpg) "$measure" 1 /dev/null "$work" -- "$floor" photo24mp.jpg ;;
    ours_png) "$measure" 1 /dev/null "$work" -- "$encode" photo24mp.png ;;
    pil_png) "$measure" 1 /dev/null "$work" -- /usr/bin/python3 -c "$pillow_code" photo24mp.png ;;
    esac
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Rounds of one run each, taken in turn, so that a busy machine weighs on every contender alike.
declare -A walls peaks failures
for ((round = 0; round < runs; round++)); do
    for c in "${contenders[@]}"; do
        read -r ms kib failed < <(run_contender "$c")
        walls[$c]+="$ms "
        peaks[$c]+="$kib "
        failures[$c]=$((${failures[$c]:-0} + failed))
    done
done
for c in "${contenders[@]}"; do
    printf -v "${c}_ms" '%s' "$(median <<<"${walls[$c]}")"
    printf -v "${c}_kib" '%s' "$(median <<<"${peaks[$c]}")"
done

row() { printf '  %-34s %9.1f ms %9d KiB peak  (%d runs failed)\n' "$@"; }
echo "image: open + encode + base64 of 6000x4000, median of $runs runs"
echo "  input sizes: $(stat -c %s "$work/photo24mp.jpg") B JPEG (q92), $(stat -c %s "$work/photo24mp.png") B PNG"
echo "  $("$encode" "$work/photo24mp.jpg") (from the JPEG)"
echo "  $("$encode" "$work/photo24mp.png") (from the PNG)"
row "JPEG -> JPEG, lirato (libvips)" "$ours_jpg_ms" "$ours_jpg_kib" "${failures[ours_jpg]}"
row "JPEG -> JPEG, Pillow" "$pil_jpg_ms" "$pil_jpg_kib" "${failures[pil_jpg]}"
row "JPEG -> JPEG, libjpeg-turbo floor" "$floor_jpg_ms" "$floor_jpg_kib" "${failures[floor_jpg]}"
row "PNG -> PNG, lirato (libvips)" "$ours_png_ms" "$ours_png_kib" "${failures[ours_png]}"
row "PNG -> PNG, Pillow" "$pil_png_ms" "$pil_png_kib" "${failures[pil_png]}"
read -r huge_ms huge_kib huge_failed < <("$measure" 1 /dev/null "$work" -- "$encode" huge16.png)
echo "  $("$encode" "$work/huge16.png") (11400x11400 16-bit RGBA noise, $(stat -c %s "$work/huge16.png") B)"
row "huge PNG -> refused, lirato" "$huge_ms" "$huge_kib" "$huge_failed"
awk -v ot="$ours_jpg_ms" -v om="$ours_jpg_kib" -v pt="$pil_jpg_ms" -v pm="$pil_jpg_kib" \
    -v ft="$floor_jpg_ms" -v qt="$ours_png_ms" -v qm="$ours_png_kib" -v rt="$pil_png_ms" -v rm="$pil_png_kib" 'BEGIN {
    if (pt > 0 && pm > 0 && ft > 0)
        printf "  JPEG ratios: time %.2fx Pillow (goal <= 0.8x), memory %.2fx Pillow (goal <= 0.3x), time %.2fx floor (goal <= 1.6x)\n", ot / pt, om / pm, ot / ft
    if (rt > 0 && rm > 0)
        printf "  PNG ratios:  time %.2fx Pillow, memory %.2fx Pillow\n", qt / rt, qm / rm
}'
exit 0
