"""The real program in a pseudo-terminal of 80 x 25, read from the count it
shows: drawings a second (best of three runs of about a second each), the
console thread's share of a core, bytes a second to the terminal, peak
resident memory and the time from the start to the first frame (each the
worst of the three runs). Every run ends with F1 and must exit with status 0.

    python3 bench/live_bench.py [BINARY]
"""

import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import termios
import time

ROWS, COLUMNS = 25, 80
TITLE = "TALMORVEN ZORINDALE"
COUNT_HEADING = "Count"
COUNT_CAP = 16_777_216  # where the count stops
F1 = b"\x1bOP"
WARM_UP = 0.1  # seconds from the first frame to the start of the window
WINDOW = 1.0  # seconds the count is watched for
PATIENCE = 10.0  # seconds any one step may take before the run counts as failed
RUNS = 3

# One terminal token: a control sequence, an operating-system command, a
# character-set choice, another escape, a control character, or a run of text.
TOKEN = re.compile(
    rb"\x1b\[([0-?]*)[ -/]*([@-~])"
    rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"
    rb"|\x1b[()*+]."
    rb"|\x1b([^\[\]()*+])"
    rb"|([\x00-\x1a\x1c-\x1f])"
    rb"|([^\x00-\x1f]+)",
    re.S,
)


