#!/usr/bin/env bash
# End to end: starts the real application on its own X server (Xvfb) and its own session
# bus (dbus-run-session) on a file, edits it with real key events (xdotool), saves with Ctrl+S
# and reads the file back while the application still runs; then scripts it over D-Bus (counts
# the tasks with EvaluateScript, writes TextContents), saves through the menu shortcut, reads
# the file again, opens and cancels a palette and types on, and quits with Ctrl+Q.
#
#   save_e2e.sh QUILLET_EXECUTABLE
#
# Each step is a function (start_app, keys, write, expect_file and quit_app of e2e-common.sh,
# save of drive.sh below); further checks of the running application go between them.
set -euo pipefail
# shellcheck source=e2e-common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/e2e-common.sh"
e2e_begin save_e2e "$1" dbus-run-session gdbus

e2e_drive <<'DRIVE'
file=$1
save() { keys ctrl+s; sleep 0.5; }
# The D-Bus object of the one open document.
document_path() {
  local path=""
  for _ in $(seq 50); do
    path=$(gdbus call --session --dest org.quillet.Quillet --object-path /org/quillet/Quillet \
      --method org.freedesktop.DBus.ObjectManager.GetManagedObjects 2>/dev/null \
      | grep -o '/org/quillet/Quillet/document/[0-9]*' | head -n1 || true)
    [ -n "$path" ] && break
    sleep 0.1
  done
  [ -n "$path" ] || fail "the document has no D-Bus object"
  echo "$path"
}
evaluate() {
  gdbus call --session --dest org.quillet.Quillet --object-path "$(document_path)" \
    --method org.quillet.Quillet.Document.EvaluateScript "$1" '{}'
}
set_text() {
  gdbus call --session --dest org.quillet.Quillet --object-path "$(document_path)" \
    --method org.freedesktop.DBus.Properties.Set org.quillet.Quillet.Document TextContents "<\"$1\">" >/dev/null
}
start_app "$file"
keys ctrl+End Return
write "Water the plants @today"  # the line after a task is a task
save
expect_file "$file" 'Home:' $'\t- Call the plumber' $'\t- Water the plants @today'
keys ctrl+Home End
write " @flag"
save
expect_file "$file" 'Home: @flag' $'\t- Call the plumber' $'\t- Water the plants @today'
tasks=$(evaluate "(editor) => editor.outline.evaluateItemPath('//task').length")
[ "$tasks" == "('2',)" ] || fail "EvaluateScript counted $tasks tasks, not 2"
set_text $'Work:\n\t- Write the report\n'
save
expect_file "$file" 'Work:' $'\t- Write the report'
# A palette opened and cancelled gives the keys back to the window: typing goes on in the editor.
keys ctrl+shift+o
sleep 0.5
keys Escape
sleep 0.5
keys ctrl+Home End
write " @flag"
save
expect_file "$file" 'Work: @flag' $'\t- Write the report'
quit_app
DRIVE

printf 'Home:\n\t- Call the plumber\n' >"$work/list.txt"
e2e_run --dbus "$work/list.txt"
e2e_pass
