#!/usr/bin/env bash
# The standalone program closed while the chooser of "Load preset from file..." is open, under a
# window manager (run it through scripts/with_window_manager.sh): the program quits cleanly, the
# chooser closed with the editor, instead of freeing it a second time at the exit.
# Usage: quit_with_a_chooser_open.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"

home_dir="$work_dir"
mkdir -p "$images_dir"

chooser_open() {
    xdotool search --onlyvisible --name 'Load Kestrix preset' >/dev/null 2>&1
}

# Opens the chooser from the preset strip's menu (a right click on the preset's name; its third
# item) and waits for it.
open_chooser() {
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
    xdotool windowactivate --sync "$window"
    xdotool mousemove $((X + 330)) $((Y + 88)) click 3
    sleep 1.5
    xdotool key Down Down Down Return
    for _ in $(seq 1 50); do
        chooser_open && return
        sleep 0.1
    done
    fail "the chooser did not open"
}

# Waits up to $1 tenths of a second for the program to end; true when it has, with exit_status set.
wait_for_exit() {
    for _ in $(seq 1 "$1"); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            exit_status=0
            wait "$program_pid" || exit_status=$?
            program_pid=""
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Closes the main window as the user does, with a real Alt+F4 while it is the active window and
# the chooser is open. The framework hands the activation back to the open chooser, so the key
# may reach the chooser instead: the chooser then closes and the program runs on with its window,
# and the chooser is opened again for another try.
exit_status=""
close_main_window_over_the_chooser() {
    for attempt in 1 2 3 4; do
        chooser_open || open_chooser
        xdotool windowactivate --sync "$window" key alt+F4 || true
        # A build with the sanitizers quits slowly.
        wait_for_exit 150 && return
        if xdotool search --onlyvisible --name '^Kestrix$' 2>/dev/null | grep -qx "$window"; then
            echo "attempt $attempt: Alt+F4 closed the chooser, not the window; again"
            continue
        fi
        wait_for_exit 150 && return
        fail "the window went but the program still runs"
    done
    fail "the window never took Alt+F4 with the chooser open"
}

start_program_in "$home_dir"
sleep 1
open_chooser
xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_load_preset_chooser_open.png"

# What must not happen is an end by a signal: the chooser freed twice on the way out aborts the
# program.
close_main_window_over_the_chooser
[ "$exit_status" = "0" ] || fail "closing the window with the chooser open ended the program with status $exit_status: $(tail -n 3 "$home_dir/program.log")"
echo "ok: closing the window with the chooser open quit the program cleanly"
