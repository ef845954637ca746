"""The command line of the real binary, with and without a terminal: help,
version, usage errors, shortened options, the screen after a given drawing
against the golden screens, its values as JSON against that screen, the
progress display, the install, NO_COLOR in a terminal, and --rate."""

import gzip
import json
import os
import pty
import re
import select
import subprocess
import tempfile
import time
import unittest

from harness import BINARY, HERE, PATIENCE, Pane, end_with_f1, terminal_problems, wait_for
from screens import count_shown, settled_mismatches

SOURCE = os.path.dirname(os.path.dirname(HERE))
GOLDEN = os.path.join(SOURCE, "tests", "app", "golden")
HINT = "Try 'talmorven --help'.\n"
ALTERNATE_SCREEN = b"\x1b[?1049h"
# Drawings 1 and 2; 16, the first with three hits; 2,693, the first with
# four; 12,493, the first with five.
SHORT_DRAWINGS = [1, 2, 16, 2693, 12493]
# Past the first overflow of the 3-hit tally (5,650,708 shows "%100,000"),
# and past the count's limit. A few seconds each.
LONG_DRAWINGS = [5650708, 16800000]
SKIP_LONG = bool(os.environ.get("TALMORVEN_SKIP_LONG"))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(talmorven VERSION ([0-9.]+)", f.read()).group(1)


def version_text():
    return (f"talmorven {project_version()}\n"
            "Copyright (C) 2026 the talmorven developers\n"
            "Licence MIT <https://spdx.org/licenses/MIT.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n")


def run(*args, timeout=PATIENCE):
    """Runs talmorven with no terminal at all; returns status, stdout and stderr as text."""
    child = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    return child.returncode, child.stdout.decode(), child.stderr.decode()


def run_on_terminal(*args, stdout_tty=True, timeout=PATIENCE):
    """Runs talmorven with standard error a terminal, and standard input and
    output too unless `stdout_tty` is false; returns status, what the terminal
    got, and stdout when it is a pipe."""
    master, slave = pty.openpty()
    stdin = slave if stdout_tty else subprocess.DEVNULL
    stdout = slave if stdout_tty else subprocess.PIPE
    child = subprocess.Popen([BINARY, *args], stdin=stdin, stdout=stdout, stderr=slave)
    os.close(slave)
    seen = b""
    deadline = time.monotonic() + timeout
    try:
        # Reads what the terminal gets until the child is gone, so that it never blocks writing.
        while time.monotonic() < deadline:
            if select.select([master], [], [], 0.05)[0]:
                try:
                    seen += os.read(master, 65536)
                except OSError:  # the last holder of the terminal's other side has gone
                    break
            elif child.poll() is not None:
                break
        out = child.stdout.read().decode() if child.stdout else ""
        return child.wait(timeout=1), seen, out
    finally:
        if child.poll() is None:
            child.kill()
        os.close(master)


def golden(drawing):
    with open(os.path.join(GOLDEN, f"drawing-{drawing}.txt")) as f:
        return f.read()


class HelpAndVersion(unittest.TestCase):
    def test_help_without_a_terminal(self):
        for option in ("-h", "--help"):
            with self.subTest(option):
                status, out, err = run(option)
                self.assertEqual(status, 0)
                self.assertEqual(err, "")
                self.assertTrue(out.startswith("Usage: talmorven [OPTION]...\n"), out)
                for text in ("-h, --help", "-V, --version", "-n, --drawings N", "      --json ", "-r, --rate N",
                             "never pausing unless --rate", "F1", "Escape then 1", "Alt+1", "GNOME Terminal", "macOS",
                             "NO_COLOR"):
                    self.assertIn(text, out)
                self.assertTrue(out.endswith("\n\nThe manual has the details: man talmorven\n"), out[-200:])
                for status_code in (0, 1, 2, 5, 129, 143, 131):
                    self.assertRegex(out, rf"\n  {status_code} +\S")

    def test_version_without_a_terminal_comes_from_the_project_with_its_licence(self):
        for option in ("-V", "--version"):
            with self.subTest(option):
                self.assertEqual(run(option), (0, version_text(), ""))

    def test_output_that_cannot_be_written_is_a_failure(self):
        for args in (["--help"], ["--version"], ["--drawings", "1"]):
            with self.subTest(args):
                with open("/dev/full", "w") as full:
                    child = subprocess.run([BINARY, *args], stdin=subprocess.DEVNULL, stdout=full,
                                           stderr=subprocess.PIPE, timeout=PATIENCE)
                self.assertEqual(child.returncode, 1)
                self.assertEqual(child.stderr.decode(), "talmorven: cannot write the output: No space left on device\n")

    def test_help_and_version_on_a_terminal_print_and_start_nothing(self):
        for option, start in (("--help", b"Usage: talmorven"), ("--version", b"talmorven ")):
            with self.subTest(option):
                status, seen, _ = run_on_terminal(option)
                self.assertEqual(status, 0)
                self.assertTrue(seen.startswith(start), seen[:80])
                self.assertNotIn(ALTERNATE_SCREEN, seen)


class UsageErrors(unittest.TestCase):
    # (arguments, the line that names the problem)
    CASES = [
        (["--bogus"], "unknown option '--bogus'"),
        (["-x"], "unknown option '-x'"),
        (["stray"], "unexpected argument 'stray'"),
        (["--drawings"], "option '--drawings' needs a value"),
        (["-n"], "option '-n' needs a value"),
        (["--version=2"], "option '--version' takes no value"),
        (["-n", "0"], "invalid number of drawings '0' (a whole number from 1 to 9223372036854775807)"),
        (["-n", "-3"], "invalid number of drawings '-3' (a whole number from 1 to 9223372036854775807)"),
        (["--drawings=abc"], "invalid number of drawings 'abc' (a whole number from 1 to 9223372036854775807)"),
        (["-n", "9223372036854775808"],
         "invalid number of drawings '9223372036854775808' (a whole number from 1 to 9223372036854775807)"),
        (["-n", "12.5"], "invalid number of drawings '12.5' (a whole number from 1 to 9223372036854775807)"),
        (["--drawingsx", "5"], "unknown option '--drawingsx'"),
        (["--json"], "option '--json' needs --drawings"),
        (["--js", "--rate", "5"], "option '--json' needs --drawings"),
        (["--rate", "3", "-n", "5"], "option '--rate' does not go with --drawings"),
        (["--rate"], "option '--rate' needs a value"),
        (["--ra=0"], "invalid rate '0' (a whole number from 1 to 1000000000)"),
        (["-r", "1000000001"], "invalid rate '1000000001' (a whole number from 1 to 1000000000)"),
        (["-s", "-0"], "invalid seed '-0' (a whole number from -32768 to 32767)"),
        (["--seed", "32768", "-n", "5"], "invalid seed '32768' (a whole number from -32768 to 32767)"),
        (["-p", "1,2,3,4,5", "-n", "5"], "invalid numbers '1,2,3,4,5': 5 numbers, where six are needed "
                                         "(six different whole numbers from 1 to 49, separated by commas)"),
        (["--numbers=1,2,3,4,5,50"], "invalid numbers '1,2,3,4,5,50': '50' is not a whole number from 1 to 49 "
                                     "(six different whole numbers from 1 to 49, separated by commas)"),
    ]

    def test_each_is_one_line_naming_the_problem_then_the_hint_and_status_2(self):
        for args, problem in self.CASES:
            with self.subTest(" ".join(args)):
                self.assertEqual(run(*args), (2, "", f"talmorven: {problem}\n{HINT}"))

    def test_on_a_terminal_nothing_starts(self):
        status, seen, _ = run_on_terminal("--bogus")
        self.assertEqual(status, 2)
        self.assertEqual(seen.replace(b"\r\n", b"\n").decode(), f"talmorven: unknown option '--bogus'\n{HINT}")


class ScreenCheck(unittest.TestCase):
    def check_screen(self, drawing, timeout=PATIENCE):
        status, out, err = run("--drawings", str(drawing), timeout=timeout)
        self.assertEqual(status, 0)
        self.assertEqual(err, "", "nothing on stderr when it is not a terminal")
        expected = golden(drawing).split("\n")
        shown = out.split("\n")
        self.assertEqual(len(shown), 26, "25 lines, each ended")
        for row, (line, wanted) in enumerate(zip(shown, expected), 1):
            self.assertEqual(line, wanted, f"drawing {drawing}, row {row}")


class Drawings(ScreenCheck):
    def test_the_early_and_first_winning_drawings_match_the_golden_screens(self):
        for drawing in SHORT_DRAWINGS:
            with self.subTest(drawing=drawing):
                self.check_screen(drawing)

    def test_progress_on_a_terminal_is_one_line_cleared_at_the_end(self):
        # Progress shows only while the first cycle of the drawings is being
        # found, which may be over before the first update is due.
        status, seen, out = run_on_terminal("-n", "5000000", stdout_tty=False, timeout=60)
        self.assertEqual(status, 0)
        self.assertIn("\n 5,000,000 ", "\n" + out, "the screen once the drawings are done")
        text = seen.decode()
        self.assertNotIn("\n", text, "one line, rewritten in place")
        updates = [part for part in text.split("\r") if part.strip()]
        for update in updates:
            self.assertRegex(update.rstrip(), r"^[\d,]+ ")
        if updates:
            self.assertRegex(text, r"\r +\r$", "cleared at the end")


class Prefixes(unittest.TestCase):
    def test_a_long_option_shortened_to_a_prefix_works_as_the_whole_name(self):
        self.assertEqual(run("--draw", "16"), (0, golden(16), ""))
        self.assertEqual(run("--d=16"), (0, golden(16), ""))
        self.assertEqual(run("--vers"), (0, version_text(), ""))
        self.assertEqual(run("--he")[:2], run("--help")[:2])
        status, out, _ = run("--draw", "16", "--js")
        self.assertEqual((status, json.loads(out)["drawing"]), (0, 16))


def numbers(text):
    """The whole numbers a line of the screen shows, without digit groups or overflow marks."""
    return [int(word.replace(",", "").lstrip("%")) for word in text.split()]


def screen_values(screen):
    """What the screen of a drawing shows, by the names the JSON gives it."""
    lines = screen.split("\n")
    count, *drawn = numbers(lines[10])
    winning = numbers(lines[20])
    return {
        "count": count,
        "player": numbers(lines[5]),
        "drawn": drawn,
        "tallies": dict(zip(("three_hits", "four_hits", "five_hits", "six_hits"), numbers(lines[16]))),
        "last_winning": {"hits": winning[0], "numbers": winning[1:]} if winning else None,
    }


class JsonCheck(unittest.TestCase):
    def check_json(self, drawing, timeout=PATIENCE):
        status, out, err = run("--drawings", str(drawing), "--json", timeout=timeout)
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.endswith("}\n") and out.count("\n") == 1, f"one line: {out!r}")
        values = json.loads(out)
        self.assertEqual(values.pop("drawing"), drawing)
        self.assertIsNone(values.pop("ends_at"), "seed 0 never ends by itself")
        self.assertEqual(values, screen_values(run("--drawings", str(drawing), timeout=timeout)[1]))
        # Whole numbers written as such: 1e+06 or 3.0 would compare equal above but read as floats.
        written = [values["count"], *values["player"], *values["drawn"], *values["tallies"].values()]
        self.assertTrue(all(type(number) is int for number in written), out)


