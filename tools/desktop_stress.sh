#!/usr/bin/env bash
# The desktop programs under Xvfb, driven by synthetic input:
#   close-during-report  a bench press, then the main window closed (as its frame's close button does)
#                        while the report box is open; the box is dismissed; the program must end with 0
#   create-100           100 create presses by clicks, then the window closed; status 0
#   out-of-memory        the program's address space limited to its start-up size plus N MiB (N from
#                        OOM_MIB, default "9 16 40"): a bench press shows a box (the error or the report),
#                        the box is dismissed, a create press follows, the window is closed; status 0.
#                        Each box is photographed into OUTDIR.
# With a sanitized build's programs, LeakSanitizer checks every exit; Qt's own one-time allocations are
# suppressed by tools/qt_lsan.supp, each entry with its reason. SCENARIOS (default all three) picks some:
# a sanitized program cannot run in a limited address space, so make desktop-stress runs the first two on
# build/asan and the third on build/release.
#
# Usage: tools/desktop_stress.sh BIN_DIR OUTDIR [EDITION...]
set -uo pipefail

bin=${1:?usage: desktop_stress.sh BIN_DIR OUTDIR [EDITION...]}
out=${2:?usage: desktop_stress.sh BIN_DIR OUTDIR [EDITION...]}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool wmctrl import; do
  command -v $tool >/dev/null || { echo "desktop_stress: $tool is missing (make desktop-stress installs it)" >&2; exit 1; }
done
editions=("$@")
[ ${#editions[@]} -gt 0 ] || mapfile -t editions < <("$bin/vantrel" list | awk '{print $1}')
mkdir -p "$out"

display=$((200 + RANDOM % 300))
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display"
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
export QT_QPA_PLATFORM=xcb
export LSAN_OPTIONS="suppressions=$here/qt_lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
app=""

# Starts the program (with `limit` KiB of address space when given); sets app and wid.
start() {
  local program=$1 limit=${2:-} log=$3
  if [ -n "$limit" ]; then
    (ulimit -v "$limit" && exec "$program") >"$log.out" 2>"$log.err" &
  else
    "$program" >"$log.out" 2>"$log.err" &
  fi
  app=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -n 1)
  [ -n "$wid" ]
}

windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }

# Waits up to `seconds` for a second window of the program (a message box).
await_box() {
  local seconds=$1
  for _ in $(seq $((seconds * 4))); do
    [ "$(windows)" -ge 2 ] && return 0
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

# Waits for the program's end; its status, or 124 after `seconds`.
finish() {
  local seconds=$1
  for _ in $(seq $((seconds * 4))); do
    kill -0 "$app" 2>/dev/null || { wait "$app"; return $?; }
    sleep 0.25
  done
  kill -KILL "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  return 124
}

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
close_main() { wmctrl -i -c "$wid"; }

verdict() {
  local name=$1 status=$2 log=$3
  if [ "$status" -eq 0 ] && ! grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$log.err"; then
    echo "$name: survived, exit status 0"
  else
    echo "$name: FAILED, exit status $status; see $log.err"
    failed=1
  fi
}

for edition in "${editions[@]}"; do
  program="$bin/$edition"
  [ -x "$program" ] || { echo "$edition: not built in $bin"; failed=1; continue; }
  # The buttons' centres in the window's client area, as tools/screenshots.list gives them.
  steps=$(awk -v e="$edition" '$1 == e' "$here/screenshots.list")
  create=$(grep -o 'create@[0-9]*,[0-9]*' <<<"$steps" | cut -d@ -f2)
  bench=$(grep -o 'report@[0-9]*,[0-9]*' <<<"$steps" | cut -d@ -f2)
  [ -n "$create" ] && [ -n "$bench" ] || { echo "$edition: not in tools/screenshots.list"; failed=1; continue; }
  create_at=("${create%,*}" "${create#*,}")
  bench_at=("${bench%,*}" "${bench#*,}")

  scenarios=${SCENARIOS:-close-during-report create-100 out-of-memory}
  log="$out/$edition-close-during-report"
  if [[ $scenarios != *close-during-report* ]]; then
    :
  elif start "$program" "" "$log"; then
    click "${bench_at[@]}"
    if await_box 300; then
      close_main
      sleep 1
      import -window root "$log.png"
      xdotool key Return
      sleep 1
      # The close asked for while the box was open ends the program once the handler returns; if the
      # program took it as refused, the window is closed again.
      kill -0 "$app" 2>/dev/null && [ "$(windows)" -ge 1 ] && close_main
      finish 60
      verdict "$edition close-during-report" $? "$log"
    else
      echo "$edition close-during-report: FAILED, no report box"; failed=1; finish 1
    fi
  else
    echo "$edition close-during-report: FAILED, no window"; failed=1
  fi

  log="$out/$edition-create-100"
  if [[ $scenarios != *create-100* ]]; then
    :
  elif start "$program" "" "$log"; then
    for _ in $(seq 100); do
      click "${create_at[@]}"
      sleep 0.05
    done
    sleep 1
    import -window root "$log.png"
    boxes=$(( $(windows) - 1 ))
    close_main
    finish 60
    status=$?
    [ "$boxes" -eq 0 ] || { echo "$edition create-100: $boxes boxes appeared"; status=1; }
    verdict "$edition create-100" $status "$log"
  else
    echo "$edition create-100: FAILED, no window"; failed=1
  fi

  # The address space the program holds once its window is up, measured on a first run.
  log="$out/$edition-baseline"
  if [[ $scenarios != *out-of-memory* ]]; then
    :
  elif start "$program" "" "$log"; then
    base=$(awk '/^VmSize/{print $2}' "/proc/$app/status")
    close_main
    finish 30 >/dev/null
    for mib in ${OOM_MIB:-9 16 40}; do
      log="$out/$edition-limit-$mib"
      if ! start "$program" $((base + mib * 1024)) "$log"; then
        echo "$edition out-of-memory +$mib MiB: FAILED, no window"; failed=1; continue
      fi
      click "${bench_at[@]}"
      if await_box 300; then
        box=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -n 1)
        sleep 0.5
        import -window root "$log.png"
        xdotool windowactivate "$box" 2>/dev/null; xdotool key Return
        sleep 0.5
        click "${create_at[@]}"
        sleep 2
        boxes=$(( $(windows) - 1 ))
        close_main
        finish 60
        status=$?
        [ "$boxes" -eq 0 ] || { echo "$edition out-of-memory +$mib MiB: the create press showed a box"; status=1; }
        verdict "$edition out-of-memory +$mib MiB (photo $log.png)" $status "$log"
      else
        echo "$edition out-of-memory +$mib MiB: FAILED, no box; see $log.err"; failed=1; finish 1
      fi
    done
  fi
done
exit $failed
