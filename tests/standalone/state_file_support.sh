# Sourced after standalone_support.sh by the scripts that save and load states through the
# options menu: every step waits for what the program shows next, never for a fixed time.

# Waits up to 20 s (a build with the sanitizers on a loaded machine is slow) for a visible window
# titled $1 (a regular expression) other than the window $2, and prints its id; prints nothing
# when none came.
window_titled() {
    local found
    for _ in $(seq 1 200); do
        found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vxF -e "${2:-none}" | head -n 1 || true)"
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

# Waits up to 20 s for the window $1 to be gone from the screen; fails with $2 when it stays.
wait_until_gone() {
    for _ in $(seq 1 200); do
        xdotool search --onlyvisible --name '' 2>/dev/null | grep -qxF "$1" || return 0
        sleep 0.1
    done
    fail "$2"
}

# Waits up to 20 s for the window $1 to hold the keyboard focus, as the window manager gives it
# to a new dialog; fails with $2 when it does not.
wait_until_active() {
    for _ in $(seq 1 200); do
        [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2"
}

# Opens the options menu of the title bar (its button at the left) and picks its item number $1
# with the keys: the menu opens with no item highlighted. Prints the chooser that the item
# opens, titled $2.
choose_option() {
    local menu chooser
    xdotool windowactivate --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=')"
    xdotool mousemove $((X + 38)) $((Y + 14)) click 1
    menu="$(window_titled '^menu$')"
    [ -n "$menu" ] || fail "the options menu did not open"
    for _ in $(seq 1 "$1"); do xdotool key Down; done
    xdotool key Return
    chooser="$(window_titled "^$2\$")"
    [ -n "$chooser" ] || fail "\"$2\" did not open a file chooser"
    echo "$chooser"
}

# Types the full path $2 into the file name box of the chooser $1 (at the foot of the framework's
# chooser, which opens with it unfocused) and confirms it: the first Return goes to the path's
# folder, the second takes the file.
pick_in_chooser() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 88 / 100)) click 1
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    xdotool key Return Return
    wait_until_gone "$1" "the chooser did not take $2"
}

screenshot() {
    xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$images_dir/$1.png"
}
