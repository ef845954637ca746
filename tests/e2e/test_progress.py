"""The progress line of --drawings on a terminal: one row however narrow the
terminal, through a resize; cleared at the end; Ctrl+C clears it and ends by
SIGINT. The search it reports ends within a second, too soon to watch, so the
line's rules are watched on the progress line alone (the probe), run for as
long as a test needs, and the real binary is checked for what it leaves."""

import os
import signal
import time
import unittest

from harness import Pane, wait_for

LAST = "9223372036854775807"
PROBE = os.environ.get("TALMORVEN_PROGRESS_PROBE", "")
# Long enough for a few updates at four a second.
UPDATES = 1.2


def progress_rows(pane):
    """The pane's rows that show any of the progress line."""
    return [row for row in pane.text().split("\n") if row.strip() and "shell-ready" not in row]


class ProgressLine(unittest.TestCase):
    def check_one_row(self, pane, width):
        time.sleep(UPDATES)
        rows = progress_rows(pane)
        self.assertEqual(len(rows), 1, f"{width} columns: {rows}")
        self.assertIn(" drawings", rows[0])
        self.assertLess(len(rows[0].rstrip()), width, "it takes the last column")

    def check_left_clean(self, pane, result, status):
        self.assertIsNotNone(result, "it did not end")
        self.assertEqual(result["status"], status)
        self.assertTrue(wait_for(lambda: "shell-back" in pane.text()))
        self.assertEqual([row.rstrip() for row in progress_rows(pane)], ["shell-back"], "the progress line, or ^C, is left")
        self.assertEqual(result["stty_after"], result["stty_before"])

    @unittest.skipUnless(PROBE, "TALMORVEN_PROGRESS_PROBE is not set")
    def test_stays_one_row_follows_a_resize_and_ctrl_c_clears_it_and_ends_by_sigint(self):
        # (the total, 0 for the search's; the terminal's width; the width it is resized to)
        for total, width, resized in [("0", 60, 100), ("0", 45, 30), (LAST, 80, 45), (LAST, 60, 100)]:
            with self.subTest(total=total, width=width), \
                    Pane(width=width, binary=PROBE, args=[total], stdout="/dev/null") as pane:
                pane.start(shown=" drawings")
                self.check_one_row(pane, width)
                pane.resize(resized, 25)
                self.check_one_row(pane, resized)
                pane.send("C-c")
                self.check_left_clean(pane, pane.result(), -signal.SIGINT)  # 130 in a shell

    @unittest.skipUnless(PROBE, "TALMORVEN_PROGRESS_PROBE is not set")
    def test_ctrl_z_clears_the_line_before_the_stop_and_fg_brings_it_back(self):
        with Pane(binary=PROBE, args=["0"], stdout="/dev/null", job_control=True) as pane:
            pane.start(shown=" drawings")
            pane.send("C-z")
            self.assertTrue(wait_for(lambda: pane.stops() == 1), "the shell did not see the stop")
            # What the stopped job left stays; time for the pane to show it all.
            time.sleep(0.3)
            self.assertEqual([row for row in progress_rows(pane) if " drawings" in row], [],
                             "the progress line is left above the shell's prompt")
            pane.foreground()
            self.assertTrue(wait_for(lambda: any(" drawings" in row for row in progress_rows(pane))),
                            "the line did not come back")
            pane.send("C-c")
            self.check_left_clean(pane, pane.result(), -signal.SIGINT)

    def test_the_run_leaves_no_line_behind_on_a_narrow_terminal(self):
        with Pane(width=40, args=["-n", LAST], stdout="/dev/null") as pane:
            pane.send("Enter")
            self.check_left_clean(pane, pane.result(), 0)


if __name__ == "__main__":
    unittest.main()
