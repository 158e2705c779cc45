#!/usr/bin/env bash
# A JACK device whose server goes away, while it plays or while it is closed, sees it go, and once
# deleted as the standalone program deletes it is never called by the threads of its dead client:
# one such call into a deleted device crashed the program when the server stopped. The probe's
# exit statuses are listed in JackLostServerProbe.cpp. The playing case runs three times, since a
# late call comes in some runs only.
# Usage: device_outlives_its_server.sh PROBE
set -euo pipefail
probe="$1"

source "$(dirname "$0")/standalone_support.sh"
source "$(dirname "$0")/jack_support.sh"

# Runs the probe with its arguments, stops the server once the probe has printed $1, and checks
# how the probe ended.
stop_the_server_after() {
    local moment="$1"
    shift
    start_jack
    "$probe" "$@" >"$work_dir/probe.txt" 2>"$work_dir/probe.log" &
    program_pid=$!
    probe_reached() { grep -qx "$moment" "$work_dir/probe.txt"; }
    wait_until 300 probe_reached || fail "the probe never reached \"$moment\": $(cat "$work_dir/probe.log")"

    stop_jack
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ] || fail "server gone once $moment: the device failed (status $status): $(cat "$work_dir/probe.txt")"
    grep -qx deleted "$work_dir/probe.txt" || fail "server gone once $moment: the device was never deleted"
    echo "ok: server gone once $moment: the device saw it, was deleted, and nothing called it since"
}

for _ in 1 2 3; do
    stop_the_server_after playing
done
stop_the_server_after closed closed
