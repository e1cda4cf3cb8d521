#!/usr/bin/env bash
# What the terminal under test runs: notes its size, fills its 80 x 25 cells
# with reverse-video spaces so that the driver finds the grid on the screen,
# waits for the driver's go, then runs termstate.py, frakt and termstate.py
# again, one after the other in this same terminal. Every result is a file
# in DIR; "after" appears last. With --first, frakt is the first program
# the terminal runs (after stty, which sends it nothing).
#
#   session.sh [--first] DIR FRAKT
first=0
[ "$1" = --first ] && { first=1; shift; }
dir="$1"
frakt="$2"
here="$(dirname "${BASH_SOURCE[0]}")"

# Waits up to 60 s for the driver to create the file.
wait_file() {
    local i
    for ((i = 0; i < 1200; i++)); do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

run_frakt() {
    (cd "$dir/c" && exec env FRAKT_FRONTEND=terminal "$frakt")
    echo $? >"$dir/status"
}

stty size >"$dir/size"
if ((first)); then
    run_frakt
    wait_file "$dir/end"
    exit
fi
# The pattern: no mode changed for it, and no newline after the last row, so
# that the screen does not scroll.
printf '\e[H\e[2J\e[7m'
for ((row = 0; row < 25; row++)); do
    printf '%80s' ''
    ((row < 24)) && printf '\r\n'
done
printf '\e[m'
touch "$dir/pattern"
wait_file "$dir/go" || exit 1
printf '\e[H\e[2J'

python3 "$here/termstate.py" >"$dir/before"
run_frakt
python3 "$here/termstate.py" >"$dir/after.part"
mv "$dir/after.part" "$dir/after"
# The terminal stays until the driver has looked.
wait_file "$dir/end"