class Json(JsonCheck):
    def test_the_values_are_those_of_the_screen_of_the_same_drawing(self):
        # Drawing 15 comes just before the first win: the last winning drawing is null.
        for drawing in [15] + SHORT_DRAWINGS:
            with self.subTest(drawing=drawing):
                self.check_json(drawing)


@unittest.skipIf(SKIP_LONG, "the long runs have a test of their own")
def ending_seed():
    """The first seed from 1 up whose run ends by itself, and where: asked of --json, nothing built in."""
    for seed in range(1, 200):
        status, out, _ = run("--seed", str(seed), "--drawings", "9223372036854775807", "--json")
        if status == 0 and json.loads(out)["ends_at"] is not None:
            return seed, json.loads(out)["ends_at"]
    raise AssertionError("no seed from 1 to 199 ends by itself")


class Games(unittest.TestCase):
    def test_past_the_end_the_screen_is_the_final_waits_and_stderr_says_where_it_ended(self):
        seed, end = ending_seed()
        ended = f"talmorven: the run ended at drawing {end} with six hits\n"
        for drawing in (end - 1, end, end + 1, 9223372036854775807):
            with self.subTest(drawing=drawing):
                status, out, err = run("-s", str(seed), "-n", str(drawing))
                self.assertEqual((status, err), (0, ended if drawing >= end else ""))
                self.assertEqual("THE END" in out, drawing >= end, out)
                status, out, err = run("-s", str(seed), "-n", str(drawing), "--json")
                values = json.loads(out)
                self.assertEqual((status, err), (0, ended if drawing >= end else ""))
                self.assertEqual((values["drawing"], values["ends_at"]), (min(drawing, end), end))

    def test_numbers_of_a_drawing_end_the_run_there_and_leave_the_drawings_alone(self):
        drawn = json.loads(run("-n", "3", "--json")[1])["drawn"]
        listed = ",".join(map(str, drawn))
        status, out, err = run("--numbers", listed, "-n", "2", "--json")
        values = json.loads(out)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(values["player"], sorted(drawn))
        self.assertEqual(values["drawn"], json.loads(run("-n", "2", "--json")[1])["drawn"])
        self.assertEqual(values["ends_at"], 3)


