#!/usr/bin/env bash
# End to end: starts the real application on its own X server (Xvfb) on a file, opens
# File > Print with Ctrl+P, prints to a PDF file from the print dialog with Return, and reads the
# file back with pdftotext: the document's lines, in order; then quits with Ctrl+Q.
#
#   print_e2e.sh QUILLET_EXECUTABLE
#
# With no printer installed the dialog prints to "<HOME>/<document name>.pdf".
set -euo pipefail
# shellcheck source=e2e-common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/e2e-common.sh"
e2e_begin print_e2e "$1" pdftotext

e2e_drive <<'DRIVE'
file=$1 pdf=$2
start_app "$file"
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
quit_app
DRIVE

printf 'Home:\n\t- Call the plumber\n\t- Water the plants @today\n' >"$work/list.txt"
e2e_run "$work/list.txt" "$HOME/list.pdf"
e2e_pass
