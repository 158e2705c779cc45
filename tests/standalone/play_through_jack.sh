#!/usr/bin/env bash
# The standalone program with a JACK server running, as a Linux musician runs it (run it through
# scripts/with_window_manager.sh): a first start with a fresh home opens JACK, registers its two
# output ports and connects them to the system's playback ports, and writes that setup to disk
# without quitting. Notes held on the play view's keyboard sound on its ports: finite, audible,
# at their pitch. The server going away leaves the program running, with the footer saying that no audio
# runs; once the server is back and the device is chosen again in the audio settings, the ports
# are back and the footer shows the load again, also after the server was killed outright just
# after the device opened and came back at another rate.
# Usage: play_through_jack.sh PROGRAM CAPTURE_CLIENT IMAGES_DIR
set -euo pipefail
program="$1"
capture="$2"
images_dir="$3"

source "$(dirname "$0")/standalone_support.sh"
source "$(dirname "$0")/jack_support.sh"
mkdir -p "$images_dir"
settings="$work_dir/.config/Kestrix/Kestrix.settings"

start_jack
start_program_in "$work_dir"
wait_until 300 program_ports_are_up || fail "the program's ports never appeared: $(jack_lsp 2>&1)"
echo "ok: Kestrix:out_1 and Kestrix:out_2 are in the graph"

connections="$(jack_lsp -c | awk '/^Kestrix:out_/ { port = $1; next } /^[^ \t]/ { port = "" } port { print port ">" $1 }' | paste -sd' ')"
[ "$connections" = "Kestrix:out_1>system:playback_1 Kestrix:out_2>system:playback_2" ] \
    || fail "the outputs should go to the system's playback ports: $connections"

jack_setup_on_disk() {
    grep -q 'DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"' "$settings" 2>/dev/null
}
wait_until 50 jack_setup_on_disk || fail "the JACK setup is not on disk while the program runs: $(cat "$settings" 2>&1)"
echo "ok: the JACK setup is on disk"
expect_readout figures 20 "JACK running"
screenshot "jack_01_playing"

# Notes held on the play view's keyboard (C2 to B3, white keys 70 px wide from x 41 in the
# editor), each while the client records a second of it. Each row: the white key's index, the
# note, its frequency in Hz.
click_in_editor 176 776
value_of() {
    sed -E "s/.*$1=([^ ]+).*/\1/" <<<"$heard"
}
# A press that the loaded display server hands on too late, or not at all, gets one more try;
# a path that plays nothing fails both.
hold_key_while_recording() {
    "$capture" Kestrix:out_1 1.0 15 >"$work_dir/heard.txt" &
    capture_pid=$!
    capture_is_ready() { grep -qx ready "$work_dir/heard.txt"; }
    wait_until 300 capture_is_ready || fail "$note: the recording client never heard the silence before the note"
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    border=$(((WIDTH - 1332) / 2))
    xdotool mousemove $((X + border + 41 + 70 * white_key + 35)) $((Y + HEIGHT - border - 828 + 712)) mousedown 1
    capture_status=0
    wait "$capture_pid" || capture_status=$?
    xdotool mouseup 1
    heard="$(tail -n 1 "$work_dir/heard.txt")"
}
while read -r white_key note frequency; do
    hold_key_while_recording
    if [ "$capture_status" -ne 0 ]; then
        echo "$note: nothing heard within 15 s; the key is pressed once more"
        hold_key_while_recording
    fi
    [ "$capture_status" -eq 0 ] || fail "$note: no sound recorded from Kestrix:out_1 (status $capture_status)"
    echo "$note heard: $heard"

    [ "$(value_of nonfinite)" = 0 ] || fail "$note: the recording holds samples that are not finite: $heard"
    awk -v peak="$(value_of peak)" 'BEGIN { exit !(peak > 0.01 && peak <= 1.0) }' \
        || fail "$note: the note should sound between -40 dBFS and full scale: $heard"
    awk -v f="$(value_of frequency)" -v expected="$frequency" 'BEGIN { exit !(f > expected * 0.995 && f < expected * 1.005) }' \
        || fail "$note should sound at $frequency Hz: $heard"
    echo "ok: $note sounds finite at $frequency Hz"
done <<'NOTES'
12 A3 220
5 A2 110
9 E3 164.814
NOTES

# The server goes away: the program keeps running and says that no audio runs.
stop_jack
expect_readout none 20 "the server gone"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended with the server"
screenshot "jack_02_server_gone"

# The server returns; choosing the device again in the audio settings brings the sound back.
start_jack
expect_readout none 3 "the server back, the device not chosen yet"
open_audio_settings "the server back"
# The output list (x 300, y 48 in the dialog) holds "system" above "<< none >>", the chosen one.
choose_from_list $((X + 300)) $((Y + 48)) Up
wait_until 300 program_ports_are_up || fail "the ports did not come back once the device was chosen again"
xdotool key Escape
expect_readout figures 20 "the device chosen again"
screenshot "jack_03_device_chosen_again"

# The server killed outright just after the device opened, before the program could have seen
# it open, and back at another rate and period size: choosing the device again still brings the
# sound back.
stop_jack
start_jack
open_audio_settings "the server back once more"
choose_from_list $((X + 300)) $((Y + 48)) Up
wait_until 300 program_ports_are_up || fail "the ports did not come back once more"
kill -KILL "$jack_pid"
wait "$jack_pid" 2>/dev/null || true
jack_pid=""
xdotool key Escape
wait_until 100 dialog_is_closed || fail "the audio settings did not close"
expect_readout none 20 "the server killed just after the device opened"
start_jack 44100 256
open_audio_settings "the server back at 44.1 kHz"
choose_from_list $((X + 300)) $((Y + 48)) Up
wait_until 300 program_ports_are_up || fail "the ports did not come back at 44.1 kHz once the device was chosen again"
xdotool key Escape
expect_readout figures 20 "the device chosen again at 44.1 kHz"

quit_cleanly
