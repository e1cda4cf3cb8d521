#!/usr/bin/env python3
"""frakt in the terminal emulators people run, each on an Xvfb display of
its own: real X key events (XTEST through xdotool, after focusing the
window) and checks read from screenshots of the terminal's window.

Two sessions in each terminal. In the first (session.sh), after a pattern
that shows where the cells are: the CGA colours are on the screen with no
input at all; Alt+D opens "Datei", and so does a click on it; the drawn
picture fills the whole 80 x 25 area, the last row included, in the way the
terminal can show it (half-blocks, or a graphics protocol: finer than
half-blocks); frakt ends with status 0; and termstate.py, run in the same
terminal before and after frakt, finds the modes, palette and cursor style
as they were. In the
second, a new terminal of the same kind runs frakt as its first program
(as `xterm -e frakt` does), whose answers come while the terminal is still
starting: the CGA colours again, with no input.

  terminals.py FRAKT [TERMINAL...]

TERMINAL names cases of the table below (all by default). Screenshots of
failed checks are kept as PNG files in terminals/ beside FRAKT.
"""
import concurrent.futures
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing left in the source tree
import screen  # noqa: E402

DISPLAYS = range(21, 30)  # the display numbers these tests may take
COLS, ROWS = 80, 25

# The CGA colours of frakt's text screen.
BLUE, MAGENTA, CYAN, GREY = 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA
TOLERANCE = 16  # a colour on the screen near enough to the one frakt chose

# Every terminal at 80 x 25, its window at the top left, with its own
# settings but for the font (the one font package of the test list, so that
# the cells look the same on every machine); `picture` is how it shows a
# graphics mode: "half-blocks", or "graphics" (sixel or kitty).
CASES = [
    {"name": "xterm", "cls": "XTerm", "picture": "half-blocks",
     "command": ["xterm", "-geometry", "80x25+0+0", "-e"]},
    {"name": "xterm-vt340", "cls": "XTerm", "picture": "graphics",
     "command": ["xterm", "-ti", "vt340", "-geometry", "80x25+0+0", "-e"]},
    {"name": "mlterm", "cls": "mlterm", "picture": "graphics",
     "command": ["mlterm", "-g", "80x25+0+0", "--deffont=DejaVu Sans Mono", "-e"]},
    {"name": "kitty", "cls": "kitty", "picture": "graphics",
     "command": ["kitty", "--config", "NONE", "-o", "font_family=DejaVu Sans Mono",
                 "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
                 "-o", "remember_window_size=no", "-o", "enable_audio_bell=no"],
     "env": {"LIBGL_ALWAYS_SOFTWARE": "1"}},
]


def wait_for(test, timeout, step=0.1):
    """Calls test() until it returns something true or timeout seconds have
    passed; returns its last result."""
    end = time.monotonic() + timeout
    while True:
        got = test()
        if got or time.monotonic() >= end:
            return got
        time.sleep(step)


class Xvfb:
    """An X server of our own on the first free display of DISPLAYS."""

    def __init__(self, taken):
        for n in DISPLAYS:
            if n in taken:
                continue
            r, w = os.pipe()
            proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                     "-noreset", "-displayfd", str(w)],
                                    pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            ready = wait_for(lambda: proc.poll() is not None or _readable(r), 15)
            answer = os.read(r, 16) if ready and proc.poll() is None else b""
            os.close(r)
            if answer.strip():
                self.proc, self.number, self.display = proc, n, f":{n}"
                return
            proc.kill()
            proc.wait()
        raise RuntimeError(f"no free X display among :{DISPLAYS[0]} to :{DISPLAYS[-1]}")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def _readable(fd):
    return bool(select.select([fd], [], [], 0)[0])


