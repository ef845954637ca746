"""Terminals the program cannot drive are refused before anything is drawn;
outside text in its messages (TERM, arguments) is shown, never sent raw; a
terminal too small for the screen says what it needs and how to leave; one
far too large (a size set by mistake) costs no more than a large one."""

import os
import pty
import errno
import re
import fcntl
import resource
import select
import signal
import struct
import subprocess
import termios
import time
import tempfile
import unittest

from harness import (BINARY, HAVE_PROC, MEMORY_CEILING_KIB, PATIENCE, Pane, end_with_f1, sanitized,
                     terminal_problems, wait_for)
from screens import notice_mismatches, screen_mismatches

HINT = b"Try 'talmorven --help'.\n"
HOSTILE_TERM = "\x1b]2;PWNED\x07\x1b[2J"  # sets the window title, clears the screen
# Every type that ran before types were checked and has cup and clear; the
# first four have an alternate screen.
DRIVEN_TYPES = ["xterm", "tmux", "screen", "xterm-mono", "linux", "vt100", "ansi", "vt52"]
WITH_ALTERNATE_SCREEN = {"xterm", "tmux", "screen", "xterm-mono"}


def refusal(term, capability, purpose):
    return f"talmorven: cannot use terminal type '{term}': its terminfo entry has no {capability} ({purpose})\n"


def make_terminfo_without_clear(directory):
    """A terminfo entry like tmux's own without the clear capability."""
    source = subprocess.run(["infocmp", "-x", "tmux-256color"], capture_output=True, text=True, check=True).stdout
    source = re.sub(r"^tmux-256color\|[^,]*,", "tmux-noclear|tmux without clear,", source, flags=re.M)
    source = re.sub(r"\bclear=[^,]*,", "", source)
    path = os.path.join(directory, "tmux-noclear.src")
    with open(path, "w") as f:
        f.write(source)
    subprocess.run(["tic", "-x", "-o", directory, path], check=True, capture_output=True)


def make_terminfo_with_text_in_cup(directory):
    """A terminfo entry like tmux's own whose cursor address prints its row
    with %s, as text: the program passes numbers only."""
    source = subprocess.run(["infocmp", "-x", "tmux-256color"], capture_output=True, text=True, check=True).stdout
    source = re.sub(r"^tmux-256color\|[^,]*,", "tmux-textcup|tmux with a text parameter in cup,", source, flags=re.M)
    source = re.sub(r"\bcup=[^,]*,", r"cup=\\E[%i%p1%s;%p2%dH,", source)
    path = os.path.join(directory, "tmux-textcup.src")
    with open(path, "w") as f:
        f.write(source)
    subprocess.run(["tic", "-x", "-o", directory, path], check=True, capture_output=True)


def read_available(fd):
    data = b""
    while select.select([fd], [], [], 0.1)[0]:
        try:
            data += os.read(fd, 4096)
        except OSError:
            break
    return data


def run_refused(env, open_files=None):
    """Runs talmorven with standard input and output a terminal and standard
    error a pipe, with at most `open_files` descriptors if given; returns the
    status, what the terminal got and stderr, as bytes."""
    def limit():
        if open_files:
            resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))

    master, slave = pty.openpty()
    try:
        child = subprocess.run([BINARY], stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                               timeout=PATIENCE, preexec_fn=limit)
        return child.returncode, read_available(master), child.stderr
    finally:
        os.close(master)
        os.close(slave)


def refused_past_the_start(env):
    """run_refused with the fewest descriptors at most that leave the program
    past its own start (its wake and signal descriptors)."""
    for open_files in range(4, 16):
        status, seen, err = run_refused(env, open_files)
        if not err.startswith(b"talmorven: cannot start"):
            return status, seen, err
    raise AssertionError("the console never started, even with 15 descriptors")


def environment(**values):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "NO_COLOR")}
    env.update(values)
    return env


