#!/usr/bin/env bash
# End to end: starts the real application on its own X server (Xvfb), types an outline with
# real key events (xdotool): projects, tasks, Tab and Shift-Tab, tags, a fold and an unfold
# with the keyboard, into a new empty file; quits with Ctrl-Q and compares the outline the
# application wrote with QUILLET_DUMP_OUTLINE_ON_QUIT to what was typed, and the file (whose
# edits Quit saves in place) to the outline.
#
#   typing_e2e.sh QUILLET_EXECUTABLE
set -euo pipefail
# shellcheck source=e2e-common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/e2e-common.sh"
e2e_begin typing_e2e "$1"

# Runs inside the X server: the app, the keys, Ctrl-Q.
e2e_drive <<'DRIVE'
dump=$1 file=$2
QUILLET_DUMP_OUTLINE_ON_QUIT="$dump" start_app "$file"

keys ctrl+a BackSpace
write "Home:"
keys Return Tab
write "- Call the plumber @today"
keys Return                     # the next line is a task already
write "Buy milk @due(friday)"
keys Return Tab
write "Whole milk"
keys Return shift+Tab shift+Tab BackSpace   # Delete after a task's dash makes a note
write "Work:"
keys Return Tab
write "- Write the report @flag"
keys Return shift+Tab BackSpace
write "Notes about the week"
# Fold "Home:", so the line below it is "Work:"; tag that line; unfold.
keys ctrl+Home ctrl+period Down End
write " @focus"
keys Up ctrl+period
sleep 0.3
quit_app
DRIVE

: >"$work/typed.txt"
e2e_run "$work/outline.txt" "$work/typed.txt"

expected=$(printf '%s\n' \
  'Home:' \
  $'\t- Call the plumber @today' \
  $'\t- Buy milk @due(friday)' \
  $'\t\t- Whole milk' \
  'Work: @focus' \
  $'\t- Write the report @flag' \
  'Notes about the week')
actual=$(cat "$work/outline.txt")
if [ "$actual" != "$expected" ]; then
  echo "typing_e2e: the outline read back differs from what was typed" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  cat "$work/app.log" >&2 || true
  exit 1
fi
if [ "$(cat "$work/typed.txt")" != "$expected" ]; then
  echo "typing_e2e: Quit did not save the file's edits" >&2
  diff <(echo "$expected") "$work/typed.txt" >&2 || true
  exit 1
fi
e2e_pass
