"""The simulator's screen in a real terminal: characters, colours, the count
climbing, and terminals of every size."""

import os
import sys
import shutil
import tempfile
import time
import unittest

from harness import Pane, make_terminfo, process_alive, thread_times, wait_for
from screens import LOOKS, count_shown, place, settled_mismatches


class TerminfoFixture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.terminfo_dir = tempfile.mkdtemp(prefix="talmorven-terminfo-")
        make_terminfo(cls.terminfo_dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.terminfo_dir, ignore_errors=True)

    def pane(self, **kwargs):
        return Pane(terminfo=self.terminfo_dir, **kwargs)

    def end_with_f1(self, pane):
        pane.send("F1")
        result = pane.result()
        self.assertIsNotNone(result, "F1 did not end the run")
        self.assertEqual(result["status"], 0)


class StartScreen(TerminfoFixture):
    def test_characters_and_colours_on_each_kind_of_terminal(self):
        for term in LOOKS:
            with self.subTest(term=term), self.pane(term=term) as pane:
                pane.start()
                problems = settled_mismatches(pane, 25, 80, term)
                self.assertEqual(problems[:10], [], f"{len(problems)} differences")
                self.end_with_f1(pane)

    def test_colours_announced_by_the_environment(self):
        # (TERM, COLORTERM, STY, NO_COLOR, how the screen must look)
        screen = "4242.pts-1.host"
        for term, colorterm, sty, no_color, look in (
                ("tmux-256color", "truecolor", None, None, "semicolon-rgb"),  # exact, in the semicolon form
                ("tmux-256color", "24bit", None, None, "semicolon-rgb"),
                ("tmux-direct", "truecolor", None, None, "tmux-direct"),  # a -direct type keeps its own form
                ("tmux-256color", "truecolor", screen, None, "tmux-256color"),  # GNU screen drops 24-bit colour
                ("tmux-direct", None, None, "1", "vt100")):
            with self.subTest(term=term, colorterm=colorterm, sty=sty, no_color=no_color), \
                    self.pane(term=term, colorterm=colorterm, sty=sty, no_color=no_color) as pane:
                pane.start()
                problems = settled_mismatches(pane, 25, 80, look)
                self.assertEqual(problems[:10], [], f"{len(problems)} differences")
                self.end_with_f1(pane)

    def test_gnu_screens_types_where_only_written_blanks_show_a_colour(self):
        # Without bce a clear or an erase shows the terminal's own colours, so
        # the brown and the border are written. (The types with bce cannot be
        # read this way: tmux's capture-pane leaves out the cells past a row's
        # last written one, which a clear or an erase painted.)
        for term, look in (("screen-256color", "tmux-256color"), ("screen", "tmux")):
            with self.subTest(term=term), self.pane(term=term) as pane:
                pane.start()
                problems = settled_mismatches(pane, 25, 80, look)
                self.assertEqual(problems[:10], [], f"{len(problems)} differences")
                pane.resize(100, 30)
                problems = settled_mismatches(pane, 30, 100, look)
                self.assertEqual(problems[:5], [], f"100x30: {len(problems)} differences")
                self.end_with_f1(pane)

    def test_the_count_climbs(self):
        with self.pane() as pane:
            pid = pane.start()
            first, first_at = wait_for(lambda: count_shown(pane.cells(), 25, 80)), time.monotonic()
            cpu_before = thread_times(pid)
            time.sleep(1.5)
            second, second_at = count_shown(pane.cells(), 25, 80), time.monotonic()
            cpu_after = thread_times(pid)
            self.assertIsNotNone(first)
            self.assertIsNotNone(second)
            self.assertTrue(second > first or second == 16_777_216, f"{first} then {second}")
            report_speed(first, second, second_at - first_at, cpu_before, cpu_after)
            self.end_with_f1(pane)


def report_speed(first, second, seconds, cpu_before, cpu_after):
    """Prints the drawings per second seen and each thread's share of a core (measured, not asserted)."""
    lines = [f"drawings per second seen in the terminal: {(second - first) / seconds:,.0f}"]
    for name, used in sorted(cpu_after.items()):
        share = (used - cpu_before.get(name, 0.0)) / seconds
        lines.append(f"  thread {name}: {100 * share:.1f}% of a core")
    print("\n" + "\n".join(lines), file=sys.stderr)


class Geometry(TerminfoFixture):
    def test_every_size_shows_what_fits_from_the_top_left_or_centred(self):
        for width, height in [(80, 24), (20, 5), (40, 25), (100, 30), (60, 12)]:
            with self.subTest(size=f"{width}x{height}"), self.pane(width=width, height=height) as pane:
                pane.start()
                time.sleep(0.3)  # a few more frames: nothing may go wrong over time either
                self.assertTrue(process_alive(pane.pid))
                problems = settled_mismatches(pane, height, width, "tmux-256color")
                self.assertEqual(problems[:10], [], f"{len(problems)} differences")
                self.end_with_f1(pane)

    def test_a_resize_repaints_in_the_new_place(self):
        with self.pane() as pane:
            pane.start()
            for width, height in [(100, 30), (20, 5), (61, 26), (80, 25)]:
                pane.resize(width, height)
                problems = settled_mismatches(pane, height, width, "tmux-256color")
                self.assertEqual(problems[:5], [], f"{width}x{height}: {len(problems)} differences")
            self.end_with_f1(pane)


if __name__ == "__main__":
    unittest.main()
