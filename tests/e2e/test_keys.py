"""Keys in a real terminal: every form of F1, and Escape then 1, ends the run
at once and gives the terminal back; other keys, Ctrl+C among them, do not
end it."""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

from harness import BINARY, PATIENCE, Pane, end_with_f1, process_alive, process_state, terminal_problems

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
    # putty's entry gives ESC O P to the keypad's NumLock; PuTTY sends it for F1 in some modes, tmux always.
    ("F1 as ESC O P on putty", "putty", None, "1b 4f 50"),
    ("F1 by tmux's key name on putty", "putty", "F1", None),
    ("F1 in putty's own form", "putty", None, "1b 5b 31 31 7e"),
    ("F1 on linux", "linux", None, "1b 5b 5b 41"),
    ("F1 on rxvt-unicode", "rxvt-unicode", None, "1b 5b 31 31 7e"),
    ("Ctrl+F1 on rxvt-unicode, which its entry lacks", "rxvt-unicode", None, "1b 5b 31 31 5e"),
]
# Types without an alternate screen keep the simulator's last screen.
NO_ALTERNATE_SCREEN = ("vt100", "linux")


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
                self.assertEqual(terminal_problems(pane, result, alternate_screen=term not in NO_ALTERNATE_SCREEN), [])
                slowest = max(slowest, result["ended_at"] - sent_at)
        print(f"\nslowest end after an F1: {slowest * 1000:.0f} ms", file=sys.stderr)


# Escape then 1 within a second, for terminals that keep F1: (name, steps),
# each step a key as `press` takes it, or a pause in seconds.
ESCAPE_ONE = [
    ("Escape then 1 in one batch", [(None, "1b 31")]),
    ("Alt+1 by tmux's key name", [("M-1", None)]),
    ("Escape, then 1 300 ms later", [("Escape", None), 0.3, (None, "31")]),
    ("Escape, then 1 50 ms later, within the wait for a sequence", [("Escape", None), 0.05, (None, "31")]),
]

# Near misses that must leave the run going.
ESCAPE_ONE_MISSES = [
    ("Escape alone", [("Escape", None)]),
    ("Escape, then 1 after more than a second", [("Escape", None), 1.5, (None, "31")]),
    ("Escape, another key, then 1", [(None, "1b 61 31")]),
    ("1 alone", [(None, "31")]),
]


def play(pane, steps):
    for step in steps:
        if isinstance(step, float):
            time.sleep(step)
        else:
            press(pane, *step)


class EscapeThenOne(unittest.TestCase):
    def test_escape_then_1_ends_the_run_as_f1_does(self):
        for name, steps in ESCAPE_ONE:
            with self.subTest(name), Pane() as pane:
                pane.start()
                play(pane, steps)
                result = pane.result()
                self.assertIsNotNone(result, f"still running {PATIENCE} s after {name}")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result), [])

    def test_escape_or_1_on_its_own_does_not_end_the_run(self):
        with Pane() as pane:
            pid = pane.start()
            for name, steps in ESCAPE_ONE_MISSES:
                with self.subTest(name):
                    play(pane, steps)
                    self.assertIsNone(pane.result(timeout=0.3), f"{name} ended the run")
                    self.assertTrue(process_alive(pid))
                    time.sleep(1.1)  # the next case starts with nothing pending
            pane.send("F1")
            result = pane.result()
            self.assertIsNotNone(result)
            self.assertEqual(result["status"], 0)


# F1 split by a slow link, and whether it ends the run: the wait for the rest
# of a sequence is ESCDELAY's where set, else long enough for a 100 ms round
# trip. (name, environment, steps as `play` takes them, ends the run)
SPLIT_F1 = [
    ("ESC O, 40 ms, P", {}, [(None, "1b 4f"), 0.04, (None, "50")], True),
    ("ESC, 40 ms, O P", {}, [(None, "1b"), 0.04, (None, "4f 50")], True),
    ("ESC O, 150 ms, P with ESCDELAY=400", {"ESCDELAY": "400"}, [(None, "1b 4f"), 0.15, (None, "50")], True),
    ("ESC O, 40 ms, P with ESCDELAY=5", {"ESCDELAY": "5"}, [(None, "1b 4f"), 0.04, (None, "50")], False),
]


class SlowLink(unittest.TestCase):
    def test_f1_split_within_the_escape_wait_still_ends_the_run(self):
        for name, env, steps, ends in SPLIT_F1:
            with self.subTest(name), Pane(env=env) as pane:
                pid = pane.start()
                play(pane, steps)
                if ends:
                    result = pane.result()
                    self.assertIsNotNone(result, f"still running {PATIENCE} s after {name}")
                    self.assertEqual(result["status"], 0)
                    self.assertEqual(terminal_problems(pane, result), [])
                else:
                    self.assertIsNone(pane.result(timeout=0.5), f"{name} ended the run: ESCDELAY was not followed")
                    self.assertTrue(process_alive(pid))
                    end_with_f1(self, pane)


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


class ModifiedF1WhereTheEntrySaysOtherwise(unittest.TestCase):
    def test_kf13_is_not_f1_where_its_bytes_are_no_f1_form(self):
        # On linux and rxvt-unicode, kf13 (ESC [ 25 ~) is Shift+F3: it must not end the run there.
        for term, f1 in [("linux", "1b 5b 5b 41"), ("rxvt-unicode", "1b 5b 31 31 7e")]:
            with self.subTest(term), Pane(term=term) as pane:
                pid = pane.start()
                pane.send_bytes("1b 5b 32 35 7e")
                self.assertIsNone(pane.result(timeout=0.5), f"kf13 ended the run on {term}")
                self.assertTrue(process_alive(pid))
                pane.send_bytes(f1)
                result = pane.result()
                self.assertIsNotNone(result, f"F1 did not end the run on {term}")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result, alternate_screen=term not in NO_ALTERNATE_SCREEN), [])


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
            end_with_f1(self, pane)


