#!/usr/bin/env bash
# The standalone program as a user drives it, under a window manager (run it through
# scripts/with_window_manager.sh): with a fresh home it opens at scale 1.0; the scale shortcuts,
# main keys and keypad, change the window by exactly one step each and stop at the ends; a resize
# by the window manager to a size off the steps comes back onto one; the shortcuts still work
# after the options menu and the audio settings are closed with Escape; closing the window quits,
# and the settings file then holds the last scale beside the window's own keys.
# Usage: window_scale_steps.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"

home_dir="$work_dir"
mkdir -p "$images_dir"

start_program_in "$home_dir"

window_size() {
    local WIDTH="" HEIGHT=""
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
    [ -n "$WIDTH" ] || fail "the window $window has gone"
    echo "${WIDTH}x${HEIGHT}"
}

# Editor sizes of the four scale steps 0.75, 1.0, 1.25 and 1.5.
declare -A step_size=([0.75]="999 621" [1.0]="1332 828" [1.25]="1665 1035" [1.5]="1998 1242")

# The window is the editor plus the frame around it (title bar and border), fixed in size.
sleep 0.5
initial="$(window_size)"
frame_width=$((${initial%x*} - 1332))
frame_height=$((${initial#*x} - 828))
if [ "$frame_width" -lt 0 ] || [ "$frame_width" -gt 64 ] || [ "$frame_height" -lt 0 ] || [ "$frame_height" -gt 96 ]; then
    fail "a fresh start should open at scale 1.0 (editor 1332 x 828), the window is $initial"
fi

window_size_for() {
    local size
    read -r -a size <<<"${step_size[$1]}"
    echo "$((size[0] + frame_width))x$((size[1] + frame_height))"
}

screenshot() {
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_$1.png"
}

# Waits for the window to reach the size of a step, or to stay put when it already has it.
expect_scale() {
    local scale="$1" what="$2" expected size=""
    expected="$(window_size_for "$scale")"
    for _ in $(seq 1 50); do
        size="$(window_size)"
        [ "$size" = "$expected" ] && break
        sleep 0.1
    done
    sleep 0.4
    size="$(window_size)"
    [ "$size" = "$expected" ] || fail "$what: expected the window at scale $scale ($expected), it is $size"
    echo "ok: $what -> scale $scale ($size)"
}

screenshot "00_start_scale_1.0"

# Each row: keys, the scale they lead to. Ends of the range change nothing. Shift and "=" is
# the "+" as typed on the main keys.
step=0
while read -r keys scale; do
    step=$((step + 1))
    xdotool key "$keys"
    expect_scale "$scale" "$keys"
    screenshot "$(printf '%02d' "$step")_${keys//+/_}_scale_$scale"
done <<'STEPS'
ctrl+equal 1.25
ctrl+equal 1.5
ctrl+equal 1.5
ctrl+minus 1.25
ctrl+KP_Subtract 1.0
ctrl+minus 0.75
ctrl+minus 0.75
ctrl+shift+equal 1.0
ctrl+KP_Add 1.25
ctrl+0 1.0
ctrl+KP_Add 1.25
ctrl+KP_0 1.0
STEPS

# A resize by the window manager to a size between the steps (editor 1592 x 966, nearest 1.25).
xdotool windowsize "$window" $((1592 + frame_width)) $((966 + frame_height))
expect_scale 1.25 "window manager resize to 1592 x 966"
screenshot "13_window_manager_resize_scale_1.25"

# The title bar's options menu, and the audio settings it opens, closed with Escape leave the
# editor's shortcuts working: the focus goes back to the editor, not to the Options button.
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
xdotool mousemove $((X + 38)) $((Y + 14)) click 1
sleep 0.8
xdotool key Escape
sleep 0.5
xdotool key ctrl+equal
expect_scale 1.5 "ctrl+equal after the options menu closed with Escape"
xdotool mousemove $((X + 38)) $((Y + 14)) click 1
sleep 0.8
xdotool key Down Return
sleep 1.5
screenshot "14_audio_settings"
xdotool key Escape
sleep 0.8
xdotool key ctrl+minus
expect_scale 1.25 "ctrl+minus after the audio settings closed with Escape"

# Closing the window (Alt+F4 through the window manager) quits the program.
quit_cleanly

settings="$home_dir/.config/Kestrix/Kestrix.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q '<VALUE name="displayScale" val="1.25"/>' "$settings" || fail "the settings file does not hold the last scale 1.25: $(cat "$settings")"
for key in filterState windowX windowY shouldMuteInput audioSetup; do
    grep -q "<VALUE name=\"$key\"" "$settings" || fail "the settings file lacks the window's key $key"
done
echo "ok: settings hold displayScale 1.25 and the window's keys"
