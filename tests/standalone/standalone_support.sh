# Sourced by the scripts that drive the standalone program in its window (they set `program`
# first): a failure message, a work folder removed at exit with the program stopped if it still
# runs, the start that waits for the program's window, and the quit through the window manager.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work_dir="$(mktemp -d)"
program_pid=""
window=""
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work_dir"
}
trap cleanup EXIT

# Starts the program with HOME=$1 (its output in $1/program.log) and waits for its window, setting
# program_pid and window; $2, when given, starts each failure message. The framework may rebuild
# the window once while it opens (when it makes it resizable): the visible one that the window
# manager activated is taken.
start_program_in() {
    local context="${2:-}"
    HOME="$1" "$program" >"$1/program.log" 2>&1 &
    program_pid=$!

    window=""
    local candidate status
    for _ in $(seq 1 150); do
        candidate="$(xdotool search --onlyvisible --name '^Kestrix$' 2>/dev/null | tail -n 1 || true)"
        if [ -n "$candidate" ] && [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$candidate" ]; then
            window="$candidate"
            return
        fi
        if ! kill -0 "$program_pid" 2>/dev/null; then
            status=0
            wait "$program_pid" || status=$?
            program_pid=""
            fail "${context}the program exited with status $status before showing its window: $(cat "$1/program.log")"
        fi
        sleep 0.2
    done
    fail "${context}no window titled Kestrix became active"
}

# Closes the window through the window manager (Alt+F4) and waits for the program to end:
# exit_status holds its status, or is empty while the program still runs half a minute later (a
# build with the sanitizers quits slowly).
exit_status=""
close_window() {
    xdotool key alt+F4
    for _ in $(seq 1 300); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    exit_status=""
    kill -0 "$program_pid" 2>/dev/null && return
    exit_status=0
    wait "$program_pid" || exit_status=$?
    program_pid=""
}

# Closes the window and expects a clean quit; $1, when given, starts each failure message.
quit_cleanly() {
    close_window
    [ -n "$exit_status" ] || fail "${1:-}the program did not quit when its window was closed"
    [ "$exit_status" -eq 0 ] || fail "${1:-}the program quit with status $exit_status"
}

# Waits up to $1 tenths of a second for the command $2... to succeed.
wait_until() {
    local tries="$1"
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}
