#!/usr/bin/env bash
# Starts the standalone synth; without a display it runs under a private Xvfb server.
set -euo pipefail
program="$1"

if [ -z "${DISPLAY:-}" ]; then
    echo "No display found: starting Kestrix under Xvfb (no window will be visible)."
    exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$program"
fi
exec "$program"
