#!/usr/bin/env bash
# Installs what is missing, builds, and starts the standalone synth. Needs nothing but bash and
# apt to start: the set-up script runs first and installs make with everything else.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
exec make run
