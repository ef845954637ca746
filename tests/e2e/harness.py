"""Runs talmorven in a real terminal: a pane of a private tmux server, read
back with capture-pane (characters and colours) and tmux's pane flags."""

import contextlib
import itertools
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BINARY = os.environ.get("TALMORVEN_BINARY", "")
HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "TALMORVEN"  # all of the title that a 20-column terminal shows
FLAGS = "#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"
# Generous: CI machines are shared and slow; the figures are reported, not asserted.
# Longer for a build without optimisation (TALMORVEN_PATIENCE, set by CMake).
PATIENCE = float(os.environ.get("TALMORVEN_PATIENCE", "5"))

_counter = itertools.count()


def sanitized():
    """Whether the binary under test is a sanitizer build (as its build directory says)."""
    try:
        with open(os.path.join(os.environ.get("TALMORVEN_BUILD_DIR", ""), "CMakeCache.txt")) as f:
            return re.search(r"^TALMORVEN_SANITIZER:STRING=\S", f.read(), re.M) is not None
    except OSError:
        return False


# The most memory a run may take whatever the size, in KiB; the sanitizers'
# shadow memory and redzones take more.
MEMORY_CEILING_KIB = (256 if sanitized() else 64) * 1024


def wait_for(condition, timeout=PATIENCE, step=0.02):
    """Polls `condition` until it returns something true, or the time is up."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def make_terminfo(directory):
    """A terminfo entry like tmux's own but with sixteen colours, for the 16-colour path."""
    source = subprocess.run(["infocmp", "-x", "tmux-256color"], capture_output=True, text=True, check=True).stdout
    source = re.sub(r"^tmux-256color\|[^,]*,", "tmux-16color|tmux with sixteen colours,", source, flags=re.M)
    source = re.sub(r"colors#(0x100|256)", "colors#16", source)
    source = re.sub(r"pairs#(0x10000|65536|0x7fff|32767)", "pairs#256", source)
    path = os.path.join(directory, "tmux-16color.src")
    with open(path, "w") as f:
        f.write(source)
    subprocess.run(["tic", "-x", "-o", directory, path], check=True, capture_output=True)


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "reverse", "underline")

    def __init__(self, char, fg, bg, bold, reverse, underline=False):
        self.char, self.fg, self.bg, self.bold, self.reverse, self.underline = char, fg, bg, bold, reverse, underline

    def __repr__(self):
        return (f"Cell({self.char!r}, fg={self.fg}, bg={self.bg}, bold={self.bold}, reverse={self.reverse}, "
                f"underline={self.underline})")


_SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_capture(text, width):
    """Turns `capture-pane -e -N` output into rows of cells; colours are 0-255, (r, g, b) or None."""
    state = {"fg": None, "bg": None, "bold": False, "reverse": False, "underline": False}
    rows = []
    for line in text.split("\n"):
        cells = []
        pos = 0
        for match in _SGR.finditer(line):
            cells.extend(Cell(ch, **state) for ch in line[pos:match.start()])
            _apply_sgr(state, match.group(1))
            pos = match.end()
        cells.extend(Cell(ch, **state) for ch in line[pos:])
        cells.extend(Cell(" ", None, None, False, False) for _ in range(width - len(cells)))
        rows.append(cells)
    return rows


def _apply_sgr(state, params):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            state.update(fg=None, bg=None, bold=False, reverse=False, underline=False)
        elif code == 1:
            state["bold"] = True
        elif code == 4:
            state["underline"] = True
        elif code == 24:
            state["underline"] = False
        elif code == 22:
            state["bold"] = False
        elif code == 7:
            state["reverse"] = True
        elif code == 27:
            state["reverse"] = False
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if code == 38 else "bg"] = codes[i + 2]
            i += 2
        elif code in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            state["fg" if code == 38 else "bg"] = tuple(codes[i + 2:i + 5])
            i += 4
        elif 30 <= code <= 37:
            state["fg"] = code - 30
        elif 40 <= code <= 47:
            state["bg"] = code - 40
        elif 90 <= code <= 97:
            state["fg"] = code - 90 + 8
        elif 100 <= code <= 107:
            state["bg"] = code - 100 + 8
        elif code == 39:
            state["fg"] = None
        elif code == 49:
            state["bg"] = None
        i += 1


