#!/usr/bin/env bash
# End to end: starts the real application on its own X server (xvfb-run) on a file, opens
# File > Print with Ctrl+P, prints to a PDF file from the print dialog with Return, and reads the
# file back with pdftotext: the document's lines, in order; then quits with Ctrl+Q.
#
#   print_e2e.sh QUILLET_EXECUTABLE
#
# With no printer installed the dialog prints to "<HOME>/<document name>.pdf".
set -euo pipefail
app=$1
for tool in xvfb-run xdotool xauth pdftotext; do
  command -v "$tool" >/dev/null || { echo "print_e2e: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
app=$1 file=$2 log=$3 pdf=$4
fail() { echo "print_e2e: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
wait_window() {
  local found=""
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the application ended"
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window named \"$1\" appeared"
  echo "$found"
}
QT_QPA_PLATFORM=xcb "$app" "$file" >"$log" 2>&1 &
pid=$!
window=$(wait_window "$(basename "$file")")
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 300 300
xdotool key ctrl+p
dialog=$(wait_window "^Print")
sleep 1
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Return
for _ in $(seq 100); do
  [ -s "$pdf" ] && break
  sleep 0.1
done
[ -s "$pdf" ] || fail "nothing was printed to $pdf"
sleep 0.5
text=$(pdftotext -layout "$pdf" - | tr -d '\f' | sed -e 's/^ *//' -e 's/ *$//' -e '/^$/d')
expected=$'Home:\n– Call the plumber\n– Water the plants @today'
[ "$text" == "$expected" ] || { diff <(echo "$expected") <(echo "$text") >&2 || true; fail "the PDF holds other lines"; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key ctrl+q
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the application did not quit"
wait "$pid"
DRIVE
chmod +x "$work/drive.sh"

unset DISPLAY WAYLAND_DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'Home:\n\t- Call the plumber\n\t- Water the plants @today\n' >"$work/list.txt"
if ! timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$work/drive.sh" "$app" "$work/list.txt" "$work/app.log" "$HOME/list.pdf"; then
  echo "print_e2e: the run failed; the application said:" >&2
  cat "$work/app.log" >&2 || true
  exit 1
fi
echo "print_e2e: 1 passed, 0 failed"
