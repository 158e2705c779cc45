#!/usr/bin/env bash
# The standalone program started with no JACK server and no sound card (run it through
# scripts/with_window_manager.sh): with a fresh home no device opens, and the footer says that no
# audio runs. Once a server runs, JACK and its "system" output chosen in the audio settings open
# the program's ports, the setup is on disk within a few seconds without quitting, and the footer
# shows the load. The next start opens JACK by itself, from the stored choice.
# Usage: choose_jack_later.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"
source "$(dirname "$0")/jack_support.sh"
mkdir -p "$images_dir"
settings="$work_dir/.config/Kestrix/Kestrix.settings"

start_program_in "$work_dir"
expect_readout none 20 "no server, no device"
screenshot "jack_04_no_device"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended without a device"

start_jack
open_audio_settings "with the server up"

# The type list (x 300, y 5 in the dialog), with nothing chosen, holds "ALSA" then "JACK"; the
# output list below it then holds "system" above "<< none >>", the chosen one.
choose_from_list $((X + 300)) $((Y + 5)) Down Down
choose_from_list $((X + 300)) $((Y + 48)) Up

jack_setup_on_disk() {
    grep -q 'DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"' "$settings" 2>/dev/null
}
wait_until 50 jack_setup_on_disk || fail "the JACK setup is not on disk 5 s after it was chosen: $(cat "$settings" 2>&1)"
echo "ok: the JACK setup is on disk while the program runs"
wait_until 300 program_ports_are_up || fail "the program's ports never appeared: $(jack_lsp 2>&1)"
xdotool key Escape
expect_readout figures 20 "JACK chosen"
screenshot "jack_05_jack_chosen"
quit_cleanly "first run: "

start_program_in "$work_dir" "second start: "
wait_until 300 program_ports_are_up || fail "the second start did not open JACK from the stored choice"
expect_readout figures 20 "second start"
quit_cleanly "second start: "
