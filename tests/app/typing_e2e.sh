#!/usr/bin/env bash
# End to end: starts the real application on its own X server (xvfb-run), types an outline with
# real key events (xdotool): projects, tasks, Tab and Shift-Tab, tags, a fold and an unfold
# with the keyboard, into a new empty file; quits with Ctrl-Q and compares the outline the
# application wrote with QUILLET_DUMP_OUTLINE_ON_QUIT to what was typed, and the file (whose
# edits Quit saves in place) to the outline.
#
#   typing_e2e.sh QUILLET_EXECUTABLE
set -euo pipefail
app=$1
for tool in xvfb-run xdotool xauth; do
  command -v "$tool" >/dev/null || { echo "typing_e2e: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs inside the X server: the app, the keys, Ctrl-Q.
cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
app=$1 dump=$2 log=$3 file=$4
QT_QPA_PLATFORM=xcb QUILLET_DUMP_OUTLINE_ON_QUIT="$dump" "$app" "$file" >"$log" 2>&1 &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name "$(basename "$file")" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "typing_e2e: the application ended at start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "typing_e2e: no window appeared" >&2; kill "$pid"; exit 1; }
sleep 1  # the first paint and the focus, also on a slow machine
xdotool windowfocus --sync "$window" 2>/dev/null || true
# Keys reach the window under the pointer when nothing manages focus.
xdotool mousemove --window "$window" 300 300
keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
write() { xdotool type --delay 25 -- "$1"; sleep 0.2; }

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
keys ctrl+q
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "typing_e2e: the application did not quit" >&2
  kill "$pid"
  exit 1
fi
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"

# Its own display, whatever the caller has (also none, as in CI).
unset DISPLAY WAYLAND_DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
: >"$work/typed.txt"
if ! timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$work/drive.sh" "$app" "$work/outline.txt" "$work/app.log" "$work/typed.txt"; then
  echo "typing_e2e: the run failed; the application said:" >&2
  cat "$work/app.log" >&2 || true
  exit 1
fi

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
echo "typing_e2e: 1 passed, 0 failed"