class LongDrawings(ScreenCheck, JsonCheck):
    def test_past_the_tally_overflow_and_the_count_limit_match_the_golden_screens(self):
        for drawing in LONG_DRAWINGS:
            with self.subTest(drawing=drawing):
                self.check_screen(drawing, timeout=300)

    def test_past_the_tally_overflow_and_the_count_limit_the_json_holds_the_screens_values(self):
        for drawing in LONG_DRAWINGS:
            with self.subTest(drawing=drawing):
                self.check_json(drawing, timeout=300)


class Install(unittest.TestCase):
    def test_install_puts_the_binary_the_manual_and_the_licence_in_place(self):
        build = os.environ.get("TALMORVEN_BUILD_DIR")
        cmake = os.environ.get("CMAKE_COMMAND", "cmake")
        if not build:
            self.skipTest("TALMORVEN_BUILD_DIR is not set")
        with tempfile.TemporaryDirectory(prefix="talmorven-install-") as prefix:
            subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, capture_output=True)
            binary = os.path.join(prefix, "bin", "talmorven")
            manual = os.path.join(prefix, "share", "man", "man6", "talmorven.6.gz")
            self.assertTrue(os.access(binary, os.X_OK))
            self.assertEqual(subprocess.run([binary, "-V"], capture_output=True, text=True).stdout, version_text())
            with gzip.open(manual, "rt") as f:
                page = f.read()
            self.assertRegex(page[:80], rf'^\.TH TALMORVEN 6 "\d{{4}}-\d\d-\d\d" "talmorven {re.escape(project_version())}"')
            for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "EXIT STATUS", "ENVIRONMENT",
                            "FILES", "BUGS", "EXAMPLES", "AUTHORS", "COPYRIGHT", "SEE ALSO"):
                self.assertIn(f"\n.SH {section}\n", page)
            # FILES names this install's folders, not those configured.
            files = page.split("\n.SH FILES\n")[1].split("\n.SH ")[0]
            for name in ("copyright", "changelog.gz"):
                self.assertIn(f"\n.I \\%{prefix}/share/doc/talmorven/{name}\n", files)
            with open(os.path.join(prefix, "share", "doc", "talmorven", "copyright")) as f:
                self.assertIn("Copyright (c) 2026 the talmorven developers", f.read())


