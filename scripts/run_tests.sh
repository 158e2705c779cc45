#!/usr/bin/env bash
# Runs every test of a build folder through CTest. Tests that need a display get one: when
# none is set, the whole run goes under a private Xvfb server. JOBS sets how many run at once
# (default: one per core).
set -euo pipefail
build_dir="${1:-build}"
jobs="${JOBS:-$(nproc)}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
fi
exec ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