class Refusals(unittest.TestCase):
    def test_a_type_without_cup_or_clear_is_refused_and_nothing_reaches_standard_output(self):
        with tempfile.TemporaryDirectory(prefix="talmorven-terminfo-") as terminfo:
            make_terminfo_without_clear(terminfo)
            for term, capability, purpose in (("dumb", "cup", "cursor addressing"),
                                              ("tmux-noclear", "clear", "screen clearing")):
                with self.subTest(term):
                    status, seen, err = run_refused(environment(TERM=term, TERMINFO=terminfo))
                    self.assertEqual(status, 1)
                    self.assertEqual(err.decode(), refusal(term, capability, purpose))
                    self.assertEqual(seen, b"", "nothing on standard output")

    def test_a_type_whose_cursor_address_takes_text_is_refused_before_anything_is_sent(self):
        with tempfile.TemporaryDirectory(prefix="talmorven-terminfo-") as terminfo:
            make_terminfo_with_text_in_cup(terminfo)
            status, seen, err = run_refused(environment(TERM="tmux-textcup", TERMINFO=terminfo))
            self.assertEqual(status, 1)
            self.assertEqual(err.decode(), "talmorven: cannot use terminal type 'tmux-textcup': its terminfo "
                                           "entry's cup (cursor addressing) cannot be expanded\n")
            self.assertEqual(seen, b"", "nothing on standard output")

    def test_a_refused_type_is_refused_for_its_true_reason(self):
        with tempfile.TemporaryDirectory(prefix="talmorven-terminfo-") as terminfo:
            os.mkdir(os.path.join(terminfo, "x"))
            loop = os.path.join(terminfo, "x", "xterm-loop")
            os.symlink(loop, loop)
            cannot_open = "talmorven: cannot use terminal type '{}': cannot open its terminfo entry {}: {}\n"
            # (TERM, TERMINFO, the most open files, the line on standard error)
            cases = [
                ("lpr", None, None, "talmorven: terminal type 'lpr' is a hard-copy or generic type\n"),
                ("unknown", None, None, "talmorven: terminal type 'unknown' is a hard-copy or generic type\n"),
                ("xterm-loop", terminfo, None, cannot_open.format("xterm-loop", loop, os.strerror(errno.ELOOP))),
                ("no-such-terminal", None, None,
                 "talmorven: cannot use terminal type 'no-such-terminal': no terminfo entry describes it\n"),
            ]
            # With the fewest descriptors the console starts with (five where it
            # has an eventfd and a signalfd, seven with the pipes that stand in
            # for them), the entry's file is the first the program cannot open;
            # a sanitizer's runtime takes descriptors of its own.
            entry = None if sanitized() else next((os.path.join(d, "x", "xterm") for d in ("/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo")
                          if os.path.exists(os.path.join(d, "x", "xterm"))), None)
            if entry:
                cases.append(("xterm", None, "fewest", cannot_open.format("xterm", entry, os.strerror(errno.EMFILE))))
            for term, directory, open_files, line in cases:
                with self.subTest(term=term, open_files=open_files):
                    if directory is None and subprocess.run(["infocmp", term], capture_output=True).returncode != 0 \
                            and term != "no-such-terminal":
                        self.skipTest(f"no terminfo entry for {term} here")
                    env = environment(TERM=term, **({"TERMINFO": directory} if directory else {}))
                    if directory is None:
                        env.pop("TERMINFO", None)
                    env.pop("TERMINFO_DIRS", None)
                    if open_files == "fewest":
                        status, seen, err = refused_past_the_start(env)
                    else:
                        status, seen, err = run_refused(env, open_files)
                    self.assertEqual(status, 1)
                    self.assertEqual(err.decode(), line)
                    self.assertEqual(seen, b"", "nothing on standard output")

    def test_a_type_with_control_sequences_is_named_escaped(self):
        status, seen, err = run_refused(environment(TERM=HOSTILE_TERM))
        self.assertEqual(status, 1)
        self.assertEqual(err, b"talmorven: cannot use terminal type '\\x1b]2;PWNED\\x07\\x1b[2J': no terminfo entry describes it\n")
        self.assertEqual(seen, b"")
        # In a real terminal: the title stays and the screen is not cleared.
        with Pane(term=HOSTILE_TERM) as pane:
            title = pane.tmux("display-message", "-p", "#{pane_title}")
            pane.send("Enter")
            result = pane.result()
            self.assertIsNotNone(result)
            self.assertEqual(result["status"], 1)
            self.assertEqual(pane.tmux("display-message", "-p", "#{pane_title}"), title)
            self.assertNotIn("PWNED", title)
            text = pane.text()
            self.assertIn("shell-ready", text, "the screen was cleared")
            self.assertIn("\\x1b]2;PWNED\\x07", text)

    def test_every_type_with_cup_and_clear_still_runs(self):
        for term in DRIVEN_TYPES:
            with self.subTest(term), Pane(term=term) as pane:
                pane.start()
                pane.send("F1")
                result = pane.result()
                self.assertIsNotNone(result, "F1 did not end the run")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result, term in WITH_ALTERNATE_SCREEN), [])


