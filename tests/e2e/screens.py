"""What the simulator's screen should look like: the start screen, its
colours, and the colours each kind of terminal shows them in."""

import re

from harness import wait_for

# The start screen, 40 columns by 25 rows; rows 11, 17 and 21 change with every drawing.
START_SCREEN = [""] * 25
START_SCREEN[1] = "          TALMORVEN ZORINDALE"
START_SCREEN[3] = "  Original list ..."
START_SCREEN[5] = " " * 13 + "   9  10  16  22  27  41"
START_SCREEN[8] = "     Count         Selected List"
START_SCREEN[14] = "  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS"
START_SCREEN[18] = "  # Hits     Last winning combination:"
START_SCREEN[23] = " " * 9 + "  PRESS  F1  TO EXIT  "
START_SCREEN = [line.ljust(40) for line in START_SCREEN]

# 0-based rows that change as the run goes on, and what they must look like.
NUMBER = r"(   [1-9]|  [1-4]\d)"
DYNAMIC_ROWS = {
    10: re.compile(r"^[ \d,]{10} {3}" + NUMBER + r"{6} {3}$"),
    # A tally past 99,999 shows as %n and runs into the next field, which cuts
    # it short when that one overflows too (at full speed, within seconds).
    16: re.compile(r"^( +\d{1,3}(,\d{3})*| *%[\d,]+){4} *$"),
    20: re.compile(r"^( {5} \d {6}" + NUMBER + r"{6} {3}| {40})$"),
}

# (0-based row, first column, last column, foreground, background) of the written text.
COLOUR_SPANS = [
    (1, 10, 28, 14, 6), (3, 0, 18, 14, 6), (5, 13, 36, 0, 6), (8, 0, 31, 14, 6),
    (10, 0, 9, 0, 6), (10, 13, 36, 15, 6), (14, 0, 37, 14, 6), (16, 0, 39, 0, 6),
    (18, 0, 37, 14, 6), (20, 5, 7, 0, 6), (20, 13, 36, 15, 6), (23, 9, 30, 0, 3),
]
BROWN = 6
BORDER = 11  # light cyan
# The console's line on the last row of a terminal smaller than this
# (columns, rows), in the exit bar's colours (black on cyan).
NEEDED = (40, 24)
NOTICE = "needs 40 x 24 -- F1 or Esc 1 ends"
NOTICE_COLOURS = (0, 3)