class Run:
    """One terminal: starts it, drives frakt in it, records the failed
    checks (`failures`) with the screenshots that show them."""

    def __init__(self, case, frakt, reference, out_dir, xvfb):
        self.case, self.name = case, case["name"]
        self.frakt, self.reference, self.out_dir, self.x = frakt, reference, out_dir, xvfb
        self.failures, self.notes = [], []
        self.work = tempfile.mkdtemp(prefix=f"frakt-{self.name}.")
        self.home = os.path.join(self.work, "home")
        os.makedirs(os.path.join(self.work, "c"))
        os.makedirs(self.home)
        self.term = None
        self.window = None
        self.grid = None
        self.last = None  # the last screenshot

    def path(self, name):
        return os.path.join(self.work, name)

    def fail(self, check, why, image=None):
        image = image or self.last
        where = ""
        if image is not None:
            os.makedirs(self.out_dir, exist_ok=True)
            png = os.path.join(self.out_dir, f"{self.name}-{re.sub('[^A-Za-z0-9]+', '-', check)}.png")
            image.save_png(png)
            where = f" (screenshot: {png})"
        self.failures.append(f"{self.name}: {check}: {why}{where}")

    def xenv(self):
        return {"PATH": os.environ["PATH"], "DISPLAY": self.x.display}

    def shot(self):
        self.last = screen.screenshot(self.x.display, self.window)
        return self.last

    def poll(self, check, test, timeout, step=0.25):
        """Takes screenshots until test(image) returns (True, _) or timeout
        seconds have passed; then records the failure with test's last
        account. Returns whether it passed."""
        end = time.monotonic() + timeout
        while True:
            image = self.shot()
            if self.grid and (image.width, image.height) != self.grid.window:
                ok, why = False, f"the window is {image.width}x{image.height} px, not {self.grid.window} as before"
            else:
                ok, why = test(image)
            if ok:
                return True
            if time.monotonic() >= end:
                self.fail(check, why)
                return False
            time.sleep(step)

    def keys(self, *names):
        """Real key presses (XTEST) into the focused terminal window."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.xenv(),
                       timeout=10, check=True)
        for name in names:
            subprocess.run(["xdotool", "key", name], env=self.xenv(), timeout=10, check=True)
            time.sleep(0.15)

    def click(self, col, row):
        """A real click of the left button in the middle of a cell."""
        g = self.grid
        x, y = g.x + col * g.cell_w + g.cell_w // 2, g.y + row * g.cell_h + g.cell_h // 2
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"],
                       env=self.xenv(), timeout=10, check=True)

    def launch(self, *args):
        """Starts the terminal with session.sh and the arguments."""
        env = self.xenv()
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        # Nothing of the caller's terminal or settings: the terminal under
        # test sets TERM and the rest itself.
        env.update({"HOME": self.home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                    "XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": os.path.join(self.home, ".config")})
        env.update(self.case.get("env", {}))
        command = self.case["command"] + ["bash", os.path.join(HERE, "session.sh"), *args, self.work, self.frakt]
        with open(self.path("terminal.log"), "w") as log:
            self.term = subprocess.Popen(command, env=env, cwd=self.work, stdout=log, stderr=subprocess.STDOUT,
                                         start_new_session=True)

    def started(self, ready):
        """Waits for the session's file `ready` and the terminal's window."""
        if not wait_for(lambda: os.path.exists(self.path(ready)) or self.term.poll() is not None, 60):
            self.fail("start", "the terminal did not run its command within 60 s" + self.log())
            return False
        if self.term.poll() is not None:
            self.fail("start", f"the terminal ended with status {self.term.returncode}" + self.log())
            return False
        size = open(self.path("size")).read().split()
        if size != [str(ROWS), str(COLS)]:
            self.fail("start", f"the terminal has {'x'.join(reversed(size))} cells, not {COLS}x{ROWS}")
            return False

        def search():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", self.case["cls"]],
                                 env=self.xenv(), capture_output=True, text=True, timeout=10).stdout.split()
            return out[0] if out else None
        self.window = wait_for(search, 30, 0.2)
        if not self.window:
            self.fail("start", f"no window of class {self.case['cls']}" + self.log())
        return bool(self.window)

    def close_terminal(self):
        open(self.path("end"), "w").close()
        # The pointer off the place where the next window opens.
        subprocess.run(["xdotool", "mousemove", "1000", "700"], env=self.xenv(), timeout=10)
        if self.term and self.term.poll() is None:
            try:
                os.killpg(self.term.pid, signal.SIGTERM)
                self.term.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.term.pid, signal.SIGKILL)
                self.term.wait()
            except ProcessLookupError:
                pass
        self.term = None
        self.last = None
        for name in ("end", "size", "status"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))

    def log(self):
        text = open(self.path("terminal.log"), errors="replace").read().strip()
        return f"; its output: {text[-400:]}" if text else ""

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)

    # ---- the two sessions

    def run(self):
        try:
            found = self.from_the_shell()
        finally:
            self.close_terminal()
        if found:
            try:
                self.as_first_program()
            finally:
                self.close_terminal()

    def from_the_shell(self):
        """frakt started in a terminal that has run programs before, the
        terminal's state read before and after. Returns whether the cell
        grid was found."""
        self.launch()
        if not self.started("pattern"):
            return False

        def grid(image):
            self.grid, why = screen.find_grid(image, COLS, ROWS)
            return self.grid is not None, why
        if not self.poll("cell grid", grid, 10):
            return False
        self.notes.append(str(self.grid))
        open(self.path("go"), "w").close()

        self.poll("CGA colours without input", self.cga_text, 15)
        self.keys("alt+d")
        if self.poll("Alt+D opens Datei", self.datei_open, 10):
            self.keys("Escape")
            self.poll("Esc closes the menu", self.cga_text, 5)
        else:
            time.sleep(0.5)
        self.click(3, 0)
        if self.poll("a click on Datei opens it", self.datei_open, 10):
            self.keys("Escape")
            self.poll("Esc closes the menu", self.cga_text, 5)
        # The rest is reached with F10, which every terminal sends alike.
        self.keys("F10", "b", "z")
        self.poll("the picture fills the screen", self.picture_covers, 20)
        self.picture_kind(self.last)
        self.keys("Escape")
        self.poll("back from the picture", self.cga_text, 10)
        self.quit()
        if wait_for(lambda: os.path.exists(self.path("after")), 10):
            self.compare_state()
        else:
            self.fail("the terminal as before", "no state read after frakt ended")
        return True

    def as_first_program(self):
        """frakt as the first program of a new terminal of the same kind
        and size, as `xterm -e frakt` starts it."""
        self.launch("--first")
        if not self.started("size"):
            return
        self.poll("CGA colours without input, frakt the first program", self.cga_text, 15)
        self.quit()

    def quit(self):
        self.keys("F10", "Return", "e")
        if not wait_for(lambda: os.path.exists(self.path("status")), 20):
            self.fail("quit", "frakt did not end after F10 Enter E within 20 s")
            return
        status = open(self.path("status")).read().strip()
        if status != "0":
            self.fail("quit", f"frakt ended with status {status}")

    # ---- what the screenshots must show

    def cga_text(self, image):
        """The empty desktop: the blue menu bar, the grey desktop."""
        g = self.grid
        bar, _ = image.dominant(g.rect(0, 0, COLS - 1, 0))
        desk, _ = image.dominant(g.rect(0, 2, COLS - 1, ROWS - 3))
        ok = screen.near(bar, BLUE, TOLERANCE) and screen.near(desk, GREY, TOLERANCE)
        return ok, (f"the menu bar shows {screen.hexrgb(bar)} and the desktop {screen.hexrgb(desk)}, "
                    f"not CGA blue {screen.hexrgb(BLUE)} and grey {screen.hexrgb(GREY)}")

    def datei_open(self, image):
        """The "Datei" pull-down: its title highlighted, its box blue, the
        status line cyan, the desktop beside it grey."""
        g = self.grid
        parts = [("the title", g.rect(2, 0, 6, 0), MAGENTA), ("the box", g.rect(1, 2, 21, 6), BLUE),
                 ("the status line", g.rect(0, ROWS - 1, COLS - 1, ROWS - 1), CYAN),
                 ("the desktop", g.rect(30, 2, COLS - 1, ROWS - 3), GREY)]
        wrong = []
        for what, rect, want in parts:
            got, _ = image.dominant(rect)
            if not screen.near(got, want, TOLERANCE):
                wrong.append(f"{what} {screen.hexrgb(got)} (not {screen.hexrgb(want)})")
        return not wrong, "no Datei pull-down: " + ", ".join(wrong)

    def cell_means(self, image):
        """The mean colour of each cell, from 4 x 4 points spread over it."""
        g = self.grid
        xs = [(2 * i + 1) * g.cell_w // 8 for i in range(4)]
        ys = [(2 * i + 1) * g.cell_h // 8 for i in range(4)]
        means = []
        for row in range(ROWS):
            line = []
            for col in range(COLS):
                x0, y0 = g.x + col * g.cell_w, g.y + row * g.cell_h
                line.append(_mean([image.at(x0 + dx, y0 + dy) for dy in ys for dx in xs]))
            means.append(line)
        return means

    def picture_covers(self, image):
        """Each text row shows the picture: most of its cells near the
        reference's colour there (the terminal's background, the text
        screen, or nothing drawn are far from it)."""
        shown, want = self.cell_means(image), self.reference.means
        bad = []
        for row in range(ROWS):
            near = sum(screen.distance(shown[row][c], want[row][c]) <= 96 for c in range(COLS))
            if near < COLS * 0.7:
                bad.append(f"row {row + 1} ({near} of {COLS} cells like the picture, "
                           f"mostly {screen.hexrgb(image.dominant(self.grid.rect(0, row, COLS - 1, row))[0])})")
        return not bad, "rows not showing the picture: " + "; ".join(bad)

    def picture_kind(self, image):
        """Half-blocks show one colour in each half of a cell; a graphics
        protocol shows the picture's detail inside the cells."""
        g = self.grid
        xs = [(2 * i + 1) * g.cell_w // 8 for i in range(4)]
        ys = [g.cell_h // 8, 3 * g.cell_h // 8]  # the upper half of a cell
        busy = fine = 0
        for row in range(ROWS):
            for col in range(COLS):
                if not self.reference.busy[row][col]:
                    continue
                busy += 1
                x0, y0 = g.x + col * g.cell_w, g.y + row * g.cell_h
                fine += len({image.at(x0 + dx, y0 + dy) for dy in ys for dx in xs}) > 1
        share = fine / busy if busy else 0
        kind = "graphics" if share > 0.3 else "half-blocks" if share < 0.05 else f"unclear ({share:.2f})"
        self.notes.append(f"picture as {kind}: detail in {fine} of {busy} busy cells")
        if kind != self.case["picture"]:
            self.fail("the picture's kind", f"shown as {kind}, expected {self.case['picture']} "
                      f"(detail inside {fine} of {busy} cells where the picture has it)", image)

    def compare_state(self):
        before = open(self.path("before")).read().splitlines()
        after = open(self.path("after")).read().splitlines()
        changed = [f"{b.split(': ')[0]}: {b.split(': ', 1)[1]} before, {a.split(': ', 1)[1]} after"
                   for b, a in zip(before, after) if b != a]
        if len(before) != len(after) or not before:
            changed.append(f"{len(before)} lines before, {len(after)} after")
        if changed:
            self.failures.append(f"{self.name}: the terminal as before: " + "; ".join(changed))


def _mean(colours):
    n = len(colours)
    return (sum((c >> 16) & 255 for c in colours) // n << 16 | sum((c >> 8) & 255 for c in colours) // n << 8
            | sum(c & 255 for c in colours) // n)


class Reference:
    """The picture frakt draws, made headless and turned into a PNG by
    frakt-png: its mean colour in each text cell's area, and whether the
    upper half of the area has detail (three colours or more)."""

    def __init__(self, frakt):
        png_tool = os.path.join(os.path.dirname(frakt), "frakt-png")
        with tempfile.TemporaryDirectory() as d:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env.update({"FRAKT_FRONTEND": "headless", "FRAKT_SCRIPT": "Alt+B z x Alt+D e"})
            subprocess.run([frakt], cwd=d, env=env, stdout=subprocess.DEVNULL, timeout=60, check=True)
            subprocess.run([png_tool, "fraktmp.dat", "ref.png"], cwd=d, timeout=60, check=True)
            image = screen.decode_png(open(os.path.join(d, "ref.png"), "rb").read())
        bw, bh = image.width // COLS, image.height // ROWS
        self.means, self.busy = [], []
        for row in range(ROWS):
            means, busy = [], []
            for col in range(COLS):
                x0, y0 = col * bw, row * bh
                block = [image.at(x0 + dx, y0 + dy) for dy in range(bh) for dx in range(bw)]
                means.append(_mean(block))
                busy.append(len(set(block[:bw * (bh // 2)])) >= 3)
            self.means.append(means)
            self.busy.append(busy)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().split("\n\n")[2], file=sys.stderr)
        return 2
    frakt = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:] or [c["name"] for c in CASES]
    cases = [c for c in CASES if c["name"] in wanted]
    if len(cases) != len(wanted):
        print(f"terminals: unknown terminal among {wanted}; known: {[c['name'] for c in CASES]}", file=sys.stderr)
        return 2
    missing = [t for t in ["Xvfb", "xwd", "xdotool"] + [c["command"][0] for c in cases] if not shutil.which(t)]
    if missing:
        print(f"terminals: not installed: {' '.join(missing)} (scripts/setup.sh test installs them)")
        return 1
    for program in (frakt, os.path.join(os.path.dirname(frakt), "frakt-png")):
        if not os.access(program, os.X_OK):
            print(f"terminals: {program} is not an executable (the reference picture needs frakt-png beside frakt)")
            return 1
    out_dir = os.path.join(os.path.dirname(frakt), "terminals")
    shutil.rmtree(out_dir, ignore_errors=True)
    reference = Reference(frakt)

    servers, taken = [], set()
    try:
        for _ in cases:
            try:
                servers.append(Xvfb(taken))
            except RuntimeError as e:
                print(f"terminals: {e}")
                return 1
            taken.add(servers[-1].number)

        def one(case, x):
            began = time.monotonic()
            run = Run(case, frakt, reference, out_dir, x)
            try:
                run.run()
            except Exception as e:  # a tool that failed: named with the terminal
                run.fail("driver", f"{type(e).__name__}: {e}")
            finally:
                run.remove()
            return run, time.monotonic() - began

        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            results = list(pool.map(one, cases, servers))
    finally:
        for x in servers:
            x.stop()

    failed = 0
    for run, took in results:
        state = "FAIL" if run.failures else "ok"
        print(f"terminals: {run.name} {state} in {took:.0f}s on :{run.x.number} ({'; '.join(run.notes)})")
        for f in run.failures:
            print(f"  FAIL {f}")
        failed += bool(run.failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
