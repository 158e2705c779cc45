#!/usr/bin/env bash
# The standalone program closed while the chooser of "Load preset from file..." is open, under a
# window manager (run it through scripts/with_window_manager.sh): the program goes on, or quits
# cleanly with the chooser closed with the editor, instead of freeing it a second time at the exit.
# Usage: quit_with_a_chooser_open.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"

home_dir="$work_dir"
mkdir -p "$images_dir"

# Opens the chooser from the preset strip's menu (a right click on the preset's name; its third
# item) and waits for it.
open_chooser() {
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
    xdotool windowactivate --sync "$window"
    xdotool mousemove $((X + 330)) $((Y + 88)) click 3
    sleep 1.5
    xdotool key Down Down Down Return
    for _ in $(seq 1 50); do
        xdotool search --onlyvisible --name 'Load Kestrix preset' >/dev/null 2>&1 && return
        sleep 0.1
    done
    fail "the chooser did not open"
}

# Closes the window through the window manager, with the window activated over the chooser.
close_main_window() {
    xdotool windowactivate --sync "$window"
    sleep 0.3
    close_window
}

start_program_in "$home_dir"
sleep 1
open_chooser
xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_load_preset_chooser_open.png"

# The open chooser may hold the window, as the framework's dialogs do; what must not happen is an
# end by a signal (the chooser freed twice on the way out aborts the program).
close_main_window
[ -z "$exit_status" ] || [ "$exit_status" = "0" ] || fail "closing the window with the chooser open ended the program with status $exit_status: $(tail -n 3 "$home_dir/program.log")"
echo "ok: closing the window with the chooser open did not crash the program (status ${exit_status:-none: it still runs})"
