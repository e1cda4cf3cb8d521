#!/usr/bin/env python3
"""Asks the terminal it runs in for the state that a full-screen program
changes and must give back, and prints it one item a line, so that the
output before and after such a program shows what it left changed:

  the DEC private modes (DECRQM): cursor keys, autowrap, cursor blink and
  visibility, sixel display and scrolling, mouse reporting, focus events,
  the meta and Alt modes, the alternate screen, bracketed paste,
  synchronized output;
  the kitty keyboard flags (CSI ? u);
  the 16 palette entries (OSC 4) and the default colours (OSC 10, 11);
  the cursor style (DECRQSS for DECSCUSR).

Every query goes out in one write, ended by a request for the primary
device attributes, which every terminal answers last; what is not answered
by then is printed as "-". Run in the terminal itself (standard input and
output its tty):

  termstate.py [> FILE]
"""
import os
import re
import select
import sys
import termios
import time

MODES = [1, 7, 12, 25, 66, 80, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 1034, 1035,
         1036, 1039, 1047, 1048, 1049, 1070, 2004, 2026, 8452]
PALETTE = range(16)
ESC = "\x1b"
ST = ESC + "\\"
WAIT_S = 5.0  # a terminal answers at once; this bounds one that answers nothing

REPLY = re.compile(
    r"\x1b\[\?(?P<mode>\d+);(?P<value>\d+)\$y"                # DECRQM
    r"|\x1b\](?P<osc>4;\d+|10|11);(?P<colour>[^\x07\x1b]*)(?:\x07|\x1b\\)"
    r"|\x1bP(?P<ok>\d)\$r(?P<setting>[^\x1b]*)\x1b\\"        # DECRQSS
    r"|\x1b\[\?(?P<kitty>\d+)u"                              # kitty keyboard flags
    r"|\x1b\[\?(?P<da>[\d;]*)c"                              # device attributes
)


def queries():
    q = "".join(f"{ESC}[?{m}$p" for m in MODES)
    q += f"{ESC}[?u"
    q += "".join(f"{ESC}]4;{i};?{ST}" for i in PALETTE)
    q += f"{ESC}]10;?{ST}{ESC}]11;?{ST}"
    q += f"{ESC}P$q q{ST}"
    return q + f"{ESC}[c"


def ask(fd):
    """Sends the queries and returns what came back up to the device
    attributes' answer (or until WAIT_S)."""
    os.write(fd, queries().encode())
    got = b""
    deadline = time.monotonic() + WAIT_S
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            break
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        got += chunk
        if re.search(rb"\x1b\[\?[\d;]*c", got):
            break
    return got.decode("utf-8", "replace")


def normalise_colour(value):
    """rgb:RRRR/GGGG/BBBB (or with fewer digits) as rgb:rr/gg/bb, so that
    terminals answering with 8 or 16 bits a channel compare alike."""
    m = re.fullmatch(r"rgb:([0-9a-fA-F]+)/([0-9a-fA-F]+)/([0-9a-fA-F]+)", value)
    if not m:
        return value
    parts = []
    for h in m.groups():
        v = int(h, 16) * 255 // ((1 << (4 * len(h))) - 1)
        parts.append(f"{v:02x}")
    return "rgb:" + "/".join(parts)


def report(answers):
    modes, colours = {}, {}
    cursor = kitty = "-"
    for m in REPLY.finditer(answers):
        if m["mode"]:
            modes[int(m["mode"])] = m["value"]
        elif m["osc"]:
            colours[m["osc"]] = normalise_colour(m["colour"])
        elif m["ok"] is not None:
            cursor = f"{m['ok']}$r{m['setting']}"
        elif m["kitty"]:
            kitty = m["kitty"]
    lines = [f"mode {m}: {modes.get(m, '-')}" for m in MODES]
    lines.append(f"kitty keyboard flags: {kitty}")
    lines += [f"palette {i}: {colours.get(f'4;{i}', '-')}" for i in PALETTE]
    lines.append(f"foreground: {colours.get('10', '-')}")
    lines.append(f"background: {colours.get('11', '-')}")
    lines.append(f"cursor style: {cursor}")
    return lines


def main():
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    raw = termios.tcgetattr(fd)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    raw[6][termios.VMIN] = 0
    raw[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, raw)
    try:
        answers = ask(fd)
    finally:
        termios.tcsetattr(fd, termios.TCSAFLUSH, saved)
    print("\n".join(report(answers)))


if __name__ == "__main__":
    main()
