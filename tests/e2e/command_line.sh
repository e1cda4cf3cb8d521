#!/usr/bin/env bash
# frakt's command line: --help and --version answer and exit 0, anything else
# is refused with one line on stderr and status 2; in no case is a front end
# opened, anything drawn or any file written.
source "$(dirname "${BASH_SOURCE[0]}")/scratch.bash" "$1"

# Runs frakt with the arguments in a front end that would show itself: the
# headless one prints its screen when it closes. Sets out, err and rc.
run() {
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY FRAKT_FRONTEND=headless FRAKT_SCRIPT="Esc" \
          timeout 20 "$frakt" "$@" 2>"$work.err" </dev/null)
    rc=$?
    err=$(cat "$work.err")
    rm -f "$work.err"
}

nothing_written() {  # context
    if [ -n "$(ls -A "$work")" ]; then echo "FAIL: $1 left files: $(ls -A "$work")"; fail=1; rm -rf "${work:?}"/*; fi
}

for help in --help -h; do
    run "$help"
    if [ "$rc" -ne 0 ]; then echo "FAIL: $help gave status $rc"; fail=1; fi
    if [ -n "$err" ]; then echo "FAIL: $help wrote to stderr: $err"; fail=1; fi
    for want in "Usage: frakt" "man frakt" "README" "F10" "Alt" "Esc" "Alt+D then E"; do
        if ! grep -qF "$want" <<<"$out"; then echo "FAIL: $help does not mention '$want'"; fail=1; fi
    done
    if grep -q $'\e' <<<"$out"; then echo "FAIL: $help sent escape sequences"; fail=1; fi
    if grep -q "Datei   Bearbeiten" <<<"$out"; then echo "FAIL: $help ran the program"; fail=1; fi
    nothing_written "$help"
done

run --version
if [ "$rc" -ne 0 ]; then echo "FAIL: --version gave status $rc"; fail=1; fi
if [ "$out" != "frakt 1.0.0" ]; then echo "FAIL: --version printed '$out'"; fail=1; fi
if [ -n "$err" ]; then echo "FAIL: --version wrote to stderr: $err"; fail=1; fi
nothing_written --version

# Refused: one line on stderr naming the argument and --help, status 2,
# nothing on stdout.
refused() {  # what, then the arguments
    local what="$1" named="$2"
    shift 2
    run "$@"
    if [ "$rc" -ne 2 ]; then echo "FAIL: $what gave status $rc, expected 2"; fail=1; fi
    if [ -n "$out" ]; then echo "FAIL: $what printed to stdout: $out"; fail=1; fi
    if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ]; then echo "FAIL: $what: not one line on stderr: $err"; fail=1; fi
    if ! grep -qF -- "--help" <<<"$err"; then echo "FAIL: $what: stderr does not point to --help: $err"; fail=1; fi
    if ! grep -qF -- "$named" <<<"$err"; then echo "FAIL: $what: stderr does not name '$named': $err"; fail=1; fi
    nothing_written "$what"
}
refused "an unknown word" foo foo
refused "an unknown option" --bogus --bogus
refused "an empty argument" "''" ""
refused "--help with more" extra --help extra
refused "--version with more" --help --version --help

# The command line is answered before the settings are looked at.
out=$(FRAKT_ADAPTER=bogus FRAKT_FRONTEND=sideways timeout 20 "$frakt" --version 2>&1)
rc=$?
if [ "$rc" -ne 0 ] || [ "$out" != "frakt 1.0.0" ]; then echo "FAIL: --version with bad settings: $rc '$out'"; fail=1; fi

exit $fail
