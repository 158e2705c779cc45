#!/usr/bin/env bash
# SIGTERM and SIGHUP (a plain kill, a logout, a service manager stopping the program) quit the
# standalone program the way closing its window does (run it through
# scripts/with_window_manager.sh): with a fresh home, a knob turned just before the signal is in
# the saved state, the window's keys are written, and the exit status is 0. A second signal that
# comes while the first one's save runs changes none of that. And a kill that nothing can catch
# (SIGKILL, as a crash) loses no edit older than a few seconds: the state is written while the
# program runs.
# Usage: quit_on_signals.sh PROGRAM
set -euo pipefail
program="$1"

source "$(dirname "$0")/standalone_support.sh"
# No JACK server of anyone else's: the program opens what it finds without one.
export JACK_DEFAULT_SERVER="kestrix-none-$$" JACK_NO_START_SERVER=1

state_in() {
    sed -nE 's/.*<VALUE name="filterState" val="([^"]*)".*/\1/p' "$1" 2>/dev/null
}

# The knob's square (64 px around its centre, in the window) as the window shows it now.
knob_picture() {
    xwd -silent -id "$window" 2>/dev/null | xwdtopnm 2>/dev/null | pnmcut $((border + 150 - 32)) $((HEIGHT - border - 828 + 664 - 32)) 64 64 2>/dev/null | md5sum
}

# The filter's RESO knob (at 0) dragged up, in the editor at scale 1.0. Returns once the window
# shows the knob moved: the program has then taken the turn, and a signal sent next comes after
# it (not while the drag still waits in the display's queue).
turn_knob() {
    local X="" Y="" WIDTH="" HEIGHT=""
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    border=$(((WIDTH - 1332) / 2))
    local knob_x=$((X + border + 150)) knob_y=$((Y + HEIGHT - border - 828 + 664))
    local unturned
    unturned="$(knob_picture)"
    xdotool mousemove "$knob_x" "$knob_y" mousedown 1 mousemove "$knob_x" $((knob_y - 30)) mousemove "$knob_x" $((knob_y - 60)) mouseup 1
    knob_moved() { [ "$(knob_picture)" != "$unturned" ]; }
    wait_until 100 knob_moved || fail "the knob did not move when dragged"
}

# Starts the program in a home of its own named after $1, waits until its state is on disk (kept
# in $before, the file's path in $settings), and turns the knob.
start_and_turn_the_knob() {
    local home_dir="$work_dir/home-${1// /-}"
    mkdir -p "$home_dir"
    settings="$home_dir/.config/Kestrix/Kestrix.settings"
    start_program_in "$home_dir" "$1: "

    state_written() { [ -n "$(state_in "$settings")" ]; }
    wait_until 300 state_written || fail "$1: the state never reached the settings file"
    before="$(state_in "$settings")"

    turn_knob
}

# Each row: the signals sent one right after the other.
while read -r signals; do
    start_and_turn_the_knob "$signals"

    for signal in $signals; do
        kill -"$signal" "$program_pid"
    done

    program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
    wait_until 300 program_ended || fail "$signals: the program did not quit"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ] || fail "$signals: the program quit with status $status"

    grep -q '</PROPERTIES>' "$settings" || fail "$signals: the settings file is cut short: $(cat "$settings")"
    after="$(state_in "$settings")"
    [ -n "$after" ] && [ "$after" != "$before" ] || fail "$signals: the saved state does not hold the knob turned before the signal"
    for key in windowX windowY audioSetup; do
        grep -q "<VALUE name=\"$key\"" "$settings" || fail "$signals: the settings file lacks $key"
    done
    echo "ok: $signals: status 0, the turned knob and the window's keys saved"
done <<'ROWS'
TERM
HUP
HUP TERM
ROWS

start_and_turn_the_knob KILL
state_changed() { [ "$(state_in "$settings")" != "$before" ]; }
wait_until 80 state_changed || fail "KILL: the turned knob was not on disk 8 s later"
kill -KILL "$program_pid"
wait "$program_pid" || true
program_pid=""
grep -q '</PROPERTIES>' "$settings" || fail "KILL: the settings file is cut short"
[ "$(state_in "$settings")" != "$before" ] || fail "KILL: the state on disk lost the turned knob"
echo "ok: KILL: the turned knob was on disk before the kill"