class Manual(unittest.TestCase):
    def test_the_manual_lists_what_the_help_lists(self):
        build = os.environ.get("TALMORVEN_BUILD_DIR")
        if not build:
            self.skipTest("TALMORVEN_BUILD_DIR is not set")
        with open(os.path.join(build, "talmorven.6")) as f:
            page = f.read()
        help_text = run("--help")[1]
        statuses = re.findall(r"^  (\d+) ", help_text.split("Exit status:\n")[1], flags=re.M)
        self.assertEqual(len(statuses), 7, help_text)
        for status in statuses:
            self.assertIn(f"\n.B {status}\n", page.split(".SH EXIT STATUS")[1].split(".SH ")[0], status)
        for option in re.findall(r"--([a-z]+)", help_text.split("Options:\n")[1].split("\n\n")[0]):
            self.assertIn(f"\\-\\-{option}", page.split(".SH OPTIONS")[1].split(".SH ")[0], option)
        environment = page.split(".SH ENVIRONMENT")[1].split(".SH ")[0]
        for variable in help_variables(help_text):
            self.assertRegex(environment, rf"\n\.BR? (.*\b)?{variable}\b", variable)

    def test_the_help_lists_every_variable_the_program_reads(self):
        read = set()
        for folder, _, names in os.walk(os.path.join(SOURCE, "src")):
            for name in names:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    read.update(re.findall(r'getenv\("([A-Z_]+)"\)', f.read()))
        # Read through a helper, and by setlocale(LC_CTYPE, "").
        read |= {"NO_COLOR", "STY", "LC_ALL", "LC_CTYPE", "LANG"}
        self.assertGreater(len(read), 8, read)
        self.assertEqual(read - set(help_variables(run("--help")[1])), set())