CUBE = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
# The classic RGB values, as a direct-colour type gets them: black one step of
# green away, since every direct type sends 0 as a palette index.
RGB = [(0, 1, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
# The same values exact, as the semicolon form sends them under COLORTERM.
EXACT_RGB = [(0, 0, 0)] + RGB[1:]


# ANSI colours light in the common default palettes.
LIGHT = {2, 3, 6, 7}


def _eight(fg, bg):
    """Eight colours, never bold: black on a light background, light grey for a
    dark colour on a dark one, a colour on itself kept (it hides)."""
    if fg != bg:
        fg = 0 if ANSI[bg] in LIGHT else (fg & 7 if ANSI[fg & 7] in LIGHT else 7)
    return ANSI[fg], ANSI[bg], False, False


def _bright(fg, bg):
    """Eight colours: what was bright is underlined instead."""
    return fg >= 8


class Look:
    """How one kind of terminal shows PC colours: cell (fg, bg, bold, reverse),
    the border background, and whether a written character is underlined."""

    def __init__(self, cell, border, underline=lambda fg, bg: False):
        self.cell, self.border, self.underline = cell, border, underline


LOOKS = {
    "tmux-256color": Look(lambda fg, bg: (CUBE[fg], CUBE[bg], False, False), lambda c: CUBE[c]),
    "tmux-16color": Look(lambda fg, bg: (ANSI[fg & 7] + (fg & 8), ANSI[bg], False, False),
                         lambda c: ANSI[c & 7] + (c & 8)),
    "tmux": Look(_eight, lambda c: ANSI[c & 7], _bright),
    "tmux-direct": Look(lambda fg, bg: (RGB[fg], RGB[bg], False, False), lambda c: RGB[c]),
    "vt100": Look(lambda fg, bg: (None, None, fg >= 8, fg == 0 and bg != 0), lambda c: None),
}

# Looks that no TERM of its own gives, but the environment: COLORTERM's 24 bits.
ANNOUNCED_LOOKS = {
    "semicolon-rgb": Look(lambda fg, bg: (EXACT_RGB[fg], EXACT_RGB[bg], False, False), lambda c: EXACT_RGB[c]),
}


def look_of(name):
    return LOOKS[name] if name in LOOKS else ANNOUNCED_LOOKS[name]


def colours_at(row, column):
    for span_row, first, last, fg, bg in COLOUR_SPANS:
        if span_row == row and first <= column <= last:
            return fg, bg
    return None, BROWN


def too_small(rows, columns):
    return rows < NEEDED[1] or columns < NEEDED[0]


def place(rows, columns, width=40):
    """Where a 25-row screen lands: top, left and the visible rows and columns,
    which stop above the notice's row when the terminal is too small."""
    top, shown_rows = ((rows - 25) // 2, 25) if rows >= 25 else (0, rows)
    left, shown_columns = ((columns - width) // 2, width) if columns >= width else (0, columns)
    if too_small(rows, columns):
        shown_rows = min(shown_rows, rows - 1 - top)
    return top, left, shown_rows, shown_columns


def notice_mismatches(cells, rows, columns, term):
    """How the last row differs from the notice, cut to the width, in the exit bar's colours."""
    look = look_of(term)
    line = "".join(c.char for c in cells[rows - 1][:columns])
    problems = [] if line == NOTICE[:columns].ljust(columns) else [f"notice row: {line!r}"]
    want = look.cell(*NOTICE_COLOURS)
    for column, cell in enumerate(cells[rows - 1][:columns]):
        if (cell.fg if cell.char != " " else want[0], cell.bg, cell.bold, cell.reverse) != want:
            problems.append(f"notice at column {column + 1}: {cell}, wanted {want}")
    return problems


def screen_mismatches(cells, rows, columns, term):
    """Every way the captured terminal differs from the start screen seen through `term`."""
    look = look_of(term)
    top, left, shown_rows, shown_columns = place(rows, columns)
    problems = []
    for row in range(shown_rows):
        line = "".join(c.char for c in cells[top + row][left:left + 40]).ljust(40)
        pattern = DYNAMIC_ROWS.get(row)
        expected = START_SCREEN[row]
        if pattern is None and line[:shown_columns] != expected[:shown_columns]:
            problems.append(f"row {row + 1}: {line[:shown_columns]!r} != {expected[:shown_columns]!r}")
        elif pattern is not None and shown_columns == 40 and not pattern.match(line):
            problems.append(f"row {row + 1}: {line!r} is not a drawing row")
        for column in range(shown_columns):
            problems.extend(_cell_problems(cells[top + row][left + column], row, column, look))
    notice = too_small(rows, columns)
    if notice:
        problems.extend(notice_mismatches(cells, rows, columns, term))
    for row in range(rows - 1 if notice else rows):
        for column in range(columns):
            inside = top <= row < top + shown_rows and left <= column < left + shown_columns
            if not inside and cells[row][column].bg != look.border(BORDER):
                problems.append(f"border at {row + 1},{column + 1}: {cells[row][column]}")
    return problems


def settled_mismatches(pane, rows, columns, term):
    """How the pane differs from the start screen seen through `term`, once it
    has had time to be drawn: a capture may catch a frame half written, so
    this waits, within the harness's patience, for one with no difference,
    and returns the last capture's (none when it came)."""
    problems = []

    def right():
        problems[:] = screen_mismatches(pane.cells(), rows, columns, term)
        return not problems

    wait_for(right)
    return problems


def _cell_problems(cell, row, column, look):
    fg, bg = colours_at(row, column)
    want_fg, want_bg, want_bold, want_reverse = look.cell(fg if fg is not None else 0, bg)
    where = f"{row + 1},{column + 1}"
    if cell.bg != want_bg:
        return [f"{where}: background {cell.bg}, wanted {want_bg}"]
    if cell.char == " ":
        return [f"{where}: a blank underlined"] if cell.underline else []
    if fg is None:
        return [f"{where}: {cell.char!r} where nothing is written"]
    got = (cell.fg, cell.bold, cell.reverse, cell.underline)
    want = (want_fg, want_bold, want_reverse, look.underline(fg, bg))
    return [] if got == want else [f"{where}: {cell}, wanted {want}"]


def count_shown(cells, rows, columns):
    """The drawing count the screen shows, or None."""
    top, left, _, _ = place(rows, columns)
    text = "".join(c.char for c in cells[top + 10][left:left + 10]).strip().replace(",", "")
    return int(text) if text.isdigit() else None
