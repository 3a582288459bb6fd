#!/usr/bin/env bash
# End to end: starts the real application on its own X server (Xvfb) with two files, each
# in a window of its own; selects a branch in the first window with real key events (xdotool),
# copies it with Ctrl+C, pastes it with Ctrl+V in the second window, saves that one with Ctrl+S
# and reads its file back: the branch is there with its structure, and the first file is
# untouched.
#
#   clipboard_e2e.sh QUILLET_EXECUTABLE
set -euo pipefail
# shellcheck source=e2e-common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/e2e-common.sh"
e2e_begin clipboard_e2e "$1" dbus-run-session

e2e_drive <<'DRIVE'
first=$1 second=$2
# Without a window manager keys reach the window under the pointer: side by side, each can be
# pointed at.
activate() {
  xdotool windowraise "$1" 2>/dev/null || true
  point_at "$1" 400 300
  sleep 0.3
}

launch "$first" "$second"
one=$(wait_window "$(basename "$first")")
two=$(wait_window "$(basename "$second")")
xdotool windowsize "$one" 780 700 windowmove "$one" 0 0
xdotool windowsize "$two" 780 700 windowmove "$two" 800 0
sleep 1  # the first paint, also on a slow machine

# The branch: its first line through the line before "Other:".
activate "$one"
keys ctrl+Home shift+Down shift+Down shift+Down shift+Down
keys ctrl+c

activate "$two"
keys ctrl+End
keys ctrl+v
keys ctrl+s
sleep 0.5
expect_file "$second" 'Inbox:' $'\t- Call the plumber' $'\tGarden:' $'\t\t- Water the plants' $'\t\t\tIn the morning' $'\t\t- Pick tomatoes'
expect_file "$first" 'Garden:' $'\t- Water the plants' $'\t\tIn the morning' $'\t- Pick tomatoes' 'Other:'

quit_app
DRIVE

printf 'Garden:\n\t- Water the plants\n\t\tIn the morning\n\t- Pick tomatoes\nOther:\n' >"$work/first.txt"
printf 'Inbox:\n\t- Call the plumber\n' >"$work/second.txt"
e2e_run --dbus --screen 1600x900x24 "$work/first.txt" "$work/second.txt"
e2e_pass