class Pane:
    """One run of talmorven in a fresh tmux server, behind a stand-in shell;
    `shell_options` go to it (pane_shell.py says which there are)."""

    def __init__(self, width=80, height=25, term="tmux-256color", ignore_hangup=False, terminfo=None,
                 no_color=None, colorterm=None, sty=None, binary=None, env=None, **shell_options):
        binary = binary or BINARY
        if not binary:
            raise RuntimeError("TALMORVEN_BINARY is not set")
        self.width, self.height = width, height
        self.shell_options = shell_options
        self.dir = tempfile.mkdtemp(prefix="talmorven-e2e-")
        self.socket = f"talmorven-e2e-{os.getpid()}-{next(_counter)}"
        extra = [f"{name}={value}" for name, value in (env or {}).items()]
        env = [f"TERM={term}"] + ([f"TERMINFO={terminfo}"] if terminfo else []) + extra
        # NO_COLOR, COLORTERM and STY only where a test asks for them, whatever the caller's environment.
        for name, value in (("NO_COLOR", no_color), ("COLORTERM", colorterm), ("STY", sty)):
            env = ["-u", name] + env if value is None else env + [f"{name}={value}"]  # env takes -u first
        command = ["env"] + env + [sys.executable, os.path.join(HERE, "pane_shell.py"), self.dir, binary,
                                   "1" if ignore_hangup else "0", json.dumps(shell_options)]
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), " ".join(map(_quote, command)))
        if not wait_for(lambda: "shell-ready" in self.text()):
            text = self.text()
            self.close()
            raise RuntimeError("the pane's shell did not start:\n" + text)
        self.flags_before = self.flags()
        self._pid = None

    # --- tmux ---
    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], capture_output=True,
                              text=True, check=check).stdout

    def close(self):
        self.tmux("kill-server", check=False)
        # tmux leaves its server's socket behind, whether killed or ended with its last pane.
        with contextlib.suppress(FileNotFoundError):
            os.unlink(self.socket_path())
        shutil.rmtree(self.dir, ignore_errors=True)

    def socket_path(self):
        return os.path.join(os.environ.get("TMUX_TMPDIR") or "/tmp", f"tmux-{os.getuid()}", self.socket)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, *exc):
        if exc_type is not None:
            self.show_screen()
        pid = self._pid or self._read_pid()
        self.close()
        if pid and process_alive(pid):
            os.kill(pid, 9)

    def text(self):
        return self.tmux("capture-pane", "-p", "-N", check=False)

    def show_screen(self):
        """Prints the pane's screen to standard error, rows numbered, as a
        failing test leaves it (the pane goes with the test)."""
        rows = self.text().split("\n")[:self.height]
        lines = [f"--- the pane's screen ({self.width} x {self.height}) when the test failed ---"]
        lines += [f"{n:2} |{row.rstrip()}" for n, row in enumerate(rows, 1)]
        print("\n".join(lines + ["---"]), file=sys.stderr, flush=True)

    def cells(self):
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-N"), self.width)

    def flags(self):
        return self.tmux("display-message", "-p", FLAGS).strip()

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def send_bytes(self, hex_bytes):
        self.tmux("send-keys", "-H", *hex_bytes.split())

    def resize(self, width, height):
        self.width, self.height = width, height
        self.tmux("resize-window", "-x", str(width), "-y", str(height))

    def kill(self):
        self.tmux("kill-pane")

    def watch_output(self):
        """From now on, keeps what the pane is sent; output() returns it."""
        self.tmux("pipe-pane", "-o", "cat >> " + _quote(os.path.join(self.dir, "output")))

    def output(self):
        try:
            with open(os.path.join(self.dir, "output"), "rb") as f:
                return f.read()
        except OSError:
            return b""

    # --- the run ---
    def start(self, shown=TITLE):
        """Lets the shell start talmorven and waits for `shown` to show (the simulator's screen)."""
        self.send("Enter")
        self._pid = wait_for(self._read_pid)
        if not self._pid or not wait_for(lambda: shown in self.text()):
            raise AssertionError(f"talmorven did not show {shown!r}:\n" + self.text())
        return self._pid

    def stops(self):
        """How often the job stopped, with job control."""
        return self._read_number("stops") or 0

    def foreground(self):
        """The shell's `fg`, with job control: gives the job the terminal and continues it."""
        os.kill(self._read_number("shell-pid"), signal.SIGUSR1)

    @property
    def pid(self):
        return self._pid

    def _read_pid(self):
        return self._read_number("pid")

    def _read_number(self, name):
        try:
            with open(os.path.join(self.dir, name)) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def result(self, timeout=PATIENCE):
        """How the run ended (status, end time, stty before and after), or None if it goes on."""
        def read():
            try:
                with open(os.path.join(self.dir, "result")) as f:
                    return json.load(f)
            except OSError:
                return None
        return wait_for(read, timeout)


def _quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


# Linux's /proc, where a process's state, its threads' times and its memory
# are read; elsewhere ps gives the state, and the checks of the others are left out.
HAVE_PROC = os.path.isdir("/proc/self/task")


def process_alive(pid):
    """True while the process exists and is not a zombie."""
    state = process_state(pid)
    return state is not None and state != "Z"


def process_state(pid):
    """The process's state letter (R, S, T, Z...), None once it is gone."""
    if not HAVE_PROC:
        shown = subprocess.run(["ps", "-o", "stat=", "-p", str(pid)], capture_output=True, text=True).stdout.strip()
        return shown[:1] or None
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def thread_times(pid):
    """CPU seconds used so far by each thread of a process, by thread name; none without /proc."""
    if not HAVE_PROC:
        return {}
    ticks = os.sysconf("SC_CLK_TCK")
    times = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat.rsplit(")", 1)[1].split()
        times[f"{name}/{task}"] = (int(fields[11]) + int(fields[12])) / ticks  # utime + stime
    return times


def terminal_problems(pane, result, alternate_screen=True):
    """How the terminal differs from what the shell had before the run, if at all.
    A terminal without an alternate screen (vt100) keeps the simulator's last screen."""
    problems = []
    if result["stty_after"] != result["stty_before"]:
        problems.append(f"stty -g {result['stty_before']} became {result['stty_after']}")
    flags = pane.flags()
    if flags != pane.flags_before:
        problems.append(f"pane flags {pane.flags_before!r} became {flags!r}")
    wait_for(lambda: "shell-back" in pane.text())
    text = pane.text()
    if alternate_screen and ("shell-ready" not in text or "TALMORVEN" in text):
        problems.append("the shell's screen is not back:\n" + text)
    return problems


def end_with_f1(test, pane, timeout=PATIENCE):
    """Presses F1 and checks that the run ends with status 0 and gives the
    terminal back as it found it; returns the result."""
    pane.send("F1")
    result = pane.result(timeout=timeout)
    test.assertIsNotNone(result, "F1 did not end the run")
    test.assertEqual(result["status"], 0)
    test.assertEqual(terminal_problems(pane, result), [])
    return result