class OneTerminal(unittest.TestCase):
    def test_input_and_output_on_different_terminals_is_refused_with_both_left_alone(self):
        terminals = [pty.openpty() for _ in range(2)]
        (input_master, input_slave), (output_master, output_slave) = terminals
        modes_before = [termios.tcgetattr(slave) for _, slave in terminals]
        child = subprocess.Popen([BINARY], stdin=input_slave, stdout=output_slave, stderr=subprocess.PIPE,
                                 env=environment(TERM="xterm-256color"), start_new_session=True)
        try:
            err = child.communicate(timeout=PATIENCE)[1]
            self.assertEqual(child.returncode, 1)
            self.assertEqual(err, b"talmorven: standard input and standard output must be the same terminal\n")
            self.assertEqual([termios.tcgetattr(slave) for _, slave in terminals], modes_before)
            self.assertEqual(read_available(input_master), b"", "nothing drawn on the input's terminal")
            self.assertEqual(read_available(output_master), b"", "nothing drawn on the output's terminal")
        finally:
            if child.poll() is None:
                child.kill()
                child.communicate()
            for fd in (input_master, input_slave, output_master, output_slave):
                os.close(fd)


class ArgumentsInMessages(unittest.TestCase):
    def test_c1_controls_are_escaped_and_multibyte_text_passes_only_under_utf8(self):
        # (argument, shown under a UTF-8 locale, shown under C)
        cases = [
            (b"\x9b2J", b"\\x9b2J", b"\\x9b2J"),  # CSI in eight bits
            (b"\xc2\x9b2J", b"\\xc2\\x9b2J", b"\\xc2\\x9b2J"),  # U+009B, the same in UTF-8
            (b"caf\xc3\xa9", b"caf\xc3\xa9", b"caf\\xc3\\xa9"),
        ]
        for argument, under_utf8, under_c in cases:
            for locale, shown in (("C.UTF-8", under_utf8), ("C", under_c)):
                with self.subTest(argument=argument, locale=locale):
                    child = subprocess.run([BINARY, argument], stdin=subprocess.DEVNULL, capture_output=True,
                                           env=environment(LC_ALL=locale), timeout=PATIENCE)
                    self.assertEqual(child.returncode, 2)
                    self.assertEqual(child.stdout, b"")
                    self.assertEqual(child.stderr, b"talmorven: unexpected argument '" + shown + b"'\n" + HINT)


    def test_under_another_codeset_its_printable_characters_pass(self):
        # (locale, charmap, argument, shown)
        cases = [
            ("en_US.ISO-8859-1", "ISO-8859-1", b"caf\xe9", b"caf\xe9"),
            ("en_US.ISO-8859-1", "ISO-8859-1", b"\x9b2J\x85", b"\\x9b2J\\x85"),
            ("ja_JP.EUC-JP", "EUC-JP", b"\xa4\xa2\x8e\xb1", b"\xa4\xa2\x8e\xb1"),
            ("ja_JP.EUC-JP", "EUC-JP", b"\xa4\x1b[2J", b"\\xa4\\x1b[2J"),
        ]
        with tempfile.TemporaryDirectory(prefix="talmorven-locales-") as locales:
            for locale, charmap, argument, shown in cases:
                with self.subTest(locale=locale, argument=argument):
                    path = os.path.join(locales, locale)
                    if not os.path.exists(path):
                        made = subprocess.run(["localedef", "-i", locale.split(".")[0], "-f", charmap, path],
                                              capture_output=True)
                        if made.returncode > 1:
                            self.skipTest(f"localedef cannot make {locale}")
                    child = subprocess.run([BINARY, argument], stdin=subprocess.DEVNULL, capture_output=True,
                                           env=environment(LC_ALL=locale, LOCPATH=locales), timeout=PATIENCE)
                    self.assertEqual(child.returncode, 2)
                    self.assertEqual(child.stderr, b"talmorven: unexpected argument '" + shown + b"'\n" + HINT)


