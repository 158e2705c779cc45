#!/usr/bin/env bash
# Runs every benchmark program of a build folder; each prints its own figures.
set -euo pipefail
build_dir="${1:-build}"
for bench in "$build_dir"/bench/kestrix_bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
