"""Every signal that ends the run, one table: whatever the signal, and
whether it comes while the run goes on or while it is stopped (in the
foreground or the background), the run ends by that very signal (a shell
shows 128 plus its number), with the terminal's modes as before the run and
the alternate screen left; a stopped job draws nothing more."""

import os
import pty
import re
import select
import shutil
import signal
import time
import unittest

from harness import BINARY, HAVE_PROC, PATIENCE, Pane, end_with_f1, process_state, terminal_problems, thread_times, wait_for

# SIGSTKFLT and SIGPWR are Linux's own, and macOS has no real-time signals: each where the system has it.
ENDING = [getattr(signal, name) for name in
          ("SIGHUP", "SIGQUIT", "SIGTERM", "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGSTKFLT", "SIGXCPU",
           "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR") if hasattr(signal, name)]
REAL_TIME = [signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX] if hasattr(signal, "SIGRTMIN") else []
# Time for a stray frame to reach the pane, had the program drawn one.
SETTLE = 0.3


def name(signo):
    return signal.Signals(signo).name if signo <= signal.SIGSYS else f"SIGRTMIN+{signo - signal.SIGRTMIN}"


def console_seconds(pid):
    """CPU seconds the console thread has used."""
    return sum(seconds for thread, seconds in thread_times(pid).items() if thread.startswith("console/"))


def watch_after_the_stop(pane):
    """Keeps the pane's output from now on, once what the run wrote before it
    stopped has reached the pane: a frame still on its way is not the stopped
    job's doing."""
    time.sleep(SETTLE)
    pane.watch_output()


# --- what is done to a run ---

def send(signo):
    def do(test, pane, pid):
        os.kill(pid, signo)
    return do


def nothing(test, pane, pid):
    """The run ends by itself (a resource limit)."""


def stop(test, pane, pid):
    """SIGTSTP, then waits until the job has stopped (and, with job control,
    the shell has the terminal again); from then on the pane's output is kept."""
    os.kill(pid, signal.SIGTSTP)
    test.assertTrue(wait_for(lambda: process_state(pid) == "T"), "did not stop")
    if pane.shell_options.get("job_control"):
        test.assertTrue(wait_for(lambda: pane.stops() == 1), "the shell did not see the stop")
    watch_after_the_stop(pane)


def stopped_then(signo, resume):
    """Stops the run, sends `signo`, then resumes it: "cont" (it never left
    the foreground), "fg" (the shell gives it the terminal again) or "bg"
    (SIGCONT with the shell keeping the terminal, as `kill %1` does)."""
    def do(test, pane, pid):
        stop(test, pane, pid)
        os.kill(pid, signo)
        if resume == "fg":
            pane.foreground()
        else:
            os.kill(pid, signal.SIGCONT)
    return do


def background_then_foreground(test, pane, pid):
    """Stopped, continued in the background: it leaves the terminal alone;
    back in the foreground, it shows the screen again and F1 ends the run."""
    stop(test, pane, pid)
    os.kill(pid, signal.SIGCONT)  # bg
    test.assertTrue(wait_for(lambda: process_state(pid) not in ("T", None)), "did not continue")
    pane.send("x", "Enter")  # a line typed meanwhile: left unread, as reading it would stop the job (SIGTTIN)
    before = console_seconds(pid)
    wait_for(lambda: False, SETTLE)
    # Nor does it wait for that input in a loop that finds it there at once.
    if HAVE_PROC:
        test.assertLess(console_seconds(pid) - before, SETTLE / 2, "the console thread spins")
    test.assertEqual(pane.output(), b"x\r\n", "only the terminal's echo of the line; nothing from the program")
    test.assertIn(process_state(pid), ("R", "S"), "it stopped again in the background")
    pane.foreground()
    test.assertTrue(wait_for(lambda: pane.flags().startswith("1 ") and "TALMORVEN" in pane.text()),
                    "the screen did not come back")
    end_with_f1(test, pane)


