# shellcheck shell=bash
# What the end-to-end scripts share; sourced, not run. A script calls e2e_begin, writes its drive
# script with e2e_drive (a heredoc of the steps run inside the X server), runs it with e2e_run
# and ends with e2e_pass. The drive script has the same functions sourced, and the variables
# app (the executable), log (the application's output) and, once started, pid and window.
#
#   e2e_begin NAME APP [TOOL...]   the tools checked (beside Xvfb and xdotool), $work made
#                                  and removed at exit, HOME and XDG folders of its own, no display
#   e2e_drive <<'DRIVE' ... DRIVE  writes $work/drive.sh
#   e2e_run [--dbus] [--screen WxHxD] ARG...
#                                  runs drive.sh ARG... on its own X server (and session bus)
#   e2e_pass                       the success line
#
# In the drive script: fail MESSAGE, launch ARG..., wait_window NAME, point_at WINDOW [X Y],
# start_app FILE, keys KEY..., write TEXT, expect_file FILE LINE..., quit_app.

e2e_common=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

e2e_begin() {
  e2e_name=$1 e2e_app=$2
  shift 2
  local tool
  for tool in Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null || { echo "$e2e_name: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Its own display, whatever the caller has (also none, as in CI), and its own settings.
  unset DISPLAY WAYLAND_DISPLAY
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# The drive script: these functions and the variables above, then the steps read from stdin.
e2e_drive() {
  {
    printf '#!/usr/bin/env bash\nset -euo pipefail\n'
    printf 'source %q\ne2e_name=%q app=%q log=%q\n' "$e2e_common" "$e2e_name" "$e2e_app" "$work/app.log"
    cat
  } >"$work/drive.sh"
  chmod +x "$work/drive.sh"
}

e2e_run() {
  local screen=1024x768x24 bus=()
  while [ $# -gt 0 ]; do
    case $1 in
      --dbus) bus=(dbus-run-session --) ;;
      --screen) screen=$2; shift ;;
      *) break ;;
    esac
    shift
  done
  # The X server takes the first free display itself and writes its number once it accepts
  # connections (-displayfd): two runs choosing a display at once cannot pick the same one.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  local server=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -s "$work/display" ]; then
    echo "$e2e_name: the X server did not start:" >&2
    cat "$work/xvfb.log" >&2 || true
    kill "$server" 2>/dev/null || true
    exit 1
  fi
  local status=0
  DISPLAY=":$(head -1 "$work/display")" timeout 120 "${bus[@]}" "$work/drive.sh" "$@" || status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "$e2e_name: the run failed; the application said:" >&2
    cat "$work/app.log" >&2 || true
    exit 1
  fi
}

e2e_pass() { echo "$e2e_name: 1 passed, 0 failed"; }

# --- Inside the X server ---

fail() { echo "$e2e_name: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

# The application on the given arguments, in the background ($pid), its output in $log.
# shellcheck disable=SC2154  # app and log come from the drive script's first lines
launch() {
  QT_QPA_PLATFORM=xcb "$app" "$@" >"$log" 2>&1 &
  pid=$!
}

# The first visible window whose name matches NAME (a pattern), waited for up to 10 s.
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

# Focuses WINDOW and moves the pointer over it (at X Y, default 300 300): without a window
# manager, keys reach the window under the pointer.
point_at() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" "${2:-300}" "${3:-300}"
}

# The application on FILE, its window ($window) painted, focused and under the pointer.
start_app() {
  launch "$1"
  window=$(wait_window "$(basename "$1")")
  sleep 1  # the first paint and the focus, also on a slow machine
  point_at "$window"
}

keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
write() { xdotool type --delay 25 -- "$1"; sleep 0.2; }

# FILE holds exactly the lines given.
expect_file() {
  local file=$1 expected actual
  shift
  expected=$(printf '%s\n' "$@")
  actual=$(cat "$file")
  [ "$actual" == "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2 || true; fail "$(basename "$file") differs"; }
}

# Ctrl+Q, and the application's end within 10 s; its exit status is the caller's.
quit_app() {
  keys ctrl+q
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the application did not quit"
  wait "$pid"
}
