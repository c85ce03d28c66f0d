#!/usr/bin/env bash
# The desktop programs under Xvfb, driven by synthetic input:
#   close-during-report  a bench press, then the main window closed (as its frame's close button does)
#                        while the report box is open; the box is dismissed; the program must end with 0
#   create-100           100 create presses by clicks, then the window closed; status 0
#   out-of-memory        the program's address space limited to its start-up size plus N MiB, N stepped
#                        down from OOM_FROM (default 9) until the bench press runs out of memory, and once
#                        more: each bench press must show the error box "Out of memory." or the report
#                        with its four times; the box is dismissed, a create press must list a tree, the
#                        window is closed; status 0. Each box and listing is photographed into OUTDIR.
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
[ ${#editions[@]} -gt 0 ] || mapfile -t editions < <("$bin/vantrel" list | awk 'body && $2 != "reference" {print $1} /^-+$/ {body = 1}')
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

# Names the run's end; `seen`, when given, says what the run saw before it.
verdict() {
  local name=$1 status=$2 log=$3 seen=${4:+$4; }
  if [ "$status" -eq 0 ] && ! grep -q 'LeakSanitizer\|AddressSanitizer\|runtime error' "$log.err"; then
    echo "$name: ${seen}survived, exit status 0"
  else
    echo "$name: FAILED, exit status $status; see $log.err"
    failed=1
  fi
}

# The Qt display's logging categories say for certain which box a program showed and what it listed:
# each box's kind, title and text, each list box line and clearing, on the program's error output.
export QT_LOGGING_RULES="vantrel.display.messagebox.info=true;vantrel.display.listbox.info=true"
box_prefix='vantrel.display.messagebox: '
list_prefix='vantrel.display.listbox: '

box_count() { grep -c "^$box_prefix" "$1.err"; }

# Waits up to `seconds` for the program's first box to be logged.
await_logged_box() {
  local seconds=$1 log=$2
  for _ in $(seq $((seconds * 4))); do
    [ "$(box_count "$log")" -gt 0 ] && return 0
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

# Sets `kind` to error or report from the box logged as `line`, and `problem` when the box is neither
# the edition's out-of-memory error nor its report with the four times.
read_box() {
  local line=${1#"$box_prefix"} title text
  local pattern='^(error|information) box, title "(.*)", text "(.*)"$'
  kind="" problem=""
  [[ $line =~ $pattern ]] || { problem="a box logged as: $line"; return; }
  title=${BASH_REMATCH[2]} text=${BASH_REMATCH[3]}
  [ "${BASH_REMATCH[1]}" = error ] && kind=error || kind=report
  if [ "$title" != "$edition" ]; then
    problem="a box titled \"$title\", not \"$edition\""
  elif [ $kind = error ] && [ "$text" != "Out of memory." ]; then
    problem="the error box \"$text\", not \"Out of memory.\""
  elif [ $kind = report ] && ! [[ $text =~ $report_pattern ]]; then
    problem="an information box that is no report: \"$text\""
  fi
}

# Sets `problem` unless the last listing logged after line `from` of the log (the program has one list
# box) is a tree: its root line, then at least 100 lines indented under it.
read_listing() {
  local from=$1 log=$2 lines entry
  problem=""
  mapfile -t lines < <(tail -n +"$((from + 1))" "$log.err" | grep "^$list_prefix" | sed "s/^$list_prefix[^:]*: //" |
    awk '$0 == "cleared" { n = 0; next } { l[n++] = $0 } END { for (i = 0; i < n; i++) print l[i] }')
  if [ ${#lines[@]} -eq 0 ]; then
    problem="no listing"
  elif [ "${lines[0]}" != "line \"$root_line\"" ]; then
    problem="a listing that begins ${lines[0]}"
  elif [ ${#lines[@]} -lt 101 ]; then
    problem="a listing of ${#lines[@]} lines, fewer than 101"
  else
    for entry in "${lines[@]:1}"; do
      [[ $entry =~ ^line\ \"(  )+[^\ ] ]] || { problem="a listing line $entry"; return; }
    done
  fi
}

# One run with the address space limited to the start-up size plus `mib` MiB: a bench press, its box
# read from the log and photographed, then dismissed; a create press that must list a tree and show no
# box; the window closed, and the program must end with 0. Sets `kind` to what the bench press showed
# (error or report), empty when the run failed.
at_limit() {
  local mib=$1 name="$edition out-of-memory +$1 MiB" log="$out/$edition-limit-$1" seen logged boxes status
  if ! start "$program" $((base + mib * 1024)) "$log"; then
    echo "$name: FAILED, no window; see $log.err"; failed=1; kind=""; finish 1 >/dev/null; return
  fi
  click "${bench_at[@]}"
  if ! await_logged_box 300 "$log"; then
    echo "$name: FAILED, no box; see $log.err"; failed=1; kind=""; finish 1 >/dev/null; return
  fi
  read_box "$(grep -m 1 "^$box_prefix" "$log.err")"
  local box_problem=$problem
  [ "$kind" = error ] && seen='error box "Out of memory."' || seen="report box"
  # The log line comes just before the box is on the screen.
  await_box 10 || box_problem=${box_problem:-the box was logged but never shown}
  sleep 0.5
  import -window root "$log.png"
  xdotool windowactivate "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -n 1)" 2>/dev/null
  xdotool key Return
  sleep 0.5
  logged=$(wc -l <"$log.err")
  click "${create_at[@]}"
  sleep 2
  import -window root "$log-listing.png"
  boxes=$(($(windows) - 1))
  read_listing "$logged" "$log"
  if [ -n "$box_problem" ]; then
    problem=$box_problem
  elif [ "$(box_count "$log")" -ne 1 ] || [ "$boxes" -ne 0 ]; then
    problem="the create press showed a box"
  fi
  close_main
  finish 60
  status=$?
  if [ -n "$problem" ]; then
    echo "$name: FAILED, $problem; exit status $status; see $log.err"; failed=1; kind=""
  else
    verdict "$name" $status "$log" "$seen, then a listing"
    [ "$status" -eq 0 ] || kind=""
  fi
}

# Steps the limit from OOM_FROM MiB (default 9) down until the bench press runs out of memory (or, if
# it does there, up until the tree fits), then one MiB below the lowest error again, so that at least
# two limits show the error and one the report.
out_of_memory() {
  local from=${OOM_FROM:-9} mib=${OOM_FROM:-9} errors=0 reports=0 lowest=""
  while [ "$mib" -ge 0 ] && [ "$mib" -le 64 ]; do
    at_limit "$mib"
    case $kind in
      error) errors=$((errors + 1)); [ -n "$lowest" ] && [ "$lowest" -lt "$mib" ] || lowest=$mib ;;
      report) reports=$((reports + 1)) ;;
      *) return ;;
    esac
    if [ $reports -eq 0 ]; then
      mib=$((mib + 1))
      continue
    fi
    [ $errors -gt 0 ] && break
    mib=$((mib - 1))
  done
  if [ $errors -eq 0 ]; then
    echo "$edition out-of-memory: FAILED, no limit from +$from MiB down showed the error"; failed=1
  elif [ $reports -eq 0 ]; then
    echo "$edition out-of-memory: FAILED, no limit from +$from MiB up to +64 showed the report"; failed=1
  elif [ $errors -lt 2 ] && [ "$lowest" -gt 0 ]; then
    at_limit $((lowest - 1))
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
  # The root line of a create press's listing, and the report of a bench press, as each family writes them.
  case $edition in
    *-plain) root_line="C: ###" ;;
    *) root_line="C: (LIST)" ;;
  esac
  # The log writes a tab, carriage return and line feed as \t, \r and \n, which match as \\t, \\r, \\n.
  case $edition in
    ostra-*)
      time='[0-9]{2}[^0-9]?[0-9]{2}[^0-9]?[0-9]{3}\\r\\n'
      report_pattern="^$(printf '%-25s\\\\t%s' Time: "$time" Construction: "$time" Destruction: "$time" Find: "$time")\$" ;;
    *)
      time='[0-9]{2,}:[0-9]{2}:[0-9]{2}\.[0-9]{3}'
      report_pattern="^Time:\\\\t\\\\t$time\\\\nfor Construction:\\\\t$time\\\\nfor Destruction:\\\\t$time\\\\nfor Find:\\\\t\\\\t$time\$" ;;
  esac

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
    out_of_memory
  else
    echo "$edition out-of-memory: FAILED, no window for the baseline"; failed=1
  fi
done
exit $failed