# (what is done, options for the pane's shell, what is done to the run, the
# status the shell sees: an exit status, or minus the signal that ended it)
ROWS = [
    *[(name(s), {}, send(s), -s) for s in ENDING + REAL_TIME],
    ("SIGXCPU from a soft CPU-time limit (ulimit -St 1)", {"cpu_seconds": 1}, nothing, -signal.SIGXCPU),
    ("SIGSEGV, a crash", {}, send(signal.SIGSEGV), -signal.SIGSEGV),
    ("SIGABRT, a crash", {}, send(signal.SIGABRT), -signal.SIGABRT),
    ("TSTP, TERM, CONT, never out of the foreground", {}, stopped_then(signal.SIGTERM, "cont"), -signal.SIGTERM),
    ("TSTP, HUP, then fg", {"job_control": True}, stopped_then(signal.SIGHUP, "fg"), -signal.SIGHUP),
    ("TSTP, then kill %1 (TERM, CONT) in the background", {"job_control": True},
     stopped_then(signal.SIGTERM, "bg"), -signal.SIGTERM),
    ("TSTP, then QUIT and CONT in the background", {"job_control": True},
     stopped_then(signal.SIGQUIT, "bg"), -signal.SIGQUIT),
    *([("TSTP, RTMIN, then fg", {"job_control": True}, stopped_then(signal.SIGRTMIN, "fg"), -signal.SIGRTMIN)]
      if REAL_TIME else []),
    ("TSTP, bg, fg, then F1", {"job_control": True}, background_then_foreground, 0),
]


class EndingSignals(unittest.TestCase):
    def test_each_ends_the_run_by_itself_and_gives_the_terminal_back(self):
        for what, options, do, status in ROWS:
            with self.subTest(what), Pane(**options) as pane:
                pid = pane.start()
                do(self, pane, pid)
                if status == 0:
                    continue  # F1 ended it, and checked the terminal
                result = pane.result(timeout=2 * PATIENCE)
                self.assertIsNotNone(result, f"still running, in state {process_state(pid)}")
                self.assertEqual(result["status"], status)
                self.assertEqual(result["stty_a_after"], result["stty_a_before"], "stty -a")
                self.assertEqual(terminal_problems(pane, result), [])
                before_shell = pane.output().split(b"shell-back")[0]
                self.assertEqual(before_shell, b"", "the stopped job wrote to the terminal")


class StoppedWithoutNotice(unittest.TestCase):
    def test_ended_in_the_background_it_leaves_the_terminal_alone(self):
        # SIGSTOP cannot be caught: the terminal is still the program's when
        # the shell takes it back. Ended in the background, the program does
        # not write to a terminal someone else now has, nor change its modes
        # (which would stop it again, on SIGTTOU, with the signal pending).
        with Pane(job_control=True) as pane:
            pid = pane.start()
            os.kill(pid, signal.SIGSTOP)
            self.assertTrue(wait_for(lambda: pane.stops() == 1), "the shell did not see the stop")
            watch_after_the_stop(pane)
            os.kill(pid, signal.SIGCONT)  # bg
            os.kill(pid, signal.SIGTERM)
            result = pane.result()
            self.assertIsNotNone(result, f"still running, in state {process_state(pid)}")
            self.assertEqual(result["status"], -signal.SIGTERM)
            self.assertEqual(pane.output().split(b"shell-back")[0], b"", "it wrote to the terminal")


class StartedInTheBackground(unittest.TestCase):
    @unittest.skipUnless(shutil.which("bash"), "no bash")
    def test_and_fg_typed_into_bash_runs_in_the_foreground_every_time(self):
        pid, master = pty.fork()
        if pid == 0:
            os.environ.update(TERM="xterm-256color", PS1="PROMPT$ ")
            os.execv(shutil.which("bash"), ["bash", "--norc", "--noprofile", "-i"])
        out = bytearray()

        def read_until(pattern, seconds=PATIENCE):
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                if select.select([master], [], [], 0.05)[0]:
                    out.extend(os.read(master, 65536))
                    if re.search(pattern, out):
                        return True
            return False

        try:
            self.assertTrue(read_until(rb"PROMPT\$ "), "no prompt")
            for run in range(20):
                out.clear()
                os.write(master, f"{BINARY} & fg\n".encode())
                self.assertTrue(read_until(rb"TALMORVEN"), f"run {run}: no screen: {bytes(out[-200:])!r}")
                os.write(master, b"\x1bOP")  # F1
                self.assertTrue(read_until(rb"\x1b\[\?1049l[^$]*PROMPT\$ "), f"run {run}: not ended: {bytes(out[-200:])!r}")
                out.clear()
                os.write(master, b"echo status=$?\n")
                self.assertTrue(read_until(rb"status=\d+"), f"run {run}: no status")
                # 150 would be a stop by SIGTTOU after fg.
                self.assertEqual(re.search(rb"status=(\d+)", out).group(1), b"0", f"run {run}")
        finally:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            os.close(master)


if __name__ == "__main__":
    unittest.main()
