"""The progress line of --drawings on a terminal: one row however narrow
the terminal and however long the run, through a resize; Ctrl+C clears it
and ends the run by SIGINT."""

import signal
import time
import unittest

from harness import Pane, wait_for

LAST = "9223372036854775807"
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
        self.assertIn(" drawings (", rows[0])
        self.assertLess(len(rows[0].rstrip()), width, "it takes the last column")

    def test_stays_one_row_follows_a_resize_and_ctrl_c_clears_it_and_ends_by_sigint(self):
        # (the terminal's width, the width it is resized to)
        for width, resized in [(60, 100), (80, 45)]:
            with self.subTest(width=width), Pane(width=width, args=["-n", LAST], stdout="/dev/null") as pane:
                pane.start(shown=" drawings (")
                self.check_one_row(pane, width)
                pane.resize(resized, 25)
                self.check_one_row(pane, resized)
                pane.send("C-c")
                result = pane.result()
                self.assertIsNotNone(result, "Ctrl+C did not end it")
                self.assertEqual(result["status"], -signal.SIGINT, "ended by SIGINT: 130 in a shell")
                self.assertTrue(wait_for(lambda: "shell-back" in pane.text()))
                self.assertEqual([row.rstrip() for row in progress_rows(pane)], ["shell-back"], "the progress line, or ^C, is left")
                self.assertEqual(result["stty_after"], result["stty_before"])


if __name__ == "__main__":
    unittest.main()
