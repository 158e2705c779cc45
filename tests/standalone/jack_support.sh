# Sourced after standalone_support.sh by the scripts that run the standalone program on a JACK
# server of their own: the dummy driver (no sound card needed), under a name no one else uses, so
# that parallel runs and a user's own server never meet; the server is stopped by its process id
# at exit. Also waits on the server's graph, and reads the footer's audio readout off the window.

# JACK keeps a machine-wide table of eight servers, and a server killed outright keeps its row
# until a server of the same name starts. So the names come from a small set, each held by a lock
# for as long as the script runs: a name is never shared by two runs at once, and a row left by a
# killed server is taken back the next time its name is used.
jack_server=""
for slot in 1 2 3 4; do
    exec {jack_slot_lock}>"${TMPDIR:-/tmp}/kestrix-test-jack-$slot.lock"
    if flock --nonblock "$jack_slot_lock"; then
        jack_server="kestrix-test-$slot"
        break
    fi
    exec {jack_slot_lock}>&-
done
[ -n "$jack_server" ] || fail "all four JACK server names are in use by other test runs"
export JACK_DEFAULT_SERVER="$jack_server"
# Nothing may start a server of its own on the test's behalf.
export JACK_NO_START_SERVER=1
jack_pid=""

stop_jack() {
    [ -n "$jack_pid" ] || return 0
    kill -TERM "$jack_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$jack_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
}
trap 'stop_jack; cleanup' EXIT

server_is_up() {
    jack_lsp 2>/dev/null | grep -qx 'system:playback_1'
}

# Starts the server at 48 kHz with 1024-sample periods, or at the rate and period size $1 $2.
start_jack() {
    jackd --no-realtime -n "$jack_server" -d dummy -r "${1:-48000}" -p "${2:-1024}" >>"$work_dir/jackd.log" 2>&1 &
    jack_pid=$!
    wait_until 300 server_is_up || fail "the JACK server did not start: $(tail -n 5 "$work_dir/jackd.log")"
}

# True when the program's two output ports are in the server's graph.
program_ports_are_up() {
    local ports
    ports="$(jack_lsp 2>/dev/null)"
    grep -qx 'Kestrix:out_1' <<<"$ports" && grep -qx 'Kestrix:out_2' <<<"$ports"
}

# What the footer's audio readout shows, from a screenshot of the window: "none" when it says
# there is no audio (the words in the warning colour), "figures" when it shows the load and rate
# (light text, nothing in the warning colour), "blank" otherwise. The editor (1332 x 828 at scale
# 1.0) sits at the bottom of the window, inside an equal border left, right and below; the
# readout's line is at (996, 776) in the editor, 204 x 22.
audio_readout() {
    xwd -silent -id "$window" 2>/dev/null | xwdtopnm 2>/dev/null >"$work_dir/window.pnm" || true
    local size width height border
    size="$(pnmfile "$work_dir/window.pnm" 2>/dev/null | grep -oE '[0-9]+ by [0-9]+' || true)"
    [ -n "$size" ] || { echo blank; return; }
    width="${size%% by *}"
    height="${size##* by }"
    border=$(((width - 1332) / 2))
    pnmcut $((border + 996)) $((height - border - 828 + 776)) 204 22 "$work_dir/window.pnm" | pnmnoraw | tail -n +4 \
        | tr -s ' \n' '\n\n' | grep -v '^$' \
        | awk '{ c[n++ % 3] = $1; if (n % 3 == 0) {
                     if (c[0] > 200 && c[1] > 130 && c[1] < 215 && c[2] < 130) warn++;
                     else if (c[0] > 120 && c[1] > 120 && c[2] > 120) light++; } }
               END { if (warn >= 20) print "none"; else if (light >= 20) print "figures"; else print "blank" }'
}

readout_is() {
    [ "$(audio_readout)" = "$1" ]
}

# Waits up to $2 seconds for the readout to show $1 ("none" or "figures").
expect_readout() {
    wait_until $(($2 * 10)) readout_is "$1" || fail "$3: the footer's audio readout shows $(audio_readout), not $1"
    echo "ok: $3: the audio readout shows $1"
}

# A picture for a person to look at, not a check: a window the server cannot read for a moment
# leaves it out, and the steps after it judge the program.
screenshot() {
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/standalone_$1.png" \
        || echo "the picture $1 could not be taken"
}

# Clicks at ($1, $2) in the editor (scale 1.0).
click_in_editor() {
    local WIDTH="" HEIGHT="" X="" Y=""
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    local border=$(((WIDTH - 1332) / 2))
    xdotool mousemove $((X + border + $1)) $((Y + HEIGHT - border - 828 + $2)) click 1
}

visible_windows() {
    xdotool search --onlyvisible --name '' 2>/dev/null | wc -l
}

# Opens the drop-down list at ($1, $2) on the screen and, once the list's window is up, moves
# from the chosen item by the keys $3... (Up, Down) and takes the item with Return; returns once
# the list has closed (the choice is then made: the settings take it as the list closes).
choose_from_list() {
    local before x="$1" y="$2"
    shift 2
    before="$(visible_windows)"
    xdotool mousemove "$x" "$y" click 1
    list_is_open() { [ "$(visible_windows)" -gt "$before" ]; }
    wait_until 50 list_is_open || fail "the drop-down list at $x, $y did not open"
    xdotool key "$@" Return
    list_is_closed() { [ "$(visible_windows)" -le "$before" ]; }
    wait_until 50 list_is_closed || fail "the drop-down list at $x, $y did not close"
}

# The audio settings window, its id in $dialog.
find_dialog() {
    dialog="$(xdotool search --onlyvisible --name 'Audio/MIDI Settings' 2>/dev/null | tail -n 1 || true)"
    [ -n "$dialog" ]
}
dialog_is_closed() { ! find_dialog; }

# Opens the audio settings from the options menu (the title bar's button) and sets X and Y to the
# dialog's corner; $1 names the step in the failure.
open_audio_settings() {
    click_in_editor 34 -16
    xdotool key Down Return
    dialog=""
    wait_until 100 find_dialog || fail "$1: the audio settings did not open"
    eval "$(xdotool getwindowgeometry --shell "$dialog" | grep -E '^(X|Y)=')"
}
