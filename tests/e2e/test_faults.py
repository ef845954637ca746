"""Faults a real user can cause, one table: after each, the run must still be
going (the count climbing, the screen right), and F1 must then end it with
status 0 and the terminal given back; or, when the terminal itself goes, the
process must be gone within a second with the hang-up status.

Most cases run in a tmux pane, which shows the screen; bytes go in through
tmux's paste buffer, which hands them to the program unchanged. The cases
that need the terminal's other end in the test's own hand (output not read,
the terminal closed) run the binary on a pseudo-terminal of the test's own."""

import fcntl
import os
import random
import re
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from harness import BINARY, PATIENCE, Pane, end_with_f1, process_alive, process_state, wait_for
from screens import count_shown, place, settled_mismatches

HANGUP_STATUS = 128 + signal.SIGHUP
F1 = b"\x1bOP"
# How long a run may take to end after F1, or to go after its terminal did.
PROMPT = 1.0


def paste(pane, data, chunk=512, gap=0.004):
    """Hands `data` to the program in writes of `chunk` bytes, `gap` seconds apart."""
    with tempfile.NamedTemporaryFile(dir=pane.dir, delete=False) as f:
        path = f.name
    for start in range(0, len(data), chunk):
        with open(path, "wb") as f:
            f.write(data[start:start + chunk])
        try:
            pane.tmux("load-buffer", "-b", "fault", path)
            pane.tmux("paste-buffer", "-b", "fault", "-r", "-d")
        except subprocess.CalledProcessError:
            break  # the pane went: a run that ended gave its shell the rest, Ctrl+C among it
        if gap:
            time.sleep(gap)
    os.unlink(path)


COUNT_LIMIT = 16_777_216


def progress_shown(pane):
    """The count and the sum of the tallies on the screen, or None."""
    cells = pane.cells()
    count = count_shown(cells, 25, 80)
    top, left, _, _ = place(25, 80)
    row = "".join(c.char for c in cells[top + 16][left:left + 40])
    tallies = [int(t.replace(",", "")) for t in re.findall(r"%?([\d,]+)", row)]
    return None if count is None or len(tallies) != 4 else (count, sum(tallies))


def going_on(before, now):
    """Whether the run went on: the count climbed, or, stopped at its limit, the tallies did."""
    if before is None or now is None:
        return False
    return now[0] > before[0] or (now[0] == COUNT_LIMIT and now[1] > before[1])


# --- what the faults send ---

def invalid_utf8():
    return bytes(range(0x80, 0x100)) * 40  # 10 KB, every byte that starts no valid character


def random_bytes_without_escape():
    rng = random.Random(9)
    return bytes(b for b in rng.randbytes(110_000) if b != 0x1B)[:100_000]


