"""When the machine is unkind: a terminal that stops taking output, and
memory, descriptors and stack that run out. The program runs in a bare
pseudo-terminal, its controlling one, with limits set in the child before it
starts; each case checks the status, the terminal's modes before and after,
and that the alternate screen is left once the terminal reads again."""

import fcntl
import grp
import itertools
import os
import pty
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from harness import BINARY, HAVE_PROC, PATIENCE

SANITIZER = os.environ.get("TALMORVEN_SANITIZER", "")
ENTER_ALTERNATE = b"\x1b[?1049h"
LEAVE_ALTERNATE = b"\x1b[?1049l"
F1 = b"\x1bOP"
KIB = 1024
MIB = 1024 * 1024


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def unread(fd):
    """How many bytes the terminal's side holds unread."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


class Run:
    """talmorven in a pseudo-terminal of its own, under the given limits
    ((resource, soft limit) pairs); standard error is a pipe."""

    def __init__(self, args=(), limits=(), rows=24, columns=80, nonblocking=False, env=None, error_on_terminal=False,
                 user=None, terminal_owner=None):
        self.master, self.slave = pty.openpty()
        if terminal_owner is not None:  # (user, group), mode 0620 as a login leaves it
            os.fchown(self.slave, *terminal_owner)
            os.fchmod(self.slave, 0o620)
        set_size(self.slave, rows, columns)
        if nonblocking:  # as a crashed program can leave it; shared with the program's descriptors
            fcntl.fcntl(self.slave, fcntl.F_SETFL, fcntl.fcntl(self.slave, fcntl.F_GETFL) | os.O_NONBLOCK)
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.status = None

        def in_child():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for which, soft in limits:
                resource.setrlimit(which, (soft, resource.getrlimit(which)[1]))
            if user is not None:  # run as that user, with the descriptors opened before
                os.setgroups([])
                os.setgid(user)
                os.setuid(user)

        environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "NO_COLOR")}
        environment.update(TERM="xterm-256color", LC_ALL="C.UTF-8", **(env or {}))
        self.child = subprocess.Popen([BINARY, *args], stdin=self.slave, stdout=self.slave,
                                      stderr=self.slave if error_on_terminal else subprocess.PIPE, env=environment,
                                      preexec_fn=in_child)

    def close(self):
        if self.status is None:
            self.child.kill()
            self.wait(PATIENCE)
        if self.child.stderr is not None:
            self.child.stderr.close()
        os.close(self.master)
        os.close(self.slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def read(self, seconds):
        """Reads what the terminal gets for `seconds`, or until the program has ended and all is read."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not select.select([self.master], [], [], 0.02)[0]:
                if self.ended():
                    return
                continue
            try:
                self.output += os.read(self.master, 1 << 20)
            except OSError:
                return

    def read_until(self, text, seconds=PATIENCE):
        """Reads until `text` has come; whether it did."""
        deadline = time.monotonic() + seconds
        while text not in self.output and time.monotonic() < deadline and not self.ended():
            self.read(0.05)
        return text in self.output

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.child.pid, os.WNOHANG | os.WUNTRACED)
            if pid == 0:
                return False
            if os.WIFSTOPPED(status):
                self.stopped = True
                return False
            self.status = os.waitstatus_to_exitcode(status)
            self.child.returncode = self.status
        return True

    def wait(self, seconds):
        """Waits for the end without reading the terminal; the seconds it took, or None."""
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            if self.ended():
                return time.monotonic() - start
            time.sleep(0.002)
        return None

    def wait_stopped(self, seconds):
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            pid, status = os.waitpid(self.child.pid, os.WNOHANG | os.WUNTRACED)
            if pid != 0 and os.WIFSTOPPED(status):
                return time.monotonic() - start
            time.sleep(0.002)
        return None

    def error_lines(self):
        return self.child.stderr.read().decode(errors="replace").splitlines()

    def alternate_on(self):
        return self.output.rfind(ENTER_ALTERNATE) > self.output.rfind(LEAVE_ALTERNATE)

    def modes_kept(self):
        return termios.tcgetattr(self.slave) == self.modes_before



def stall_by_not_reading(run):
    """Stops reading, and resizes until the program's output fills what the terminal holds unread."""
    last, steady = -1, 0
    for i in range(200):
        set_size(run.master, 60 + i % 2 * 5, 200 - i % 2 * 20)  # each resize repaints everything
        time.sleep(0.02)
        held = unread(run.master)
        steady = steady + 1 if held == last else 0
        last = held
        if steady >= 10:
            return
    raise AssertionError("the terminal never filled")


