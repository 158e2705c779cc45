#!/usr/bin/env bash
# The standalone program started with each hostile settings file a user might be handed, under a
# window manager (run it through scripts/with_window_manager.sh). Each start must show the
# window and keep running; a settings file that is no settings document (a document type
# declaration, a named pipe) is kept aside byte for byte as "Kestrix.settings.unreadable" at the
# first change, after which the settings file is written afresh (so is a document nested deep
# enough to overflow the parser's stack); a saved plug-in state that is
# refused leaves the init sound, so that the state saved at the quit is the one a first start
# saves; so does a saved state that is no UTF-8 text or that the parser would never finish
# (WRITE_STATE_SETTINGS writes one settings file for each). Screenshots of each start go to the test images.
# Usage: hostile_settings_files.sh PROGRAM FIXTURES_DIR IMAGES_DIR WRITE_STATE_SETTINGS
set -euo pipefail
program="$1"
fixtures="$2"
images_dir="$3"
write_state_settings="$4"

source "$(dirname "$0")/standalone_support.sh"
mkdir -p "$images_dir"

home_dir=""
settings=""

# Starts the program in a fresh home whose settings file $1 prepares, and waits for its window.
start_with() {
    home_dir="$work_dir/$2"
    settings="$home_dir/.config/Kestrix/Kestrix.settings"
    mkdir -p "$(dirname "$settings")"
    eval "$1"
    start_program_in "$home_dir" "$2: "
    sleep 1
    kill -0 "$program_pid" 2>/dev/null || fail "$2: the program stopped after showing its window"
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_hostile_settings_$2.png"
}

# A change of scale writes the settings file: the first write after an unreadable file.
change_a_setting() {
    xdotool key ctrl+equal
    for _ in $(seq 1 50); do
        grep -q '<VALUE name="displayScale"' "$settings" 2>/dev/null && return
        sleep 0.1
    done
    fail "$1: the settings file was not written after a change of scale"
}

quit_program() {
    quit_cleanly "$1: "
    [ -f "$settings" ] || fail "$1: no settings file after the quit"
    grep -qi '<!DOCTYPE' "$settings" && fail "$1: the settings file still holds a document type declaration"
    return 0
}

saved_state() {
    grep -o '<VALUE name="filterState" val="[^"]*"' "$settings" || fail "$1: no saved state in $settings"
}

# What a first start saves: the init sound's state.
start_with true first_start
quit_program first_start
init_state="$(saved_state first_start)"

# $1 names the case; $2 is the file put in the settings file's place, or "pipe" for a named pipe.
kept_aside_case() {
    local name="$1" original="$2"
    if [ "$original" = pipe ]; then
        start_with "mkfifo \$settings" "$name"
    else
        start_with "cp '$original' \$settings" "$name"
    fi
    change_a_setting "$name"
    local aside="$settings.unreadable"
    if [ "$original" = pipe ]; then
        [ -p "$aside" ] || fail "$name: the pipe was not kept aside as $aside"
    else
        [ -f "$aside" ] || fail "$name: the unreadable file was not kept aside as $aside"
        cmp -s "$aside" "$original" || fail "$name: the file kept aside differs from the original"
    fi
    [ -f "$settings" ] || fail "$name: no settings file was written in place of the unreadable one"
    quit_program "$name"
    [ "$(saved_state "$name")" = "$init_state" ] || fail "$name: the state saved at the quit is not the init sound's"
    echo "ok: $name: started, kept aside at the first change, quit cleanly"
}

for fixture in "$fixtures"/*.settings; do
    name="$(basename "$fixture" .settings)"
    [ "$name" = entity-in-filter-state ] && continue
    kept_aside_case "$name" "$fixture"
done

# Elements nested 300000 deep (2 MB): the parser's recursion alone would overflow the stack.
nested="$work_dir/deeply-nested.settings"
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>'
    printf '<a>%.0s' $(seq 1 300000)
    printf '</a>%.0s' $(seq 1 300000)
    printf '</PROPERTIES>\n'
} >"$nested"
kept_aside_case deeply-nested "$nested"

kept_aside_case named-pipe pipe

# A settings document whose saved plug-in state is refused: nothing is kept aside, the init
# sound plays and is what the quit saves. $1 names the case; $2 is the settings file.
refused_state_case() {
    local name="$1" original="$2"
    start_with "cp '$original' \$settings" "$name"
    change_a_setting "$name"
    [ -e "$settings.unreadable" ] && fail "$name: a settings document was kept aside"
    quit_program "$name"
    [ "$(saved_state "$name")" = "$init_state" ] || fail "$name: the state saved at the quit is not the init sound's"
    echo "ok: $name: started with the init sound and quit cleanly"
}

refused_state_case entity-in-filter-state "$fixtures/entity-in-filter-state.settings"

state_settings="$work_dir/state-settings"
"$write_state_settings" "$state_settings" || fail "the settings files with broken saved states were not written"
for file in "$state_settings"/*.settings; do
    refused_state_case "state-$(basename "$file" .settings)" "$file"
done
