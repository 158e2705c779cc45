#!/usr/bin/env bash
# Runs a command on a private X server with a window manager, as a desktop would show it:
# its own Xvfb (on a free display, so parallel runs never share one) with openbox on it.
# Keyboard focus, window activation and resizes by the window manager then work as for a user.
# Usage: scripts/with_window_manager.sh COMMAND [ARGS...]   (exits with the command's status)
# KESTRIX_SCREEN sets the screen (default 2560x1600x24: the largest editor step, 1998 x 1242,
# plus a title bar fits).
set -euo pipefail

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

screen="${KESTRIX_SCREEN:-2560x1600x24}"
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/kestrix-wm.XXXXXX")"
xvfb_pid=""
wm_pid=""
command_pid=""

stop() {
    local pid
    for pid in "$command_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work_dir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
    local tries="$2"
    until eval "$1"; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            return 1
        fi
        sleep 0.1
    done
}

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work_dir/display" 2>"$work_dir/xvfb.log" &
xvfb_pid=$!
if ! wait_for '[ -n "$(head -n 1 "$work_dir/display" 2>/dev/null)" ] || ! kill -0 "$xvfb_pid" 2>/dev/null' 300 \
    || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$work_dir/xvfb.log" >&2
    exit 1
fi
display=":$(head -n 1 "$work_dir/display")"

export DISPLAY="$display"
unset XAUTHORITY

# openbox runs its start-up command once it is fully started and manages (and focuses) new
# windows; its EWMH check window on the root comes earlier.
openbox --sm-disable --startup "touch $work_dir/wm-ready" >"$work_dir/openbox.log" 2>&1 &
wm_pid=$!
if ! wait_for '[ -e "$work_dir/wm-ready" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 300; then
    echo "openbox did not start on $display:" >&2
    cat "$work_dir/openbox.log" >&2
    exit 1
fi

# In the background, so that a TERM from a test driver reaches the traps at once.
"$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
