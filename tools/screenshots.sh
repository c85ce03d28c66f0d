#!/usr/bin/env bash
# Photographs the desktop programs, each on a virtual screen of its own (Xvfb, with openbox as window
# manager so that windows get their frames), into one folder per program.
#
# Usage: tools/screenshots.sh OUTDIR BINDIR [PROGRAM...]
#
# The programs and their clicks come from tools/screenshots.list (see there); naming programs photographs
# only those. Each lands in OUTDIR/PROGRAM/: 0-start.png, then one photo per step (1-create.png, ...),
# each with a copy cut down to the windows on it (*-trimmed.png), and title.txt and geometry.txt of its
# window. Needs the Debian packages xvfb, openbox, xdotool and imagemagick (make screenshot-deps).
set -euo pipefail

usage() {
  sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 2 ] || usage
out=$1
bindir=$2
shift 2
list="$(dirname "$0")/screenshots.list"

for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (make screenshot-deps)" >&2; exit 1; }
done

# Seconds to wait for a window, and for a program to finish what a click started.
readonly WINDOW_WAIT=15 IDLE_WAIT=300

# Whether the program's main thread is running (R) rather than waiting for input.
busy() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ "$state" = R ] || [ "$state" = D ]
}

# Waits until the program has been idle for half a second running.
wait_idle() {
  local pid=$1 quiet=0 tries=$((IDLE_WAIT * 10))
  while [ "$tries" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    if busy "$pid"; then quiet=0; else quiet=$((quiet + 1)); fi
    [ "$quiet" -ge 5 ] && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

visible_windows() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort || true
}

# photograph PROGRAM DIR STEP...: runs PROGRAM on a fresh screen and photographs it. A subshell, so
# that its servers and the program end with it, however it ends.
photograph() (
  program=$1 dir=$2
  shift 2
  xvfb="" wm="" app=""
  fdfile=$(mktemp)
  trap 'kill $app $wm $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -f "$fdfile"' EXIT
  # Xvfb picks a free display and writes its number to the descriptor given.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  xvfb=$!
  tries=50
  while [ ! -s "$fdfile" ] && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  [ -s "$fdfile" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$(head -n 1 "$fdfile")"
  export DISPLAY
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
  QT_QPA_PLATFORM=xcb "$program" >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  app=$!
  window=$(timeout "$WINDOW_WAIT" xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || { echo "screenshots: $(basename "$program") showed no window" >&2; exit 1; }
  wait_idle "$app" || true
  xdotool getwindowname "$window" >"$dir/title.txt"
  xdotool getwindowgeometry "$window" >"$dir/geometry.txt"
  import -window root "$dir/0-start.png"

  n=1
  for step in "$@"; do
    name=${step%@*}
    point=${step#*@}
    before=$(visible_windows "$app")
    xdotool mousemove --window "$window" "${point%,*}" "${point#*,}" click 1
    sleep 0.3
    wait_idle "$app" || { echo "screenshots: $(basename "$program") still busy after $name" >&2; exit 1; }
    sleep 0.3
    import -window root "$dir/$n-$name.png"
    after=$(visible_windows "$app")
    box=$(comm -13 <(echo "$before") <(echo "$after") | tail -n 1)
    if [ -n "$box" ]; then
      xdotool getwindowname "$box" >"$dir/$n-$name-box-title.txt"
      xdotool windowactivate --sync "$box" key --window "$box" Return 2>/dev/null || xdotool key Return
      sleep 0.5
    fi
    n=$((n + 1))
  done
)

failed=0
while read -r program steps; do
  case $program in '' | '#'*) continue ;; esac
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx -- "$program"; then
    continue
  fi
  path="$bindir/$program"
  if [ ! -x "$path" ]; then
    echo "screenshots: $path is not an executable program" >&2
    failed=1
    continue
  fi
  dir="$out/$program"
  rm -rf "$dir"
  mkdir -p "$dir"
  # shellcheck disable=SC2086 # the steps are words
  if ! photograph "$(realpath "$path")" "$dir" $steps; then
    failed=1
    continue
  fi
  for photo in "$dir"/*.png; do
    case $photo in *-trimmed.png) continue ;; esac
    convert "$photo" -trim +repage "${photo%.png}-trimmed.png"
  done
  echo "$program: $(cat "$dir/title.txt") -> $dir"
done <"$list"
exit $failed
