#!/usr/bin/env bash
# "Load a saved state..." in the standalone program's options menu, with a named pipe chosen in
# the file chooser, under a window manager (run it through scripts/with_window_manager.sh): the
# program says the file is not a regular file and stays responsive (a change of scale still
# reaches the settings file), instead of waiting in open() for a writer that never comes. The
# window with the message goes to the test images.
# Usage: load_state_from_a_pipe.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"

home_dir="$work_dir"
mkdir -p "$images_dir"
settings="$home_dir/.config/Kestrix/Kestrix.settings"
mkfifo "$home_dir/state.pipe"

start_program_in "$home_dir"
sleep 1

# Waits up to 5 s for a visible window of this title and prints its id.
window_named() {
    local found=""
    for _ in $(seq 1 50); do
        found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)"
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

# The options button sits at the left of the title bar; its menu opens below it with no item
# highlighted: the third item down is "Load a saved state...".
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
xdotool mousemove $((X + 38)) $((Y + 14)) click 1
sleep 0.8
xdotool key Down Down Down Return

chooser="$(window_named 'Load a saved state')"
[ -n "$chooser" ] || fail "the file chooser did not open"
sleep 0.5
# The framework's chooser starts in the last folder (the home folder here): the second entry is
# the pipe ("program.log" sorts before "state.pipe"), then Open at the bottom right.
WIDTH=0 HEIGHT=0
eval "$(xdotool getwindowgeometry --shell "$chooser" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
xdotool mousemove $((X + WIDTH * 15 / 100)) $((Y + HEIGHT * 233 / 1000)) click 1
sleep 0.5
xdotool mousemove $((X + WIDTH * 907 / 1000)) $((Y + HEIGHT * 952 / 1000)) click 1

alert="$(window_named 'Error whilst loading')"
[ -n "$alert" ] || fail "no message that the pipe cannot be loaded (the program waits on it?)"
sleep 0.5
xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_load_state_from_a_pipe.png"
xdotool windowactivate --sync "$alert" key Return
for _ in $(seq 1 50); do
    [ -z "$(xdotool search --onlyvisible --name 'Error whilst loading' 2>/dev/null || true)" ] && break
    sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name 'Error whilst loading' 2>/dev/null || true)" ] || fail "the message did not close on Return"
sleep 0.5

# The focus goes back to the options button with the message gone: a click on a blank strip of
# the editor (under the title bar) gives the editor the keys again.
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
xdotool mousemove $((X + 660)) $((Y + 45)) click 1
sleep 0.3
xdotool key ctrl+equal
for _ in $(seq 1 50); do
    grep -q '<VALUE name="displayScale" val="1.25"/>' "$settings" 2>/dev/null && break
    sleep 0.1
done
grep -q '<VALUE name="displayScale" val="1.25"/>' "$settings" || fail "the window does not answer a change of scale after the refused load"
kill -0 "$program_pid" 2>/dev/null || fail "the program stopped"

quit_cleanly
echo "ok: a pipe chosen as a saved state is refused with a message and the program goes on"
