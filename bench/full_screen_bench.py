"""The real program in a pseudo-terminal of 80 x 25, read from the count it
shows: drawings a second (best of three runs of about a second each), the
console thread's share of a core, bytes a second to the terminal, peak
resident memory and the time from the start to the first frame (each the
worst of the three runs). Every run ends with F1 and must exit with status 0.

    python3 bench/full_screen_bench.py [BINARY]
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

try:
    import pyte
except ImportError:
    sys.exit("full_screen_bench.py needs pyte: the Debian package python3-pyte (scripts/install-deps), "
             "for the system's /usr/bin/python3")

ROWS, COLUMNS = 25, 80
TITLE = "TALMORVEN ZORINDALE"
COUNT_HEADING = "Count"
COUNT_CAP = 16_777_216  # where the count stops
F1 = b"\x1bOP"
WARM_UP = 0.1  # seconds from the first frame to the start of the window
WINDOW = 1.0  # seconds the count is watched for
PATIENCE = 10.0  # seconds any one step may take before the run counts as failed
RUNS = 3


class Terminal(pyte.Screen):
    """pyte's screen with REP (CSI n b, the last character n times more), which
    ncurses sends for xterm-256color and pyte 0.8 does not know."""

    last = " "

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat_last(self, count=1, *_, **__):
        self.draw(self.last * max(count, 1))


class TerminalStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")


class Screen:
    """The pseudo-terminal's screen as pyte keeps it, read as rows of text."""

    def __init__(self):
        self._terminal = Terminal(COLUMNS, ROWS)
        self._stream = TerminalStream(self._terminal)
        self.rows = self._terminal.display

    def feed(self, data):
        """Takes what the program wrote; the rows are read again only when a cell changed."""
        self._stream.feed(data)
        if self._terminal.dirty:
            self.rows = self._terminal.display
            self._terminal.dirty.clear()

    def find(self, text):
        """The first row showing `text`, or None."""
        return next((r for r, line in enumerate(self.rows) if text in line), None)


def shown_count(screen):
    """The count the screen shows, two rows below its heading, or None."""
    heading = screen.find(COUNT_HEADING)
    if heading is None or heading + 2 >= ROWS:
        return None
    match = re.search(r"\d[\d,]*", screen.rows[heading + 2])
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


class FullScreenRun:
    """One run of the program in a fresh pseudo-terminal, read as it goes."""

    def __init__(self, binary, args=()):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color")
        self.start = time.monotonic()
        self.process = subprocess.Popen(
            [binary, *args], stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True,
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
    return measure_side_by_side(binary, {"": []}, runs)[""]


def measure_side_by_side(binary, variants, runs=RUNS):
    """The figures of each variant (a name and the arguments it runs with),
    their runs taken in turn so that the machine's load falls on each alike."""
    results = {name: [] for name in variants}
    for _ in range(runs):
        for name, args in variants.items():
            run = FullScreenRun(binary, args)
            try:
                figures = run.measure()
                figures["peak_rss_bytes"] = run.peak_resident_bytes()
            finally:
                status = run.finish()
            if status != 0:
                raise RunFailed(f"exit status {status} after F1")
            results[name].append(figures)
    return {name: summary(figures) for name, figures in results.items()}


def summary(results):
    """Best of the runs for the rate, worst of them for the rest."""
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
