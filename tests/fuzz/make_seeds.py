"""Writes the fuzz target's seed corpus: the bytes terminals send for real
keys, in the target's input format (see key_input_fuzz.cpp)."""

import os
import sys

NONE, XTERM, LINUX, RXVT = 0, 1, 2, 3
ONE_BYTE = 4
DELAY_100 = (100 // 8) << 3  # the default escape wait, in the first byte's steps
ESC = b"\x1b"


def set_up(terminal, flags=0, delay=DELAY_100):
    return bytes([terminal | flags | delay])


def end(ms=0, poll=False, read=False):
    """The end of a read batch, the console waking `ms` milliseconds later (in steps of 16)."""
    return b"\xfe" + bytes([min(ms // 16, 63) << 2 | int(poll) | int(read) << 1])


POLL_AND_READ = end(0, True, True)

SEEDS = {
    "f1": [set_up(XTERM), ESC + b"OP", POLL_AND_READ],
    "f1_forms": [set_up(NONE)] + [ESC + s + end(0, True) for s in
                                  (b"OP", b"[11~", b"[[A", b"[1;2P", b"[1;5P", b"[1;6P", b"[1;3P", b"[1;4P",
                                   b"[1;7P", b"[1;8P", b"O2P", b"O5P", b"O6P", b"O3P", b"O4P", b"O7P", b"O8P",
                                   b"[11^")],
    "f1_modified_on_linux": [set_up(LINUX), ESC + b"[25~" + ESC + b"[[A", POLL_AND_READ],
    "escape_then_f1": [set_up(XTERM), ESC + ESC + b"OP", end(0, True)],
    "escape_then_f1_apart": [set_up(XTERM), ESC, end(32), ESC + b"OP", end(0, True)],
    "escape_then_1": [set_up(XTERM), ESC + b"1", POLL_AND_READ],
    "escape_then_1_apart": [set_up(XTERM), ESC, end(304), b"1", POLL_AND_READ],
    "escape_then_1_too_late": [set_up(XTERM), ESC, end(1008), b"1", POLL_AND_READ],
    "escape_alone": [set_up(XTERM), ESC, end(112), POLL_AND_READ],
    "escape_no_wait": [set_up(XTERM, 0, 0), ESC, end(0), b"OP", POLL_AND_READ],
    "split_f1": [set_up(XTERM), ESC + b"O", end(48), b"P", POLL_AND_READ],
    "ctrl_c": [set_up(XTERM), b"\x03", POLL_AND_READ, b"\x03\x03a", end(0, False, True)],
    "cursor_keys": [set_up(XTERM), ESC + b"OA" + ESC + b"[B" + ESC + b"[1;5C" + ESC + b"[1;3D" + ESC + b"[1;2H"
                    + ESC + b"[E" + ESC + b"[5~" + ESC + b"[3~", end(0, False, True)],
    "function_keys": [set_up(XTERM), ESC + b"OQ" + ESC + b"[15~" + ESC + b"[21~" + ESC + b"[23;2~" + ESC
                      + b"[24;5~", end(0, False, True)],
    "rxvt_keys": [set_up(RXVT), ESC + b"[11~" + ESC + b"[3$" + ESC + b"Od" + ESC + b"[d", POLL_AND_READ],
    "controls": [set_up(XTERM), bytes(range(0, 32)) + b"\x7f", end(0, False, True)],
    "letters": [set_up(XTERM), b"aZ09!@\\|~ `", end(0, False, True)],
    "utf8": [set_up(XTERM), "é ä € \U0001F600".encode(), end(0, False, True)],
    "utf8_split": [set_up(XTERM), b"\xc3", end(16), b"\xa9", end(0, False, True)],
    "invalid_utf8": [set_up(XTERM), b"\xff\xc2\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", end(112, False, True)],
    "one_byte_characters": [set_up(XTERM, ONE_BYTE), b"\xe9\x82\xff", end(0, False, True)],
    "broken_sequences": [set_up(XTERM), ESC + b"[", end(0), ESC + b"[1;", end(0), ESC + b"O", end(0),
                         ESC + b"[999999~" + ESC + b"[1;2" + ESC + b"[?1;2c" + ESC + b"O;", end(112, True, True)],
    "long_sequence": [set_up(XTERM), ESC + b"[" + b"1" * 40 + ESC + b"OP", POLL_AND_READ],
    "queue_overflow": [set_up(XTERM), b"abcdefghij" * 10, end(0, False, True), b"xyz", end(0, False, True)],
    "f1_storm": [set_up(XTERM)] + [ESC + b"OP" + end(0, i % 3 == 0) for i in range(40)] + [end(0, False, True)],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    for name, parts in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"".join(parts))


if __name__ == "__main__":
    main()