class TooSmall(unittest.TestCase):
    def test_the_notice_shows_on_the_last_row_and_goes_when_the_terminal_is_large_enough(self):
        for no_color, look in ((None, "tmux-256color"), ("1", "vt100")):
            with self.subTest(look), Pane(width=30, height=10, no_color=no_color) as pane:
                pane.start()
                self.assertTrue(wait_for(lambda: not screen_mismatches(pane.cells(), 10, 30, look)),
                                "; ".join(screen_mismatches(pane.cells(), 10, 30, look)[:5]))
                self.assertEqual(pane.text().split("\n")[9], "needs 40 x 24 -- F1 or Esc 1 e")
                pane.resize(80, 25)
                self.assertTrue(wait_for(lambda: not screen_mismatches(pane.cells(), 25, 80, look)),
                                "; ".join(screen_mismatches(pane.cells(), 25, 80, look)[:5]))
                self.assertNotIn("needs", pane.text())
                pane.send("F1")
                result = pane.result()
                self.assertIsNotNone(result, "F1 did not end the run")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result), [])


if __name__ == "__main__":
    unittest.main()


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def drain(fd, seconds):
    """Reads what the terminal gets for `seconds`, so that the program never blocks writing."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                os.read(fd, 65536)
            except OSError:
                return


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M).group(1))


class TooLarge(unittest.TestCase):
    def test_a_huge_size_at_the_start_or_by_a_resize_runs_on_without_runaway_memory_and_f1_ends_it(self):
        # (the size at the start, the size it is resized to, LINES and COLUMNS);
        # ncurses counts in 16 bits. Where the terminal reports no size (0 x 0)
        # the environment's is taken, limited just the same.
        huge = {"LINES": "32767", "COLUMNS": "32767"}
        for start, resized, sizes in [((40000, 100), None, {}), ((100, 40000), None, {}), ((65535, 65535), None, {}),
                                      ((25, 80), (32768, 32768), {}), ((25, 80), (65535, 65535), {}),
                                      ((0, 0), None, huge), ((25, 80), None, huge), ((25, 80), (0, 0), huge),
                                      ((0, 0), None, {"LINES": "100000"}), ((0, 0), None, {"COLUMNS": "100000"})]:
            with self.subTest(start=start, resized=resized, sizes=sizes):
                master, slave = pty.openpty()
                set_size(slave, *start)
                env = dict(os.environ, TERM="xterm-256color", **sizes)
                for name in ("LINES", "COLUMNS"):
                    if name not in sizes:
                        env.pop(name, None)
                child = subprocess.Popen([BINARY], stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                                         start_new_session=True)
                os.close(slave)
                try:
                    drain(master, 0.5)
                    if resized:
                        set_size(master, *resized)
                        child.send_signal(signal.SIGWINCH)
                        drain(master, 0.5)
                    self.assertIsNone(child.poll(), "it ended by itself")
                    # Above what the limited size takes (about 46 MiB at 1024 x 512),
                    # far below what an unlimited one did (24 GB). Read from /proc.
                    if HAVE_PROC:
                        self.assertLess(peak_memory_kib(child.pid), MEMORY_CEILING_KIB)
                    os.write(master, b"\x1bOP")  # F1
                    deadline = time.monotonic() + PATIENCE
                    while child.poll() is None and time.monotonic() < deadline:
                        drain(master, 0.1)
                    self.assertEqual(child.wait(timeout=PATIENCE), 0)
                finally:
                    if child.poll() is None:
                        child.kill()
                        child.wait()
                    child.stderr.close()
                    os.close(master)

    def test_an_environment_size_larger_than_the_terminal_neither_refuses_it_nor_places_the_screen(self):
        # The terminal reports its own size (80 x 25), which wins over LINES and COLUMNS.
        for sizes in ({"LINES": "2000", "COLUMNS": "2000"}, {"COLUMNS": "100000"}, {"LINES": "600", "COLUMNS": "700"}):
            with self.subTest(sizes), Pane(env=sizes) as pane:
                pid = pane.start()
                self.assertTrue(wait_for(lambda: not screen_mismatches(pane.cells(), 25, 80, "tmux-256color")),
                                "; ".join(screen_mismatches(pane.cells(), 25, 80, "tmux-256color")[:5]))
                if HAVE_PROC:
                    self.assertLess(peak_memory_kib(pid), MEMORY_CEILING_KIB)
                end_with_f1(self, pane)
