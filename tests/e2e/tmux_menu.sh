#!/usr/bin/env bash
# End to end in a real terminal: starts frakt in a shell inside tmux (a
# server of its own, 100 x 30), opens the "Datei" pull-down with F10 and Down,
# reads the screen, quits with Alt+D and E, and checks that frakt ended with
# status 0 and the shell is back.
#
#   bash tmux_menu.sh path/to/frakt
set -uo pipefail

frakt="${1:?usage: tmux_menu.sh path/to/frakt}"
case "$frakt" in /*) ;; *) frakt="$PWD/$frakt" ;; esac
[ -x "$frakt" ] || { echo "tmux_menu: $frakt is not an executable"; exit 1; }
command -v tmux >/dev/null || { echo "tmux_menu: tmux is not installed"; exit 1; }

sock="frakt-e2e-$$"
work="$(mktemp -d "${TMPDIR:-/tmp}/frakt-e2e.XXXXXX")"
T() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
    T kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

screen_text() { T capture-pane -p -t e2e 2>/dev/null; }

# Waits up to ~10 s until the pane shows all of the given texts.
wait_for() {
    local i text missing
    for ((i = 0; i < 100; i++)); do
        missing=""
        local now
        now="$(screen_text)"
        for text in "$@"; do
            grep -qF -- "$text" <<<"$now" || missing="$text"
        done
        [ -z "$missing" ] && return 0
        sleep 0.1
    done
    echo "tmux_menu: the screen never showed \"$missing\"; it shows:"
    screen_text | sed 's/^/  | /'
    return 1
}

# A plain shell with a prompt of its own, in a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
T new-session -d -s e2e -x 100 -y 30 \
    "env -u DISPLAY -u WAYLAND_DISPLAY PS1='e2e\$ ' bash --norc --noprofile -i" || exit 1
wait_for 'e2e$' || exit 1

T send-keys -t e2e "cd '$work' && FRAKT_FRONTEND=terminal FRAKT_DRIVE_C='$work' '$frakt'; echo \"frakt-\"\"status=\$?\"" Enter
# The menu bar is up.
wait_for "Datei" "Bearbeiten" || exit 1
sleep 0.3

T send-keys -t e2e F10
sleep 0.3
T send-keys -t e2e Down
wait_for "Datei laden" "Lädt eine Grafikdatei von Platte" || exit 1

T send-keys -t e2e M-d
sleep 0.3
T send-keys -t e2e e
wait_for "frakt-status=" || exit 1
status="$(screen_text | sed -n 's/.*frakt-status=\([0-9]*\).*/\1/p' | tail -1)"
if [ "$status" != "0" ]; then
    echo "tmux_menu: frakt ended with status $status"
    screen_text | sed 's/^/  | /'
    exit 1
fi
# The shell is back, frakt's screen gone.
wait_for 'e2e$' || exit 1
if screen_text | grep -qF "Lädt eine Grafikdatei von Platte"; then
    echo "tmux_menu: frakt's screen is still shown after it ended:"
    screen_text | sed 's/^/  | /'
    exit 1
fi
echo "tmux_menu: ok"
exit 0
