#!/usr/bin/env bash
# Builds what `make run` needs, the program and its image module, and nothing else, quietly: one
# line when the first build starts (it takes minutes), nothing when nothing changed, and only
# what the compiler or CMake said when it fails. `make test` keeps the full output.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"

log="$(mktemp)"
trap 'rm -f "$log"' EXIT

if [ ! -x build/bin/lirato-ai ]; then
    echo "Primeira compilação do Lirato AI: leva alguns minutos."
fi

# Once configured, the build itself configures again when a CMake file changes.
if [ ! -f build/CMakeCache.txt ] && ! cmake --preset default >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi

if ! cmake --build --preset default --target lirato-ai -j "$jobs" >"$log" 2>&1; then
    # Progress, folder and make's own failure lines say nothing the messages do not.
    grep -v -E '^\[ *[0-9]+%\]|^g?make(\[[0-9]+\])?: (Entering|Leaving) directory|^g?make(\[[0-9]+\])?: \*\*\*|^-- ' \
        "$log" >&2 || true
    exit 1
fi
