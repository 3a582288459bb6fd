#!/usr/bin/env bash
# End to end: starts the real application on its own X server (xvfb-run) and its own session
# bus (dbus-run-session) on a file, edits it with real key events (xdotool), saves with Ctrl+S
# and reads the file back while the application still runs; then scripts it over D-Bus (counts
# the tasks with EvaluateScript, writes TextContents), saves through the menu shortcut, reads
# the file again, opens and cancels a palette and types on, and quits with Ctrl+Q.
#
#   save_e2e.sh QUILLET_EXECUTABLE
#
# Each step is a function of drive.sh below (start_app, keys, write, save, expect_file,
# quit_app); further checks of the running application go between them.
set -euo pipefail
app=$1
for tool in xvfb-run xdotool xauth dbus-run-session gdbus; do
  command -v "$tool" >/dev/null || { echo "save_e2e: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
app=$1 file=$2 log=$3
fail() { echo "save_e2e: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
start_app() {
  QT_QPA_PLATFORM=xcb "$app" "$file" >"$log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "$(basename "$file")" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the application ended at start"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared"
  sleep 1  # the first paint and the focus, also on a slow machine
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool mousemove --window "$window" 300 300  # keys reach the window under the pointer
}
keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
write() { xdotool type --delay 25 -- "$1"; sleep 0.2; }
save() { keys ctrl+s; sleep 0.5; }
# The file holds exactly the lines given.
expect_file() {
  local expected actual
  expected=$(printf '%s\n' "$@")
  actual=$(cat "$file")
  [ "$actual" == "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2 || true; fail "the file differs after the save"; }
}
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
quit_app() {
  keys ctrl+q
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the application did not quit"
  wait "$pid"
}

start_app
keys ctrl+End Return
write "Water the plants @today"  # the line after a task is a task
save
expect_file 'Home:' $'\t- Call the plumber' $'\t- Water the plants @today'
keys ctrl+Home End
write " @flag"
save
expect_file 'Home: @flag' $'\t- Call the plumber' $'\t- Water the plants @today'
tasks=$(evaluate "(editor) => editor.outline.evaluateItemPath('//task').length")
[ "$tasks" == "('2',)" ] || fail "EvaluateScript counted $tasks tasks, not 2"
set_text $'Work:\n\t- Write the report\n'
save
expect_file 'Work:' $'\t- Write the report'
# A palette opened and cancelled gives the keys back to the window: typing goes on in the editor.
keys ctrl+shift+o
sleep 0.5
keys Escape
sleep 0.5
keys ctrl+Home End
write " @flag"
save
expect_file 'Work: @flag' $'\t- Write the report'
quit_app
DRIVE
chmod +x "$work/drive.sh"

unset DISPLAY WAYLAND_DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'Home:\n\t- Call the plumber\n' >"$work/list.txt"
if ! timeout 120 dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$work/drive.sh" "$app" "$work/list.txt" "$work/app.log"; then
  echo "save_e2e: the run failed; the application said:" >&2
  cat "$work/app.log" >&2 || true
  exit 1
fi
echo "save_e2e: 1 passed, 0 failed"