if __name__ == "__main__":
    unittest.main()


def json_of(*args):
    """The --json line of a --drawings run, read."""
    out = subprocess.run([BINARY, *args, "--json"], capture_output=True, text=True, timeout=PATIENCE).stdout
    return json.loads(out)


def ending_seed():
    """The first seed from 1 up whose run ends by itself, asked of --json: nothing built in."""
    for seed in range(1, 200):
        if json_of("-s", str(seed), "-n", "9223372036854775807")["ends_at"] is not None:
            return seed
    raise AssertionError("no seed from 1 to 199 ends by itself")


# Keys that type no character, or one beyond ASCII, and bytes that form none:
# each is a key, and ends the final wait. (name, bytes, locale or None for the caller's)
UNICODE_KEYS = [("e acute", "c3 a9"), ("a umlaut", "c3 a4"), ("euro", "e2 82 ac"), ("an emoji", "f0 9f 98 80"),
                ("byte ff", "ff"), ("byte c2", "c2")]
ANY_KEYS = [
    ("Ctrl+@", "00", None), ("Ctrl+backslash", "1c", None), ("Ctrl+]", "1d", None), ("Ctrl+^", "1e", None),
    ("Ctrl+_", "1f", None),
    ("Shift+Up", "1b 5b 31 3b 32 41", None), ("Ctrl+Up", "1b 5b 31 3b 35 41", None),
    ("Ctrl+Right", "1b 5b 31 3b 35 43", None), ("Alt+Left", "1b 5b 31 3b 33 44", None),
    ("Shift+Home", "1b 5b 31 3b 32 48", None), ("keypad 5", "1b 5b 45", None),
    ("Shift+F11", "1b 5b 32 33 3b 32 7e", None), ("Ctrl+F12", "1b 5b 32 34 3b 35 7e", None),
    ("Ctrl+Space", "00", None),
] + [(f"{name} under {locale}", hex_bytes, locale) for locale in ("C.UTF-8", "C") for name, hex_bytes in UNICODE_KEYS]


class NaturalEnd(unittest.TestCase):
    """A run that reaches six hits shows "THE END" and waits; a key or F1 ends
    the wait, status 0, the terminal given back either way."""

    def wait_at_the_end(self, pane):
        self.assertTrue(pane.start("THE END"))
        time.sleep(0.3)
        self.assertIsNone(pane.result(timeout=0), "the run did not wait")
        self.assertIn("THE END", pane.text())

    def test_the_end_waits_and_a_key_or_f1_ends_the_wait(self):
        seed = str(ending_seed())
        for name, key in [("a letter", "a"), ("Enter", "Enter"), ("F1", "F1"), ("Ctrl+C", "C-c")]:
            with self.subTest(name), Pane(args=["--seed", seed]) as pane:
                self.wait_at_the_end(pane)
                pane.send(key)
                result = pane.result()
                self.assertIsNotNone(result, f"still waiting {PATIENCE} s after {name}")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result), [])

    def test_every_key_the_terminal_sends_ends_the_wait(self):
        # The numbers of the first drawing: the end comes with it.
        listed = ",".join(map(str, json_of("-n", "1")["drawn"]))
        for name, hex_bytes, locale in ANY_KEYS:
            env = {"LC_ALL": locale} if locale else {}
            with self.subTest(name), Pane(args=["--numbers", listed], env=env) as pane:
                self.wait_at_the_end(pane)
                pane.send_bytes(hex_bytes)
                result = pane.result()
                self.assertIsNotNone(result, f"still waiting {PATIENCE} s after {name}")
                self.assertEqual(result["status"], 0)
                self.assertEqual(terminal_problems(pane, result), [])

    def test_a_lone_escape_ends_the_wait_once_escdelay_is_over(self):
        # A lone Escape counts only once no sequence can follow: ESCDELAY after it came, not sooner.
        listed = ",".join(map(str, json_of("-n", "1")["drawn"]))
        with Pane(args=["--numbers", listed], env={"ESCDELAY": "600"}) as pane:
            self.wait_at_the_end(pane)
            sent_at = time.monotonic()
            pane.send_bytes("1b")
            result = pane.result()
            self.assertIsNotNone(result, "the Escape did not end the wait")
            self.assertEqual(result["status"], 0)
            self.assertGreaterEqual(result["ended_at"] - sent_at, 0.6, "the Escape did not wait ESCDELAY")
            self.assertEqual(terminal_problems(pane, result), [])

    def test_a_key_typed_before_the_end_ends_the_wait_at_once(self):
        # The numbers of drawing 3, at two drawings a second: the end comes a second or so in.
        listed = ",".join(map(str, json_of("-n", "3")["drawn"]))
        # A letter, and keys that type nothing or no ASCII: each is queued while the drawings run.
        for name, hex_bytes in [("x", "78"), ("Shift+Up", "1b 5b 31 3b 32 41"), ("Ctrl+backslash", "1c"),
                                ("e acute", "c3 a9"), ("byte ff", "ff")]:
            with self.subTest(name), Pane(args=["--numbers", listed, "--rate", "2"], env={"LC_ALL": "C.UTF-8"}) as pane:
                pane.start()
                pane.send_bytes(hex_bytes)
                started = time.monotonic()
                result = pane.result()
                self.assertIsNotNone(result, f"{name}, typed during the run, did not end the wait")
                self.assertEqual(result["status"], 0)
                self.assertLess(result["ended_at"] - started, PATIENCE)
                self.assertEqual(terminal_problems(pane, result), [])

