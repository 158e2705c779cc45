#!/usr/bin/env bash
# Without a display the standalone program shows no window but keeps running (it still plays
# through its audio and MIDI devices); an interrupt from the terminal quits it cleanly, and it
# leaves its state in the settings file.
# Usage: run_without_display.sh PROGRAM
set -u
program="$1"

home_dir="$(mktemp -d)"
trap 'rm -rf "$home_dir"' EXIT

# A display that cannot be opened: with DISPLAY unset the framework would try ":0", which may
# be another test's private server.
DISPLAY=":65534" HOME="$home_dir" "$program" >"$home_dir/program.log" 2>&1 &
pid=$!
sleep 3

if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the program exited without a display, status $?: $(cat "$home_dir/program.log")"
    exit 1
fi

kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "the program did not quit on an interrupt"
    exit 1
fi

wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "the program quit with status $status"
    exit 1
fi

settings="$home_dir/.config/Kestrix/Kestrix.settings"
if ! grep -q '<VALUE name="filterState"' "$settings" 2>/dev/null; then
    echo "the program left no state in $settings"
    exit 1
fi
echo "the program ran without a display and quit cleanly, keeping its state"
