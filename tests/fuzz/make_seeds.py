"""Writes the fuzz target's seed corpus: what ncurses hands over for real key
sequences, in the target's input format (see key_input_fuzz.cpp)."""

import os
import sys

KEY_F0, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME = 264, 259, 258, 260, 261, 262
KEY_END, KEY_PPAGE, KEY_NPAGE, KEY_IC, KEY_DC, KEY_ENTER = 360, 339, 338, 331, 330, 343
KEY_BACKSPACE, KEY_BTAB, KEY_MOUSE, KEY_RESIZE = 263, 353, 409, 410
TAUGHT_F1 = 512  # the code the console gives the F1 forms it teaches ncurses
XTERM = 0x1F     # every KEY_F(1 + 12m) is F1 with a modifier
LINUX = 0x00     # none is (kf13 is Shift+F3 there)


def char(code):
    """A character: one byte below 0xF0, else the wide-character form."""
    if code < 0xF0:
        return bytes([code])
    return bytes([0xF8]) + (code % 0x110000).to_bytes(3, "big")


def key(code):
    return bytes([0xF0]) + (code - 256).to_bytes(2, "big")


def f(n):
    return key(KEY_F0 + n)


def text(s):
    return b"".join(char(ord(c)) for c in s)


BATCH, POLL, READ, POLL_AND_READ = b"\xfc\x00", b"\xfd\x00", b"\xfe\x00", b"\xff\x00"


def later(ms, end=b"\xfc"):
    """The end of a batch, the next one read `ms` milliseconds later (in steps of 8)."""
    return end + bytes([min(ms // 8, 255)])

SEEDS = {
    "f1": [XTERM, f(1), POLL_AND_READ],
    "f1_modified_forms": [XTERM] + [f(1 + 12 * m) + POLL for m in range(6)],
    "f1_modified_on_linux": [LINUX, f(13), f(25), f(49), POLL_AND_READ],
    "f1_taught_form": [XTERM, key(TAUGHT_F1), POLL],
    "escape_then_f1": [XTERM, char(27), f(1), POLL],
    "escape_then_f1_apart": [XTERM, char(27), BATCH, f(1), POLL],
    "escape_then_1": [XTERM, char(27), char(ord("1")), POLL_AND_READ],
    "escape_then_1_apart": [XTERM, char(27), later(300), char(ord("1")), POLL_AND_READ],
    "escape_then_1_a_second_apart": [XTERM, char(27), later(1000), char(ord("1")), POLL_AND_READ],
    "escape_then_1_too_late": [XTERM, char(27), later(1008), char(ord("1")), POLL_AND_READ],
    "escape_then_1_twice": [XTERM, char(27), char(ord("1")), char(ord("1")), later(16, b"\xfd"), char(27),
                            char(ord("1")), POLL_AND_READ],
    "escape_alone": [XTERM, char(27), POLL_AND_READ],
    "escape_escape_f1": [XTERM, char(27), char(27), f(1), POLL_AND_READ],
    "ctrl_c": [XTERM, char(3), POLL_AND_READ, char(3), char(3), char(ord("a")), READ],
    "cursor_keys": [XTERM] + [key(k) for k in (KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END,
                                               KEY_PPAGE, KEY_NPAGE, KEY_IC, KEY_DC)] + [READ],
    "function_keys": [XTERM] + [f(n) for n in range(2, 13)] + [f(14), f(23), f(26), f(63), f(64), READ],
    "editing_keys": [XTERM, key(KEY_ENTER), key(KEY_BACKSPACE), key(KEY_BTAB), text("\r\n\t\b\x7f"), READ],
    "letters_and_controls": [XTERM, text("aZ09!@\\|~ `"), text("".join(chr(c) for c in range(1, 32))), READ],
    "broken_sequences": [XTERM, text("\x1b["), BATCH, text("\x1b[1;"), BATCH, text("\x1bO"), BATCH,
                         text("\x1b[999999~"), BATCH, text("\x1b[1;2"), POLL_AND_READ],
    "truncated_f1": [XTERM, text("\x1bO"), later(40), text("P"), POLL_AND_READ],
    "invalid_characters": [XTERM, char(0xE9), char(0x80), char(0xFF), char(0xFFFD), char(0x10FFFF), char(0xD800),
                           char(0), char(127), POLL_AND_READ],
    "mouse_and_resize": [XTERM, key(KEY_MOUSE), key(KEY_RESIZE), key(257), key(511), READ],
    "queue_overflow": [XTERM, text("abcdefghij" * 10), READ, text("xyz"), READ],
    "f1_storm": [XTERM] + [f(1) + (POLL if i % 3 == 0 else BATCH) for i in range(40)] + [READ],
    "extended_key_codes": [XTERM, key(512 + 1), key(600), key(256 + 4095), char(0x10FFFF), POLL_AND_READ],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    for name, parts in SEEDS.items():
        data = bytes([parts[0]]) + b"".join(parts[1:])
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
