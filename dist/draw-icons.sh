#!/bin/sh
# draw-icons.sh FRAKT FRAKT_PNG THEMEDIR SIDE...: draws the Mandelbrot set with
# frakt headless in a scratch folder (its drive C:) and turns the picture into
# THEMEDIR/SIDExSIDE/apps/frakt.png, a square of SIDE pixels, for each SIDE
# (the layout of an icon theme such as share/icons/hicolor).
set -eu
frakt=$1 frakt_png=$2 out=$3
shift 3
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Only what the drawing needs: no drives, printers or display of the builder.
env -i PATH=/usr/bin:/bin FRAKT_FRONTEND=headless FRAKT_SCRIPT="Alt+B z x Alt+D e" \
    "$frakt" </dev/null >/dev/null
for side in "$@"; do
  icon="$out/${side}x$side/apps/frakt.png"
  mkdir -p "$(dirname "$icon")"
  rm -f "$icon"
  "$frakt_png" --square "$side" fraktmp.dat "$icon"
done