def stall_by_flow_control(run):
    """Ctrl+S with IXON set from outside, as `stty -F` does; then a resize makes output that cannot go."""
    modes = termios.tcgetattr(run.slave)
    modes[0] |= termios.IXON
    termios.tcsetattr(run.slave, termios.TCSANOW, modes)
    os.write(run.master, b"\x13")
    time.sleep(0.05)
    set_size(run.master, 30, 100)
    time.sleep(0.2)


STALLS = {"reader stopped": stall_by_not_reading, "Ctrl+S": stall_by_flow_control}
# How each way out is asked for, and the status that follows.
ENDINGS = [
    ("F1", lambda run: os.write(run.master, F1), 0),
    ("SIGTERM", lambda run: run.child.send_signal(signal.SIGTERM), -signal.SIGTERM),
    ("SIGHUP", lambda run: run.child.send_signal(signal.SIGHUP), -signal.SIGHUP),
    ("SIGSEGV", lambda run: run.child.send_signal(signal.SIGSEGV), -signal.SIGSEGV),
]


def report(what, seconds):
    sys.stderr.write(f"  {what}: {'never' if seconds is None else f'{seconds * 1000:.0f} ms'}\n")


class OutputThatCannotDrain(unittest.TestCase):
    def test_every_way_out_acts_while_the_terminal_takes_no_output(self):
        for stall_name, stall in STALLS.items():
            for name, ask, expected in ENDINGS:
                with self.subTest(stall=stall_name, ending=name), Run(rows=60, columns=200) as run:
                    self.assertTrue(run.read_until(b"TALMORVEN"), "the screen never came")
                    stall(run)
                    self.assertIsNone(run.child.poll())
                    ask(run)
                    took = run.wait(PATIENCE)
                    report(f"{stall_name}, {name}", took)
                    self.assertIsNotNone(took, "it did not end while the terminal took no output")
                    self.assertEqual(run.status, expected)
                    self.assertTrue(run.modes_kept(), "the modes were not given back")
                    run.read(1.0)  # the terminal reads again
                    self.assertFalse(run.alternate_on(), "left in the alternate screen")

    def test_every_crash_signal_while_the_output_is_stalled_gives_the_screen_back_last(self):
        # What xterm-256color's give-back sends: sgr0, cnorm, rmkx, rmcup.
        give_back = b"\x1b(B\x1b[0m\x1b[?12l\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t"
        for signo in (signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGILL, signal.SIGFPE):
            with self.subTest(signal=signo.name), Run(rows=60, columns=200) as run:
                self.assertTrue(run.read_until(b"TALMORVEN"), "the screen never came")
                stall_by_not_reading(run)
                run.child.send_signal(signo)
                self.assertIsNotNone(run.wait(PATIENCE), "it did not end while the terminal took no output")
                self.assertEqual(run.status, -signo)
                self.assertTrue(run.modes_kept(), "the modes were not given back")
                run.read(1.0)  # the terminal reads again
                self.assertTrue(run.output.endswith(give_back), f"not the last bytes: {run.output[-80:]!r}")

    def test_a_stop_acts_while_the_terminal_takes_no_output_and_the_run_goes_on_after(self):
        for stall_name, stall in STALLS.items():
            with self.subTest(stall=stall_name), Run(rows=60, columns=200) as run:
                self.assertTrue(run.read_until(b"TALMORVEN"))
                stall(run)
                run.child.send_signal(signal.SIGTSTP)
                took = run.wait_stopped(PATIENCE)
                report(f"{stall_name}, SIGTSTP", took)
                self.assertIsNotNone(took, "it did not stop while the terminal took no output")
                self.assertTrue(run.modes_kept(), "the modes were not given back")
                run.read(0.5)
                self.assertFalse(run.alternate_on(), "left in the alternate screen")
                run.child.send_signal(signal.SIGCONT)
                self.assertTrue(run.read_until(ENTER_ALTERNATE, PATIENCE), "the screen did not come back")
                os.write(run.master, F1)
                run.read(PATIENCE)
                self.assertEqual(run.status, 0)
                self.assertTrue(run.modes_kept())
                self.assertFalse(run.alternate_on())

    def test_what_comes_after_a_stall_does_not_grow_with_the_stall(self):
        # Nothing is drawn while bytes of the last frame wait: a longer stall
        # must not leave a longer backlog for the terminal once it reads again.
        with Run(rows=60, columns=200) as run:
            self.assertTrue(run.read_until(b"TALMORVEN"))
            after = {}
            for seconds in (2, 8):
                stall_by_not_reading(run)
                time.sleep(seconds)
                run.output.clear()
                run.read(1.0)
                after[seconds] = len(run.output)
            sys.stderr.write(f"  bytes in the second after a stall: {after[2]:,} after 2 s, {after[8]:,} after 8 s\n")
            self.assertIsNone(run.child.poll())
            self.assertLess(after[8], 1.5 * after[2], "the bytes after a stall grow with it")
            os.write(run.master, F1)
            run.read(PATIENCE)
            self.assertEqual(run.status, 0)

    def test_once_the_terminal_reads_again_the_screen_is_shown_and_the_run_goes_on(self):
        with Run(rows=60, columns=200) as run:
            self.assertTrue(run.read_until(b"TALMORVEN"))
            stall_by_not_reading(run)
            run.output.clear()
            run.read(1.0)
            self.assertIsNone(run.child.poll())
            self.assertIn(b"TALMORVEN", run.output, "no repaint once the terminal read again")
            os.write(run.master, F1)
            run.read(PATIENCE)
            self.assertEqual(run.status, 0)
            self.assertTrue(run.modes_kept())
            self.assertFalse(run.alternate_on())

    @unittest.skipUnless(HAVE_PROC, "reads the console thread's time from /proc")
    def test_a_terminal_left_non_blocking_that_stalls_costs_no_busy_core(self):
        with Run(rows=60, columns=200, nonblocking=True) as run:
            self.assertTrue(run.read_until(b"TALMORVEN"))
            stall_by_not_reading(run)
            # The program thread runs flat out by design; measure the console thread alone.
            def name(task):
                with open(f"/proc/{run.child.pid}/task/{task}/comm") as f:
                    return f.read().strip()

            console = next(task for task in os.listdir(f"/proc/{run.child.pid}/task") if name(task) == "console")

            def console_cpu():
                with open(f"/proc/{run.child.pid}/task/{console}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

            start = console_cpu()
            time.sleep(1.0)
            used = console_cpu() - start
            sys.stderr.write(f"  console thread, stalled and non-blocking: {used * 100:.0f} % of a core\n")
            self.assertLess(used, 0.5, "the console thread spins")
            os.write(run.master, F1)
            self.assertIsNotNone(run.wait(PATIENCE))
            self.assertEqual(run.status, 0)
            self.assertTrue(run.modes_kept())


def not_loaded(lines):
    """Whether the program could not even be loaded: nothing of it ran, and that is out of its hands."""
    loader = ("error while loading shared libraries", "cannot allocate TLS data structures for initial thread")
    return len(lines) == 1 and any(message in lines[0] for message in loader)


def ran_or_refused(test, run, refusal_prefix="talmorven: "):
    """The run either ended by F1 or was refused with one line; the terminal is as it was either way."""
    lines = run.error_lines()
    if run.status == 127 and not_loaded(lines):
        test.skipTest("too little to load the program")
    test.assertIn(run.status, (0, 1), lines)
    if run.status == 1:
        test.assertEqual(len(lines), 1, lines)
        test.assertTrue(lines[0].startswith(refusal_prefix), lines)
    test.assertTrue(run.modes_kept(), "the modes were not given back")
    test.assertFalse(run.alternate_on(), "left in the alternate screen")
    return lines


def run_to_f1(args=(), limits=(), rows=24, columns=80):
    """Runs until the screen shows (or the program ends), then sends F1 and reads to the end."""
    run = Run(args, limits, rows, columns)
    run.read_until(b"TALMORVEN", 3.0)
    if not run.ended():
        os.write(run.master, F1)
    run.read(PATIENCE)
    return run


def starts_under(limit):
    """Whether the program draws its screen and ends by F1 under a memory limit."""
    with run_to_f1(limits=[(resource.RLIMIT_AS, limit)]) as run:
        return run.status == 0 and b"TALMORVEN" in run.output


@unittest.skipIf(SANITIZER, "a sanitizer build cannot start under a memory limit")
class MemoryThatRunsOut(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The least memory it starts in, found now: it moves with the code and the build.
        low, high = 1 * MIB, 512 * MIB
        if not starts_under(high):
            raise AssertionError("it does not start even under a generous limit")
        while high - low > 64 * KIB:
            middle = (low + high) // 2 // 4096 * 4096
            if starts_under(middle):
                high = middle
            else:
                low = middle
        cls.floor = high
        sys.stderr.write(f"  starts in {cls.floor / MIB:.2f} MiB of address space\n")

    def test_below_the_least_it_starts_in_it_says_so_and_gives_the_terminal_back(self):
        # Each limit fails at a different step of the set-up.
        for limit in range(self.floor - 6 * MIB, self.floor, 128 * KIB):
            with self.subTest(limit_kib=limit // KIB), run_to_f1(limits=[(resource.RLIMIT_AS, limit)]) as run:
                ran_or_refused(self, run)

    def test_a_resize_that_memory_cannot_take_keeps_the_run_going(self):
        # Up to where a resize to the largest size laid out takes: about 70 MiB more.
        for extra in range(0, 100 * MIB, 4 * MIB):
            limit = self.floor + extra
            with self.subTest(limit_kib=limit // KIB), Run(limits=[(resource.RLIMIT_AS, limit)]) as run:
                self.assertTrue(run.read_until(b"TALMORVEN"))
                set_size(run.master, 512, 1024)
                run.read(0.5)
                if run.ended():
                    self.fail(f"ended by itself: {run.status}, {run.error_lines()}")
                set_size(run.master, 30, 90)
                run.output.clear()
                run.read(0.5)
                if run.ended():
                    self.fail(f"ended after the next resize: {run.status}, {run.error_lines()}")
                self.assertIn(b"TALMORVEN", run.output, "nothing drawn after the next resize")
                os.write(run.master, F1)
                run.read(PATIENCE)
                self.assertEqual(run.status, 0)
                self.assertTrue(run.modes_kept())
                self.assertFalse(run.alternate_on())


class DescriptorsAndStackThatRunOut(unittest.TestCase):
    def test_a_terminfo_read_that_blocks_still_ends_by_each_ending_signal(self):
        # The entry is a named pipe that nobody writes: its read never ends.
        # The full screen's and the progress line's of --drawings, with standard error on the terminal.
        runs = {"screen": {}, "progress line": {"args": ("--drawings", "1000000000"), "error_on_terminal": True}}
        for (display, how), signo in itertools.product(runs.items(), (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)):
            with self.subTest(display=display, signal=signo.name), tempfile.TemporaryDirectory() as tree:
                os.mkdir(os.path.join(tree, "x"))
                os.mkfifo(os.path.join(tree, "x", "xterm-256color"))
                with Run(env={"TERMINFO": tree}, **how) as run:
                    self.assertIsNone(run.wait(0.5), "it did not block")
                    run.child.send_signal(signo)
                    took = run.wait(PATIENCE)
                    report(f"blocked terminfo read, {display}, {signo.name}", took)
                    self.assertIsNotNone(took, "the signal did not end it")
                    self.assertEqual(run.status, -signo)
                    self.assertTrue(run.modes_kept(), "the modes were changed")

    def test_a_small_file_size_limit_never_touches_a_run_that_writes_only_to_the_terminal(self):
        # Its output once passed through a file: under 8 KiB it died by SIGXFSZ within seconds.
        with Run(limits=[(resource.RLIMIT_FSIZE, 8192)]) as run:
            self.assertTrue(run.read_until(b"TALMORVEN"), "the screen never came")
            run.read(3.0)
            self.assertFalse(run.ended(), f"ended by itself: {run.status}")
            run.output.clear()
            run.read(0.5)
            self.assertTrue(run.output, "nothing drawn any more")
            os.write(run.master, F1)
            self.assertIsNotNone(run.wait(PATIENCE))
            self.assertEqual(run.status, 0)

    # The sanitizers' runtime needs descriptors of its own (UBSan tests memory
    # through a pipe) and reports falsely without them.
    @unittest.skipIf(SANITIZER, "the sanitizer runtime cannot work without descriptors")
    def test_too_few_descriptors_give_one_line_and_leave_the_terminal_alone(self):
        # Three are the standard streams; with none more the program cannot even be loaded.
        refused = 0
        for files in range(4, 12):
            with self.subTest(files=files), run_to_f1(limits=[(resource.RLIMIT_NOFILE, files)]) as run:
                lines = ran_or_refused(self, run)
                if run.status == 1:
                    self.assertNotIn(ENTER_ALTERNATE, run.output, "drawn before it was refused")
                # A terminfo file that cannot be opened is the type check's to report.
                if run.status == 1 and "terminal type" not in lines[0]:
                    refused += 1
                    self.assertEqual(lines, ["talmorven: cannot start the terminal: too many open files"])
        self.assertGreater(refused, 0, "no limit was low enough to refuse")

    @unittest.skipIf(SANITIZER, "the sanitizer's runtime takes stack of its own")
    def test_a_stack_limit_of_what_the_program_needs_is_enough(self):
        with run_to_f1(limits=[(resource.RLIMIT_STACK, 32 * KIB)]) as run:
            lines = ran_or_refused(self, run)
        self.assertEqual(run.status, 1, "32 KiB is below what the program says it needs")
        needed = int(re.search(r"the program needs (\d+) KiB$", lines[0]).group(1))
        with run_to_f1(limits=[(resource.RLIMIT_STACK, needed * KIB)]) as run:
            lines = ran_or_refused(self, run)
            self.assertEqual((run.status, lines), (0, []), f"refused at the {needed} KiB it asks for")

    def test_a_small_stack_limit_is_refused_with_one_line_or_enough(self):
        # Below 24 KiB the program may not even reach main; --json takes the most stack.
        for args in ((), ("--drawings", "100000"), ("--drawings", "100000", "--json")):
            for stack_kib in (24, 28, 32, 48, 100, 116, 128, 256):
                if SANITIZER and stack_kib < 64:
                    continue  # the sanitizer's runtime overflows there on its own, in fprintf
                limits = [(resource.RLIMIT_STACK, stack_kib * KIB)]
                with self.subTest(args=args, stack_kib=stack_kib), run_to_f1(args, limits) as run:
                    lines = ran_or_refused(self, run)
                    if run.status == 1:
                        self.assertRegex(lines[0], r"^talmorven: the stack limit \(ulimit -s\) is \d+ KiB; "
                                                   r"the program needs \d+ KiB$")
                    if stack_kib >= 100:
                        self.assertEqual(run.status, 0, "refused a limit that leaves enough")


    @unittest.skipIf(SANITIZER, "the sanitizer's runtime takes stack of its own")
    def test_the_progress_lines_terminfo_read_is_within_the_stack_check(self):
        # With standard error on a terminal, --drawings reads the type's entry on the program's own stack.
        for stack_kib in (64, 100, 124, 224, 256):
            with self.subTest(stack_kib=stack_kib), \
                    Run(("--drawings", "1000"), limits=[(resource.RLIMIT_STACK, stack_kib * KIB)],
                        error_on_terminal=True) as run:
                run.read(PATIENCE)
                self.assertTrue(run.ended(), "it did not end")
                self.assertIn(run.status, (0, 1), f"ended by a signal: {bytes(run.output[-200:])!r}")
                if stack_kib >= 224:
                    self.assertEqual(run.status, 0, "refused the limit it asks for")
                if run.status == 1:
                    self.assertRegex(run.output.decode(errors="replace"),
                                     r"^talmorven: the stack limit \(ulimit -s\) is \d+ KiB; the program needs \d+ KiB\r\n$")


@unittest.skipUnless(os.geteuid() == 0, "only root can give the terminal to one user and run the program as another")
class ATerminalOfAnotherUser(unittest.TestCase):
    OWNER, RUNNER = 61000, 61001  # two users of no account, neither in the terminal's group

    def test_the_screen_runs_on_a_terminal_it_has_only_through_its_descriptors(self):
        # As after su or sudo -u: the terminal is the first user's (group tty,
        # mode 0620), and the program, run as the second, cannot open it again.
        try:
            tty_group = grp.getgrnam("tty").gr_gid
        except KeyError:
            self.skipTest("no tty group")
        with Run(user=self.RUNNER, terminal_owner=(self.OWNER, tty_group)) as run:
            probe = subprocess.run(["sh", "-c", 'exec 3<>"$0" && echo opened', os.ttyname(run.slave)],
                                   user=self.RUNNER, group=self.RUNNER, extra_groups=[], capture_output=True)
            self.assertNotIn(b"opened", probe.stdout, "the second user can open the terminal: nothing is shown")
            if not run.read_until(b"TALMORVEN"):
                run.child.kill()
                self.fail(f"the screen never came: {run.error_lines()}")
            os.write(run.master, F1)
            run.read(PATIENCE)
            self.assertEqual(run.status, 0, run.error_lines())
            self.assertTrue(run.modes_kept(), "the modes were not given back")
            self.assertFalse(run.alternate_on(), "left in the alternate screen")


if __name__ == "__main__":
    unittest.main()
