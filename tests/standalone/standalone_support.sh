# Sourced by the scripts that drive the standalone program in its window (they set `program`
# first): a failure message, a work folder removed at exit with the program stopped if it still
# runs, and the start that waits for the program's window.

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
