#!/usr/bin/env bash
# Starts the standalone program, checks that it is still running after a few seconds,
# then asks it to quit (SIGTERM, which quits as closing the window does) and expects exit status 0.
set -u
program="$1"
settle_seconds="${2:-5}"

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: the standalone program needs a display (the test command starts Xvfb)"
    exit 1
fi

home_dir=$(mktemp -d)
trap 'rm -rf "$home_dir"' EXIT

HOME="$home_dir" "$program" &
pid=$!
sleep "$settle_seconds"

if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the standalone program exited early with status $?"
    exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "the standalone program did not quit when asked"
    exit 1
fi

wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "the standalone program quit with status $status"
    exit 1
fi
echo "the standalone program started and quit cleanly"