class Screen:
    """Just enough of a terminal to read its text: cursor moves, erasures and characters."""

    def __init__(self):
        self.rows = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.saved = (0, 0)
        self.last = " "
        self.rest = b""

    def feed(self, data):
        data = self.rest + data
        pos = 0
        while pos < len(data):
            match = TOKEN.match(data, pos)
            if match is None:  # an escape cut short by the end of the read, or garbage
                if len(data) - pos < 64:
                    break
                pos += 1
                continue
            pos = match.end()
            if match.group(2) is not None:
                self._control(match.group(1).decode(), match.group(2).decode())
            elif match.group(3) is not None:
                self._escape(match.group(3))
            elif match.group(4) is not None:
                self._character_control(match.group(4)[0])
            elif match.group(5) is not None:
                self._text(match.group(5))
        self.rest = data[pos:]

    def text(self, row):
        return "".join(self.rows[row])

    def find(self, text):
        """The first row showing `text`, or None."""
        return next((r for r in range(ROWS) if text in self.text(r)), None)

    def _text(self, data):
        for byte in data:
            if byte & 0xC0 == 0x80:  # the rest of a UTF-8 character
                continue
            self._put(chr(byte) if byte < 0x80 else "?")

    def _put(self, char):
        if self.column >= COLUMNS:  # the pending wrap of the last column
            self.column = 0
            self._line_feed()
        self.rows[self.row][self.column] = char
        self.column += 1
        self.last = char

    def _line_feed(self):
        if self.row == ROWS - 1:
            self.rows = self.rows[1:] + [[" "] * COLUMNS]
        else:
            self.row += 1

    def _character_control(self, code):
        if code == 0x0D:
            self.column = 0
        elif code == 0x0A:
            self._line_feed()
        elif code == 0x08:
            self.column = max(0, min(self.column, COLUMNS - 1) - 1)
        elif code == 0x09:
            self.column = min(COLUMNS - 1, (self.column // 8 + 1) * 8)

    def _escape(self, final):
        if final == b"7":
            self.saved = (self.row, self.column)
        elif final == b"8":
            self.row, self.column = self.saved
        elif final == b"M":
            self.row = max(0, self.row - 1)
        elif final == b"D":
            self._line_feed()
        elif final == b"c":
            self.__init__()

    def _control(self, parameters, final):
        if parameters.startswith(("?", ">", "=")):
            return  # modes, not text
        values = [int(p) if p.isdigit() else 0 for p in parameters.split(";")] if parameters else []
        first = values[0] if values else 0
        n = max(first, 1)
        line = self.rows[self.row]
        column = min(self.column, COLUMNS - 1)
        if final in "Hf":
            self.row = self._clamp(n - 1, ROWS)
            self.column = self._clamp((values[1] if len(values) > 1 and values[1] else 1) - 1, COLUMNS)
        elif final in "G`":
            self.column = self._clamp(n - 1, COLUMNS)
        elif final == "d":
            self.row = self._clamp(n - 1, ROWS)
        elif final in "ABCD":
            dr, dc = {"A": (-n, 0), "B": (n, 0), "C": (0, n), "D": (0, -n)}[final]
            self.row = self._clamp(self.row + dr, ROWS)
            self.column = self._clamp(column + dc, COLUMNS)
        elif final == "K":
            start, end = {0: (column, COLUMNS), 1: (0, column + 1)}.get(first, (0, COLUMNS))
            line[start:end] = [" "] * (end - start)
        elif final == "J":
            above = range(0, self.row) if first in (1, 2) else range(0)
            below = range(self.row + 1, ROWS) if first in (0, 2) else range(0)
            for r in [*above, *below]:
                self.rows[r] = [" "] * COLUMNS
            self._control(str(first), "K")
        elif final == "X":
            end = min(COLUMNS, column + n)
            line[column:end] = [" "] * (end - column)
        elif final == "@":
            line[column:] = ([" "] * n + line[column:])[: COLUMNS - column]
        elif final == "P":
            line[column:] = (line[column + n :] + [" "] * n)[: COLUMNS - column]
        elif final == "b":
            for _ in range(n):
                self._put(self.last)
        elif final in "LM":
            below = self.rows[self.row :]
            blank = [[" "] * COLUMNS for _ in range(n)]
            below = (blank + below) if final == "L" else (below[n:] + blank)
            self.rows[self.row :] = below[: ROWS - self.row]

    @staticmethod
    def _clamp(value, size):
        return max(0, min(size - 1, value))


def shown_count(screen):
    """The count the screen shows, two rows below its heading, or None."""
    heading = screen.find(COUNT_HEADING)
    if heading is None or heading + 2 >= ROWS:
        return None
    match = re.search(r"\d[\d,]*", screen.text(heading + 2))
    return int(match.group(0).replace(",", "")) if match else None


def console_seconds(pid):
    """The processor time of the thread named "console" so far, in seconds, or None."""
    tasks = f"/proc/{pid}/task"
    for tid in os.listdir(tasks):
        try:
            with open(f"{tasks}/{tid}/comm") as f:
                if f.read().strip() != "console":
                    continue
            try:
                with open(f"{tasks}/{tid}/schedstat") as f:
                    return int(f.read().split()[0]) * 1e-9
            except OSError:
                with open(f"{tasks}/{tid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            continue
    return None


class RunFailed(Exception):
    pass


class LiveRun:
    """One run of the program in a fresh pseudo-terminal, read as it goes."""

    def __init__(self, binary):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color")
        self.start = time.monotonic()
        self.process = subprocess.Popen(
            [binary], stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.screen = Screen()
        self.bytes = 0
        self.samples = []  # (time, count) whenever the shown count changes
        self.first_frame = None
        self.open = True

    def read(self, timeout):
        """Reads what the program wrote within `timeout` seconds and brings the screen up to date."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the program has closed its side
            data = b""
        if not data:
            self.open = False
            return
        now = time.monotonic()
        self.bytes += len(data)
        self.screen.feed(data)
        if self.first_frame is None and self.screen.find(TITLE) is not None:
            self.first_frame = now
        count = shown_count(self.screen)
        if count is not None and (not self.samples or self.samples[-1][1] != count):
            self.samples.append((now, count))

    def read_until(self, done):
        deadline = time.monotonic() + PATIENCE
        while not done():
            if time.monotonic() > deadline or not self.open:
                raise RunFailed("the program stopped before it was measured")
            self.read(0.002)

    def capped(self):
        return bool(self.samples) and self.samples[-1][1] >= COUNT_CAP

    def measure(self):
        """Watches the count for about a second; returns this run's figures."""
        self.read_until(lambda: self.first_frame is not None)
        self.read_until(lambda: time.monotonic() >= self.first_frame + WARM_UP)
        t0, bytes0, cpu0 = time.monotonic(), self.bytes, console_seconds(self.process.pid)
        self.read_until(lambda: time.monotonic() >= t0 + WINDOW or self.capped())
        t1, bytes1, cpu1 = time.monotonic(), self.bytes, console_seconds(self.process.pid)
        inside = [(t, c) for t, c in self.samples if t0 <= t <= t1 and c < COUNT_CAP]
        if len(inside) < 2:
            raise RunFailed("the count did not change while it was watched")
        (ta, ca), (tb, cb) = inside[0], inside[-1]
        return {
            "drawings_per_second": (cb - ca) / (tb - ta),
            "console_share": (cpu1 - cpu0) / (t1 - t0) if cpu0 is not None and cpu1 is not None else None,
            "bytes_per_second": (bytes1 - bytes0) / (t1 - t0),
            "first_frame_seconds": self.first_frame - self.start,
        }

    def peak_resident_bytes(self):
        """The program's peak resident memory so far (rusage would count the forked copy of this script)."""
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        return None

    def finish(self):
        """Sends F1 and waits for the end; returns the exit status."""
        os.write(self.master, F1)
        deadline = time.monotonic() + PATIENCE
        while True:
            pid, status = os.waitpid(self.process.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                self.process.kill()
                raise RunFailed("F1 did not end the program")
            self.read(0.01)  # keep reading so that the program's last writes never block
        self.process.returncode = os.waitstatus_to_exitcode(status)
        os.close(self.master)
        return self.process.returncode


def measure(binary, runs=RUNS):
    """Best of `runs` for the rate, worst of them for the rest."""
    results = []
    for _ in range(runs):
        run = LiveRun(binary)
        try:
            figures = run.measure()
            figures["peak_rss_bytes"] = run.peak_resident_bytes()
        finally:
            status = run.finish()
        if status != 0:
            raise RunFailed(f"exit status {status} after F1")
        results.append(figures)
    shares = [r["console_share"] for r in results]
    return {
        "drawings_per_second": max(r["drawings_per_second"] for r in results),
        "console_share": None if None in shares else max(shares),
        "bytes_per_second": max(r["bytes_per_second"] for r in results),
        "peak_rss_bytes": max(r["peak_rss_bytes"] for r in results),
        "first_frame_seconds": max(r["first_frame_seconds"] for r in results),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "release", "talmorven")
    for name, value in measure(binary).items():
        print(f"{name:22} {value}")


if __name__ == "__main__":
    main()
