"""Every way out gives the terminal back: suspend and resume, the terminal
going away (the ending signals and crashes have a table of their own, in
test_signals.py); and without a terminal a clear error."""

import os
import pty
import select
import signal
import subprocess
import time
import unittest

from harness import BINARY, PATIENCE, Pane, end_with_f1, process_alive, process_state, wait_for

NO_TERMINAL = "talmorven: needs an interactive terminal\n"


class Suspend(unittest.TestCase):
    def test_suspend_gives_the_terminal_back_and_continue_takes_it_again(self):
        with Pane() as pane:
            pid = pane.start()
            tty = pane.tmux("display-message", "-p", "#{pane_tty}").strip()
            running_modes = stty_of(tty)
            os.kill(pid, signal.SIGTSTP)
            self.assertTrue(wait_for(lambda: process_state(pid) == "T"), "did not stop")
            self.assertEqual(pane.flags(), pane.flags_before)
            self.assertNotEqual(stty_of(tty), running_modes, "the shell's modes are back while stopped")
            os.kill(pid, signal.SIGCONT)
            self.assertTrue(wait_for(lambda: pane.flags().startswith("1 ") and "TALMORVEN" in pane.text()),
                            "the screen did not come back")
            self.assertEqual(stty_of(tty), running_modes)
            end_with_f1(self, pane)


def stty_of(tty):
    return subprocess.run(["stty", "-g", "-F", tty], capture_output=True, text=True).stdout.strip()


class TerminalGoesAway(unittest.TestCase):
    def test_killing_the_pane_leaves_no_process_behind(self):
        for ignore_hangup in (False, True):
            with self.subTest(sighup_ignored=ignore_hangup), Pane(ignore_hangup=ignore_hangup) as pane:
                pid = pane.start()
                killed_at = time.monotonic()
                pane.kill()
                self.assertTrue(wait_for(lambda: not process_alive(pid)),
                                f"still running {PATIENCE} s after the pane went")
                print(f"\ngone {1000 * (time.monotonic() - killed_at):.0f} ms after the pane "
                      f"(SIGHUP ignored: {ignore_hangup})", file=__import__("sys").stderr)


class Sockets(unittest.TestCase):
    def test_no_tmux_socket_is_left_after_a_pane(self):
        for how in ("F1", "pane killed"):
            with self.subTest(ended_by=how):
                with Pane() as pane:
                    pane.start()
                    socket = pane.socket_path()
                    self.assertTrue(os.path.exists(socket), socket)
                    if how == "F1":
                        end_with_f1(self, pane)
                    else:
                        pane.kill()
                self.assertFalse(os.path.exists(socket), socket)


class WithoutATerminal(unittest.TestCase):
    def test_a_clear_error_and_nothing_on_standard_output(self):
        for stdin_tty, stdout_tty in [(False, False), (True, False), (False, True)]:
            with self.subTest(stdin_tty=stdin_tty, stdout_tty=stdout_tty):
                status, out, err = run_without_terminal(stdin_tty, stdout_tty)
                self.assertEqual(status, 1)
                self.assertEqual(err, NO_TERMINAL)
                self.assertEqual(out, b"")

    def test_an_unknown_terminal_type_is_an_error_too(self):
        with Pane(term="no-such-terminal") as pane:
            pane.send("Enter")
            result = pane.result()
            self.assertIsNotNone(result)
            self.assertEqual(result["status"], 1)
            self.assertIn("talmorven: cannot use terminal type 'no-such-terminal'", pane.text())
            self.assertEqual(result["stty_after"], result["stty_before"])
            self.assertEqual(pane.flags(), pane.flags_before)


def run_without_terminal(stdin_tty, stdout_tty):
    """Runs talmorven with standard input and output each a terminal or not."""
    master, slave = pty.openpty()
    stdin = slave if stdin_tty else subprocess.DEVNULL
    stdout = slave if stdout_tty else subprocess.PIPE
    try:
        child = subprocess.run([BINARY], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=PATIENCE)
        out = child.stdout if not stdout_tty else read_available(master)
        return child.returncode, out, child.stderr.decode()
    finally:
        os.close(master)
        os.close(slave)


def read_available(fd):
    data = b""
    while select.select([fd], [], [], 0.1)[0]:
        data += os.read(fd, 4096)
    return data


if __name__ == "__main__":
    unittest.main()
