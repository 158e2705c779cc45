#!/usr/bin/env bash
# A JACK device whose server goes away while it plays, deleted as the standalone program deletes
# it once it sees it closed, leaves none of libjack's threads behind: those threads call back into
# the device, and one calling a deleted device crashed the program when the server stopped.
# Usage: lost_server_leaves_no_client.sh PROBE
set -euo pipefail
probe="$1"

source "$(dirname "$0")/standalone_support.sh"
source "$(dirname "$0")/jack_support.sh"

start_jack
"$probe" >"$work_dir/probe.txt" 2>"$work_dir/probe.log" &
program_pid=$!
probe_plays() { grep -qx playing "$work_dir/probe.txt"; }
wait_until 300 probe_plays || fail "the device never played: $(cat "$work_dir/probe.log")"

stop_jack
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the device left threads behind, or failed (status $status): $(cat "$work_dir/probe.txt")"
echo "ok: $(tail -n 1 "$work_dir/probe.txt")"
