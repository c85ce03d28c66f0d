#!/usr/bin/env bash
# Photographs desktop programs, each on its own virtual screen with a window manager, into one folder
# per program.
#
# Usage: tools/screenshots.sh OUTDIR PROGRAM[@X,Y[@X,Y...]] ...
#
# Each PROGRAM is started in turn; the points after it (inside its window, in pixels) are clicked one
# after another. The screen is photographed at the start, after each click, and after a message box that
# a click opened has been dismissed. Photos land in OUTDIR/NAME/ (NAME: the program's file name) with the
# window's title and geometry; each photo also gets a copy cut down to the windows on it (*-trimmed.png).
#
# The photographing itself is done by `shoot` (taken from $SHOOT, else from PATH, else from the shared
# tools folder); it needs the Debian packages xvfb, xdotool, imagemagick and openbox (make screenshot-deps).
set -euo pipefail

usage() {
  sed -n '4,5p' "$0" | sed 's/^# //' >&2
  exit 2
}

[ $# -ge 2 ] || usage
out=$1
shift

shoot=${SHOOT:-$(command -v shoot || echo /work/shared/tools/shoot)}
[ -x "$shoot" ] || { echo "screenshots: no shoot tool at $shoot (set SHOOT)" >&2; exit 1; }
command -v convert >/dev/null || { echo "screenshots: imagemagick is missing (make screenshot-deps)" >&2; exit 1; }

failed=0
for item in "$@"; do
  IFS=@ read -r -a parts <<<"$item"
  program=${parts[0]}
  points=("${parts[@]:1}")
  if [ ! -x "$program" ]; then
    echo "screenshots: $program is not an executable program" >&2
    failed=1
    continue
  fi
  name=$(basename "$program")
  dir="$out/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! "$shoot" "$(realpath "$program")" "$dir" "${points[@]}"; then
    echo "screenshots: $name could not be photographed" >&2
    failed=1
    continue
  fi
  for photo in "$dir"/*.png; do
    case $photo in *-trimmed.png) continue ;; esac
    convert "$photo" -trim +repage "${photo%.png}-trimmed.png"
  done
  echo "$name: $(tr '\n' ' ' <"$dir/title.txt")-> $dir"
done
exit $failed
