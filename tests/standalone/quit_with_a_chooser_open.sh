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

main_window_shown() {
    xdotool search --onlyvisible --name '^Kestrix$' 2>/dev/null | grep -qx "$window"
}

# Sends the main window the close request that the window manager sends it on Alt+F4
# (WM_DELETE_WINDOW), straight through the X library.
send_close_request() {
    python3 - "$window" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
if not x.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event)):
    sys.exit("the request was not sent")
x.XFlush(display)
PY
}

# Closes the main window as the user does, with a real Alt+F4 while it holds the focus and the
# chooser is open. The framework hands the focus on to the open chooser as soon as the window
# takes it, so the key may reach the chooser instead, which ignores it: the key is pressed again
# for a few seconds, and after that the window gets the window manager's close request itself.
# Then the program must end within a minute (a build with the sanitizers quits slowly).
exit_status=""
closed_by=""
close_main_window_over_the_chooser() {
    local tenths=0
    while [ "$tenths" -lt 600 ]; do
        wait_for_exit 1 && return
        if [ -z "$closed_by" ] && [ $((tenths % 10)) -eq 0 ] && chooser_open && main_window_shown; then
            if [ "$tenths" -lt 60 ]; then
                xdotool windowfocus "$window" key alt+F4 || true
            else
                echo "Alt+F4 kept reaching the chooser: the window gets the close request itself"
                send_close_request || fail "the close request could not be sent"
                closed_by="close request"
            fi
        fi
        main_window_shown || closed_by="${closed_by:-Alt+F4}"
        tenths=$((tenths + 1))
    done
    fail "the program still runs a minute after its window was closed (by ${closed_by:-nothing}) over the chooser"
}

start_program_in "$home_dir"
sleep 1
open_chooser
xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_load_preset_chooser_open.png"

# What must not happen is an end by a signal: the chooser freed twice on the way out aborts the
# program.
close_main_window_over_the_chooser
[ "$exit_status" = "0" ] || fail "closing the window with the chooser open ended the program with status $exit_status: $(tail -n 3 "$home_dir/program.log")"
echo "ok: closing the window (by ${closed_by:-Alt+F4}) with the chooser open quit the program cleanly"
