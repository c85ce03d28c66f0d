#!/usr/bin/env bash
# valgrind memcheck of every headless twin of a build: in one process, a create press, a read of the
# list box and a bench press. Passes when valgrind finds no error and nothing definitely or indirectly
# lost; prints each twin's error and leak summary.
#
# Usage: tools/memcheck.sh [BUILD_DIR [EDITION...]]   (default build/release, every edition and the
#        example edition the build makes, modern-cpp; `make memcheck` builds it first)
set -euo pipefail

build=${1:-build/release}
shift $(($# > 0 ? 1 : 0))
command -v valgrind >/dev/null || { echo "memcheck: valgrind is missing (make memcheck installs it)" >&2; exit 1; }
[ -x "$build/bin/vantrel" ] || { echo "memcheck: no runner in $build" >&2; exit 1; }

# The create button, the bench button and the list box as the edition files name them (share/editions/):
# by name, or by control id where the edition is a dialog.
controls() {
  case $1 in
    kestle-*) echo "1005 1006 1003" ;;
    *) echo "bCreateTree bBenchCreate ListBox1" ;;
  esac
}

# The example edition that the build makes (examples/editions/modern-cpp), its twin under examples/. The
# Python example is left out: its twin is the interpreter, not a program of this build.
example=modern-cpp

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=0
editions=("$@")
if [ ${#editions[@]} -eq 0 ]; then
  mapfile -t editions < <("$build/bin/vantrel" list | awk 'body && $2 != "reference" {print $1} /^-+$/ {body = 1}')
  editions+=("$example")
fi
for edition in "${editions[@]}"; do
  twin="$build/libexec/vantrel/$edition"
  [ "$edition" != "$example" ] || twin="$build/libexec/vantrel/examples/$edition"
  [ -x "$twin" ] || { echo "$edition: not built"; failed=1; continue; }
  read -r create bench list <<<"$(controls "$edition")"
  status=0
  printf 'press %s\nread %s\npress %s\ndismiss\nclose\n' "$create" "$list" "$bench" |
    valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
      --log-file="$logs/$edition.log" "$twin" >"$logs/$edition.out" || status=$?
  summary() { grep -o "$1" "$logs/$edition.log" | tail -n 1 || true; }
  errors=$(summary 'ERROR SUMMARY: [0-9,]* errors')
  # valgrind leaves out the leak summary when every block was freed.
  definite=$(summary 'definitely lost: [0-9,]* bytes')
  indirect=$(summary 'indirectly lost: [0-9,]* bytes')
  inUse=$(summary 'in use at exit: [0-9,]* bytes in [0-9,]* blocks')
  allocations=$(summary 'total heap usage: [0-9,]* allocs')
  replies=$(grep -c '"ok":true' "$logs/$edition.out" || true)
  echo "$edition: ${errors:-no error summary}; ${definite:-definitely lost: 0 bytes}; ${indirect:-indirectly lost: 0 bytes}; $inUse; $allocations; $replies replies"
  if [ "$status" -ne 0 ] || [ "$replies" -ne 5 ]; then
    echo "$edition: exit status $status" >&2
    sed -n '/HEAP SUMMARY/,$p' "$logs/$edition.log" >&2
    failed=1
  fi
done
exit $failed