def help_variables(help_text):
    """The variables --help's Environment section names."""
    section = help_text.split("Environment:\n")[1].split("\n\n")[0]
    # Each entry's names stand before its description, two blanks or more apart; continuations are indented.
    names = [re.split(r" {2,}", line)[1] for line in section.split("\n") if not line.startswith("   ")]
    return re.findall(r"[A-Z][A-Z_]+", " ".join(names))


class NoColour(unittest.TestCase):
    def test_set_and_not_empty_shows_the_screen_as_on_a_terminal_without_colours(self):
        # (NO_COLOR, how the screen must look)
        for value, look in (("1", "vt100"), ("", "tmux-256color")):
            with self.subTest(no_color=value), Pane(no_color=value) as pane:
                pane.start()
                problems = settled_mismatches(pane, 25, 80, look)
                self.assertEqual(problems[:10], [], f"{len(problems)} differences")
                end_with_f1(self, pane)


class Rate(unittest.TestCase):
    def test_at_one_a_second_the_count_climbs_slowly_and_the_exit_keys_end_the_run_at_once(self):
        for name, press in (("F1", lambda pane: pane.send("F1")), ("Escape then 1", lambda pane: pane.send_bytes("1b 31"))):
            with self.subTest(name), Pane(args=["--rate", "1"]) as pane:
                pane.start()
                time.sleep(2)
                count = count_shown(pane.cells(), 25, 80)
                self.assertIsNotNone(count, pane.text())
                self.assertLessEqual(count, 3, "at most one drawing a second")
                self.assertTrue(wait_for(lambda: (count_shown(pane.cells(), 25, 80) or 0) > count), "still climbs")
                # Just after a drawing: the next is most of a second away.
                pressed = time.monotonic()
                press(pane)
                result = pane.result()
                self.assertIsNotNone(result, f"{name} did not end the run")
                self.assertEqual(result["status"], 0)
                self.assertLess(result["ended_at"] - pressed, 0.8, "ended without waiting for the next drawing")
                self.assertEqual(terminal_problems(pane, result), [])


if __name__ == "__main__":
    unittest.main()
