#!/usr/bin/env bash
# End to end: starts the real application on its own X server (xvfb-run) with two files, each
# in a window of its own; selects a branch in the first window with real key events (xdotool),
# copies it with Ctrl+C, pastes it with Ctrl+V in the second window, saves that one with Ctrl+S
# and reads its file back: the branch is there with its structure, and the first file is
# untouched.
#
#   clipboard_e2e.sh QUILLET_EXECUTABLE
set -euo pipefail
app=$1
for tool in xvfb-run xdotool xauth dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "clipboard_e2e: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
app=$1 first=$2 second=$3 log=$4
fail() { echo "clipboard_e2e: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
window_of() {
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "$(basename "$1")" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the application ended at start"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window for $(basename "$1") appeared"
  echo "$window"
}
# Without a window manager keys reach the window under the pointer: side by side, each can be
# pointed at.
activate() {
  xdotool windowraise "$1" 2>/dev/null || true
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" 400 300
  sleep 0.3
}
keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
# The file holds exactly the lines given.
expect_file() {
  local file=$1 expected actual
  shift
  expected=$(printf '%s\n' "$@")
  actual=$(cat "$file")
  [ "$actual" == "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2 || true; fail "$(basename "$file") differs"; }
}

QT_QPA_PLATFORM=xcb "$app" "$first" "$second" >"$log" 2>&1 &
pid=$!
one=$(window_of "$first")
two=$(window_of "$second")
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

keys ctrl+q
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the application did not quit"
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"

unset DISPLAY WAYLAND_DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'Garden:\n\t- Water the plants\n\t\tIn the morning\n\t- Pick tomatoes\nOther:\n' >"$work/first.txt"
printf 'Inbox:\n\t- Call the plumber\n' >"$work/second.txt"
if ! timeout 120 dbus-run-session -- xvfb-run -a -s "-screen 0 1600x900x24" "$work/drive.sh" "$app" "$work/first.txt" "$work/second.txt" "$work/app.log"; then
  echo "clipboard_e2e: the run failed; the application said:" >&2
  cat "$work/app.log" >&2 || true
  exit 1
fi
echo "clipboard_e2e: 1 passed, 0 failed"
