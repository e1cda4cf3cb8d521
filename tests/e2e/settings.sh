#!/usr/bin/env bash
# frakt's settings: bad values end it with status 2 and a message naming the
# variable before anything is drawn; a scripted headless run ends by itself.
source "$(dirname "${BASH_SOURCE[0]}")/scratch.bash" "$1"

expect_refused() {  # variable=value ... : exit 2, the variable named on stderr
    local name="${1%%=*}"
    local err
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" FRAKT_FRONTEND="${FRAKT_FRONTEND_FOR_TEST:-headless}" \
          timeout 20 "$frakt" 2>&1 >/dev/null)
    local rc=$?
    if [ "$rc" -ne 2 ]; then echo "FAIL: $* gave status $rc, expected 2"; fail=1; fi
    if ! grep -q "$name" <<<"$err"; then echo "FAIL: $*: message does not name $name: $err"; fail=1; fi
}

expect_refused FRAKT_ADAPTER=bogus
expect_refused FRAKT_MOUSE=maybe
FRAKT_FRONTEND_FOR_TEST=sideways expect_refused FRAKT_FRONTEND=sideways
expect_refused FRAKT_SCRIPT="Alt+D NoSuchKey"
for bad in fr english deutsch " en" "en " en_US.UTF-8 C; do expect_refused FRAKT_LANG="$bad"; done

# A headless run with a script ends on its own with status 0 and prints the
# last text screen (25 lines).
out="$work/screen.txt"
FRAKT_FRONTEND=headless FRAKT_SCRIPT="Esc Esc" timeout 60 "$frakt" </dev/null >"$out"
rc=$?
if [ "$rc" -ne 0 ]; then echo "FAIL: scripted headless run gave status $rc"; fail=1; fi
lines=$(wc -l <"$out")
if [ "$lines" -ne 25 ]; then echo "FAIL: headless printed $lines lines, expected 25"; fail=1; fi

# FRAKT_LANG: de (the default, also when empty) or en, case ignored; LANG
# does not choose. The script's letters are the chosen language's hotkeys.
bar() {  # the first line of a scripted headless run's screen
    env -u FRAKT_LANG "$@" FRAKT_FRONTEND=headless FRAKT_SCRIPT="Esc" timeout 60 "$frakt" </dev/null | head -n 1
}
for setting in "" FRAKT_LANG= FRAKT_LANG=de FRAKT_LANG=DE LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8; do
    got=$(bar $setting)
    if [[ "$got" != "  Datei   Bearbeiten"* ]]; then echo "FAIL: ${setting:-no setting}: the bar is '$got'"; fail=1; fi
done
for setting in FRAKT_LANG=en FRAKT_LANG=EN FRAKT_LANG=En; do
    got=$(bar $setting)
    if [[ "$got" != "  File   Edit"* ]]; then echo "FAIL: $setting: the bar is '$got'"; fail=1; fi
done
FRAKT_LANG=en FRAKT_FRONTEND=headless FRAKT_SCRIPT="Alt+E d x Alt+F x" timeout 60 "$frakt" </dev/null >/dev/null
rc=$?
if [ "$rc" -ne 0 ]; then echo "FAIL: the English script gave status $rc"; fail=1; fi
if [ ! -f fraktmp.dat ]; then echo "FAIL: the English script drew no picture"; fail=1; fi
rm -f fraktmp.dat

exit $fail
