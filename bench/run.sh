#!/usr/bin/env bash
# Runs every benchmark script under bench/ (each prints its own figures).
set -uo pipefail
cd "$(dirname "$0")/.."
for b in bench/*/run.sh; do
    [ -f "$b" ] || continue
    echo "== $b"
    bash "$b" || echo "(benchmark $b failed)"
done