def pasted_text():
    line = "Große Straße, café, naïve; Ελληνικά; Русский текст; 日本語のテキスト; ✓ → ☃ 🎲🎰\n"
    text = (line * (20_000 // len(line.encode()) + 1)).encode()
    return text[:text.rfind(b"\n", 0, 20_000) + 1]


# Sequences cut short or never finished, and parameters out of every range; none
# holds a digit 1 or a valid F1 in any form.
BROKEN_SEQUENCES = [
    b"\x1b[", b"\x1bO", b"\x1b[2;", b"\x1b[2", b"\x1b[99999999999999999999~", b"\x1b[<0;5;5M",
    b"\x1b[M", b"\x1b]", b"\x1b]0;title", b"\x1bP", b"\x1b[?", b"\x1b[200~", b"\x1b\x1b\x1b",
    b"\x1bO\xff", b"\x1b[\x80\x81", b"\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;P",
    b"\x1b[2;99P", b"\x1bOZ", b"\x1b[[", b"\x1b[[Z", b"\x1b[2^", b"\x1b", b"\x1b\xc3",
]

KEYS = [b"a", b"Z", b"7", b" ", b"\r", b"\x1b[A", b"\x1b[B", b"\x1bOQ", b"\x1b[5~", b"\t", b"\x7f"]


def many_keys(count=100_000):
    rng = random.Random(3)
    return b"".join(rng.choice(KEYS) for _ in range(count))


# --- the faults, each done to a run in a pane ---

def send_invalid_utf8(pane, pid):
    paste(pane, invalid_utf8())


def send_random_bytes(pane, pid):
    paste(pane, random_bytes_without_escape())


def send_invalid_byte_every_50_ms(pane, pid):
    for i in range(60):
        pane.send_bytes(format(0x80 + i * 2, "02x"))
        time.sleep(0.05)


def send_pasted_text(pane, pid):
    paste(pane, pasted_text(), chunk=4096, gap=0.002)


def send_broken_sequences(pane, pid):
    for sequence in BROKEN_SEQUENCES:
        paste(pane, sequence, gap=0)
        time.sleep(0.06)  # past the wait for the rest of a sequence


def send_100000_keys(pane, pid):
    data = many_keys()
    started = time.monotonic()
    paste(pane, data, chunk=len(data) // 10 + 1, gap=0)
    sent = time.monotonic() - started
    print(f"\n100,000 keys ({len(data):,} bytes) handed over in {sent * 1000:.0f} ms", file=sys.stderr)


def resize_storm(pane, pid):
    tty = pane.tmux("display-message", "-p", "#{pane_tty}").strip()
    sizes = [(1, 1), (0, 0), (40, 25), (2, 1), (0, 0), (1, 30), (200, 60), (39, 24)]
    for i in range(300):
        width, height = sizes[i % len(sizes)]
        if width == 0:
            # tmux never makes a pane this small: set the terminal's size by hand.
            with open(tty, "wb", buffering=0) as f:
                fcntl.ioctl(f, termios.TIOCSWINSZ, struct.pack("HHHH", 0, 0, 0, 0))
            os.kill(pid, signal.SIGWINCH)
        else:
            pane.tmux("resize-window", "-x", str(width), "-y", str(height))
    pane.resize(80, 25)


def sigint_storm(pane, pid):
    for _ in range(500):
        os.kill(pid, signal.SIGINT)


def suspend_and_continue_twenty_times(pane, pid):
    for i in range(20):
        os.kill(pid, signal.SIGTSTP)
        if not wait_for(lambda: process_state(pid) == "T"):
            raise AssertionError(f"did not stop, round {i + 1}")
        os.kill(pid, signal.SIGCONT)
        if not wait_for(lambda: process_state(pid) not in ("T", None)):
            raise AssertionError(f"did not continue, round {i + 1}")


# --- the binary on a pseudo-terminal of the test's own ---

class OwnTerminal:
    """talmorven on a pseudo-terminal whose other end the test holds: it reads
    the output (or stops reading it), writes the input, or closes it all."""

    def __init__(self, controlling=False):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(slave)
        self.slave = os.open(os.ttyname(slave), os.O_RDWR | os.O_NOCTTY)  # the test's look at the modes

        def become_session(make_controlling=controlling):
            os.setsid()
            if make_controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        env = dict(os.environ, TERM="xterm-256color")
        self.process = subprocess.Popen([BINARY], stdin=slave, stdout=slave, stderr=slave, env=env,
                                        preexec_fn=become_session)
        os.close(slave)
        self.output = bytearray()
        self.reading = threading.Event()
        self.reading.set()
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while not self.closed:
            self.reading.wait()
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def write(self, data):
        os.write(self.master, data)

    def output_grows(self, within=PATIENCE):
        size = len(self.output)
        return wait_for(lambda: len(self.output) > size + 200, within)

    def close_terminal(self):
        self.closed = True
        os.close(self.master)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self.closed:
            self.close_terminal()
        os.close(self.slave)


def output_not_read_for_three_seconds(own):
    own.reading.clear()
    time.sleep(3)
    own.reading.set()


def close_terminal(own):
    own.close_terminal()


# (name, where it runs, the fault, what must hold afterwards)
FAULTS = [
    ("invalid UTF-8 in 512-byte writes", "pane", send_invalid_utf8, "goes on"),
    ("100 KB of random bytes without Escape", "pane", send_random_bytes, "goes on"),
    ("one invalid byte every 50 ms", "pane", send_invalid_byte_every_50_ms, "goes on"),
    ("20 KB of pasted UTF-8 text", "pane", send_pasted_text, "goes on"),
    ("broken escape sequences", "pane", send_broken_sequences, "goes on"),
    ("100,000 keys within a second", "pane", send_100000_keys, "goes on"),
    ("300 resizes down to 1x1 and 0x0", "pane", resize_storm, "goes on"),
    ("500 SIGINTs", "pane", sigint_storm, "goes on"),
    ("SIGTSTP and SIGCONT twenty times", "pane", suspend_and_continue_twenty_times, "goes on"),
    ("output not read for three seconds", "own", output_not_read_for_three_seconds, "goes on"),
    ("terminal closed (not the controlling one)", "own", close_terminal, "gone"),
    ("terminal closed (the controlling one)", "own-controlling", close_terminal, "gone"),
]


class Faults(unittest.TestCase):
    def test_each_fault_leaves_the_run_as_it_should(self):
        for name, where, fault, outcome in FAULTS:
            with self.subTest(name):
                if where == "pane":
                    self.run_in_pane(fault)
                else:
                    self.run_on_own_terminal(fault, outcome, controlling=where == "own-controlling")

    def run_in_pane(self, fault):
        with Pane() as pane:
            pid = pane.start()
            fault(pane, pid)
            self.assertIsNone(pane.result(timeout=0.5), "the run ended")
            self.assertTrue(process_alive(pid))
            self.assertNotEqual(process_state(pid), "T", "the run is stopped")
            first = wait_for(lambda: progress_shown(pane))
            self.assertIsNotNone(first, "no count on the screen")
            self.assertTrue(wait_for(lambda: going_on(first, progress_shown(pane))),
                            f"the count and the tallies stay at {first}")
            self.assertEqual(settled_mismatches(pane, 25, 80, "tmux-256color")[:5], [])
            end_with_f1(self, pane)

    def run_on_own_terminal(self, fault, outcome, controlling):
        own = OwnTerminal(controlling=controlling)
        try:
            self.assertTrue(own.output_grows(), "no screen came")
            fault(own)
            if outcome == "gone":
                status = own.wait(PROMPT)
                self.assertIsNotNone(status, f"still running {PROMPT} s after the terminal went")
                # Where the hang-up also brings SIGHUP, the process may end by that signal first.
                self.assertEqual(status if status >= 0 else 128 - status, HANGUP_STATUS, "as a shell shows it")
                return
            self.assertIsNone(own.process.poll(), "the run ended")
            self.assertTrue(own.output_grows(), "the screen stopped changing")
            own.write(F1)
            status = own.wait(PROMPT)
            self.assertIsNotNone(status, f"F1 did not end the run within {PROMPT} s")
            self.assertEqual(status, 0)
            self.assertEqual(termios.tcgetattr(own.slave), own.modes_before, "the terminal's modes are not back")
            wait_for(lambda: own.output.endswith(b"\x1b[?1049l") or b"\x1b[?1049l" in own.output[-64:], 1.0)
            self.assertIn(b"\x1b[?1049l", own.output[-64:], "the alternate screen is not left")
        finally:
            own.close()


if __name__ == "__main__":
    unittest.main()
