"""Keys in a real terminal: every form of F1 ends the run at once and gives
the terminal back; other keys, Ctrl+C among them, do not end it."""

import os
import signal
import sys
import time
import unittest

from harness import PATIENCE, Pane, process_alive, process_state, terminal_problems

XTERM_MODIFIED = {"Shift": "2", "Ctrl": "5", "Ctrl+Shift": "6", "Alt": "3", "Alt+Shift": "4"}


def csi_f1(modifier):
    return "1b 5b 31 3b " + format(ord(modifier), "x") + " 50"


# (name, terminal type, tmux key name or None, bytes sent when no key name)
F1_FORMS = [("F1", "tmux-256color", "F1", None), ("F1 as bytes", "tmux-256color", None, "1b 4f 50")]
F1_FORMS += [(f"{name}+F1", "tmux-256color", None, csi_f1(code)) for name, code in XTERM_MODIFIED.items()]
F1_FORMS += [
    ("Shift+F1 by tmux's key name", "tmux-256color", "S-F1", None),
    ("Escape at once followed by F1", "tmux-256color", None, "1b 1b 4f 50"),
    ("F1 in the vt220 form", "tmux-256color", None, "1b 5b 31 31 7e"),
    ("Ctrl+F1 in rxvt's form", "tmux-256color", None, "1b 5b 31 31 5e"),
    # screen-256color's terminfo has no modified F1: the console teaches them.
    ("Shift+F1 on screen-256color", "screen-256color", None, csi_f1("2")),
    ("Alt+F1 on screen-256color", "screen-256color", None, csi_f1("3")),
    ("F1 on vt100", "vt100", "F1", None),
]


def press(pane, key_name, hex_bytes):
    if key_name:
        pane.send(key_name)
    else:
        pane.send_bytes(hex_bytes)


class ExitKey(unittest.TestCase):
    def test_every_form_of_f1_ends_the_run_cleanly(self):
        slowest = 0.0
        for name, term, key_name, hex_bytes in F1_FORMS:
            with self.subTest(name), Pane(term=term) as pane:
                pane.start()
                sent_at = time.monotonic()
                press(pane, key_name, hex_bytes)
                result = pane.result()
                self.assertIsNotNone(result, f"still running {PATIENCE} s after {name}")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result, alternate_screen=term != "vt100"), [])
                slowest = max(slowest, result["ended_at"] - sent_at)
        print(f"\nslowest end after an F1: {slowest * 1000:.0f} ms", file=sys.stderr)


# Keys that must leave the run going: (name, tmux key name or None, bytes).
HARMLESS_KEYS = [
    ("F2", "F2", None),
    ("F10", "F10", None),
    ("letters", None, "61 62 5a"),
    ("Enter", "Enter", None),
    ("Escape", "Escape", None),
    ("Ctrl+C", None, "03"),
    ("Ctrl+Z", None, "1a"),
    ("Ctrl+backslash", None, "1c"),
    ("cursor up", "Up", None),
    ("Tab and Backspace", None, "09 7f"),
    ("unknown sequence", None, "1b 5b 39 39 7a"),
]


class OtherKeys(unittest.TestCase):
    def test_keys_other_than_f1_and_a_break_do_not_end_the_run(self):
        with Pane() as pane:
            pid = pane.start()
            for name, key_name, hex_bytes in HARMLESS_KEYS + [("SIGINT from outside", None, None)]:
                with self.subTest(name):
                    if key_name or hex_bytes:
                        press(pane, key_name, hex_bytes)
                    else:
                        os.kill(pid, signal.SIGINT)
                    self.assertIsNone(pane.result(timeout=0.3), f"{name} ended the run")
                    self.assertTrue(process_alive(pid))
                    self.assertNotEqual(process_state(pid), "T", f"{name} stopped the run")
                    self.assertEqual(pane.flags().split()[0], "1", "the alternate screen is still on")
            pane.send("F1")
            result = pane.result()
            self.assertIsNotNone(result)
            self.assertEqual(result["status"], 0)
            self.assertEqual(terminal_problems(pane, result), [])


if __name__ == "__main__":
    unittest.main()
