#!/usr/bin/env bash
# "Save current state..." in the standalone program's options menu, onto the files a user keeps,
# under a window manager (run it through scripts/with_window_manager.sh), with real keys. The
# file in the home folder is a link into a dotfiles folder (mode 600): the program asks before it
# replaces it, with Cancel holding the focus, so Return or Space keep the link and its target
# byte for byte (Escape closes the question after Space); Tab then Return writes the target, and the link and the mode stay. A file of
# mode 444 is refused with a message. The question and the message go to the test images.
# Usage: save_state_over_users_files.sh PROGRAM IMAGES_DIR
set -euo pipefail
program="$1"
images_dir="$2"

source "$(dirname "$0")/standalone_support.sh"
source "$(dirname "$0")/state_file_support.sh"

home_dir="$work_dir"
mkdir -p "$images_dir" "$home_dir/dotfiles"
linked="$home_dir/state.xml"
target="$home_dir/dotfiles/state.xml"
locked="$home_dir/locked.xml"
printf 'the dotfiles copy of the state\n' >"$target"
chmod 600 "$target"
ln -s dotfiles/state.xml "$linked"
printf 'a state kept read-only\n' >"$locked"
chmod 444 "$locked"
target_before="$(sha256sum <"$target")"

start_program_in "$home_dir"

# Saves onto $1, expects the program's question, answers it with the keys $2 and waits for it to
# close; $3 names the answer in failure messages.
save_and_answer() {
    local chooser question
    chooser="$(choose_option 2 'Save current state')"
    pick_in_chooser "$chooser" "$1"
    question="$(window_titled '^Save current state$' "$chooser")"
    [ -n "$question" ] || fail "$3: no question before $1 was replaced"
    wait_until_active "$question" "$3: the question did not get the keyboard focus"
    [ "$3" = "Return" ] && screenshot standalone_save_state_replace_question
    xdotool key $2
    wait_until_gone "$question" "$3: the question did not close"
}

# The link, pointing where it did, and its target with the bytes $1 and mode 600.
expect_link_and_target() {
    [ -L "$linked" ] || fail "$2: state.xml is no longer a link"
    [ "$(readlink "$linked")" = "dotfiles/state.xml" ] || fail "$2: the link points elsewhere: $(readlink "$linked")"
    [ "$(stat -c %a "$target")" = "600" ] || fail "$2: the target's mode became $(stat -c %a "$target")"
    [ "$(sha256sum <"$target")" = "$1" ] || fail "$2: the target's bytes are not the ones expected"
}

# Return and Space land on Cancel. The next chooser opens only once the answer has been handled,
# so the files are looked at then.
save_and_answer "$linked" Return Return
choose_option 2 'Save current state' >/dev/null
expect_link_and_target "$target_before" "Return"
xdotool key Escape

# Space presses no button here at all: Escape then closes the question.
save_and_answer "$linked" "space Escape" Space
choose_option 2 'Save current state' >/dev/null
expect_link_and_target "$target_before" "Space"
xdotool key Escape

# Tab moves to Replace; Return presses it.
save_and_answer "$linked" "Tab Return" "Tab then Return"
for _ in $(seq 1 100); do
    [ "$(head -c 4 "$target")" = "VC2!" ] && break
    sleep 0.1
done
[ "$(head -c 4 "$target")" = "VC2!" ] || fail "Tab then Return: the state was not written to the link's target"
expect_link_and_target "$(sha256sum <"$target")" "Tab then Return"
ls -A "$home_dir" "$home_dir/dotfiles" | grep -E '^\.kestrix-' && fail "a temporary file was left behind"

# A read-only file is refused, whatever the answer.
locked_before="$(sha256sum <"$locked")"
save_and_answer "$locked" "Tab Return" "read-only"
message="$(window_titled '^Error whilst saving$')"
[ -n "$message" ] || fail "read-only: no message that the file was not saved"
screenshot standalone_save_state_read_only
xdotool windowactivate --sync "$message" key Return
wait_until_gone "$message" "read-only: the message did not close on Return"
[ "$(sha256sum <"$locked")" = "$locked_before" ] || fail "read-only: the file was written"
[ "$(stat -c %a "$locked")" = "444" ] || fail "read-only: the mode became $(stat -c %a "$locked")"

quit_cleanly
echo "ok: saving a state asks first, keeps links and modes, and refuses a read-only file"
