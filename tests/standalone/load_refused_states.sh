#!/usr/bin/env bash
# "Load a saved state..." in the standalone program's options menu with files that are no state
# the program takes, under a window manager (run it through scripts/with_window_manager.sh): a
# state with a document type declaration, a file that is no state at all and a state whose text
# is damaged each bring a message, as a named pipe does, and the program goes on. The messages go
# to the test images.
# Usage: load_refused_states.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"
source "$(dirname "$0")/state_file_support.sh"

home_dir="$work_dir"
mkdir -p "$images_dir"

# The framework's state block around the text $1: "VC2!", the text's length with its NUL in four
# bytes (little-endian), the text and the NUL.
state_block() {
    local length=$((${#1} + 1))
    printf 'VC2!'
    printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8 & 255)))\\x00\\x00"
    printf '%s\0' "$1"
}

state_block '<?xml version="1.0"?><!DOCTYPE PARAMS [<!ENTITY a "x&a;">]><PARAMS><UISTATE presetName="&a;"/></PARAMS>' >"$home_dir/declared.state"
printf 'milk, eggs, a new set of strings\n' >"$home_dir/shopping.txt"
state_block '<?xml version="1.0"?><PARAMS><PARAM id="drive" value="0.5"/><UISTATE presetNa' >"$home_dir/damaged.state"

start_program_in "$home_dir"

for name in declared.state shopping.txt damaged.state; do
    chooser="$(choose_option 3 'Load a saved state')"
    pick_in_chooser "$chooser" "$home_dir/$name"
    message="$(window_titled '^Error whilst loading$')"
    [ -n "$message" ] || fail "$name: no message that it was refused"
    screenshot "standalone_load_refused_state_${name%%.*}"
    xdotool windowactivate --sync "$message" key Return
    wait_until_gone "$message" "$name: the message did not close on Return"
    kill -0 "$program_pid" 2>/dev/null || fail "$name: the program stopped"
done

quit_cleanly
echo "ok: each refused state file brings a message"
