#!/usr/bin/env python3
"""Checks what a pane displays (capture-pane -p -e -N of the viewer, see
tmux_capture_shown in lib.sh) of the 80 x 25 area against the cells the
virtual machine holds for the same screen.

    check_cells.py MODE DUMP CAPTURE [--ascii]
    check_cells.py --looks CAPTURE
    check_cells.py --text TEXT CAPTURE


MODE is what the terminal must show: truecolor (the PC palette exactly),
256 (nearest entry of the 256-colour palette), 16 (PC order mapped to ANSI
order, bright as 90-97 or as bold), 8 (ANSI order, bright only as bold),
mono (a monochrome display: bright as bold, a light background as reverse
video, black on black as blanks, no colours). DUMP is `screens_probe --dump`
output; --ascii expects the ASCII look-alikes instead of the glyphs, with
the dark shade drawn in the cell's colours exchanged (the complement of the
light shade). A full block is a blank in the block's colour (its colours
exchanged) except where the cell blinks and, in UTF-8, where the colour
exists only as a bold foreground (a bright colour in 8 colours).
Cells with the blink bit may show blank (the backend draws the blink).
Cells are compared as they look: the glyph and the colours that show, so a
blank only by the colour it shows (its background, or in reverse video its
foreground) and never by how it came to be blank.
Exits 1 and lists the first differences when any cell differs.
--looks prints every cell's look, a line a row, for comparing two screens.
--text prints the look of each cell of the first place TEXT is shown, a
line a cell: "bg=RRGGBB" for a blank, "fg=RRGGBB bg=RRGGBB" (and " bold")
for the rest (#N for a palette entry, "default" for the terminal's own);
exits 1 when TEXT is not there.
"""
import re
import sys

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# ANSI colour number of PC colours 0..7: the PC puts blue first, ANSI red.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]
FULL_BLOCK, DARK_SHADE = 0xDB, 0xB2
# Codes whose ASCII look-alike is drawn with the colours exchanged.
SWAPPED_IN_ASCII = {FULL_BLOCK, DARK_SHADE}


def xterm_256_rgb(index):
    if index < 232:
        levels = [0, 95, 135, 175, 215, 255]
        i = index - 16
        return levels[i // 36], levels[i // 6 % 6], levels[i % 6]
    grey = 8 + 10 * (index - 232)
    return grey, grey, grey


def nearest_256(rgb):
    """The entry of 16..255 closest to rgb, by plain distance over the whole palette."""
    r, g, b = rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF

    def distance(index):
        er, eg, eb = xterm_256_rgb(index)
        return (r - er) ** 2 + (g - eg) ** 2 + (b - eb) ** 2
    return min(range(16, 256), key=distance)


class Style:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None  # None: the terminal's default
        self.bg = None
        self.bold = self.dim = self.italic = self.underline = self.blink = False
        self.reverse = self.hidden = self.strike = False

    def apply(self, params):
        p = [int(x) if x else 0 for x in params.split(';')] if params else [0]
        i = 0
        while i < len(p):
            n = p[i]
            if n in (38, 48) and i + 1 < len(p):
                if p[i + 1] == 5:
                    value = ('idx', p[i + 2])
                    i += 2
                else:
                    value = ('rgb', (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4])
                    i += 4
                if n == 38:
                    self.fg = value
                else:
                    self.bg = value
            elif n == 0:
                self.reset()
            elif n == 1:
                self.bold = True
            elif n == 2:
                self.dim = True
            elif n == 3:
                self.italic = True
            elif n == 4:
                self.underline = True
            elif n in (5, 6):
                self.blink = True
            elif n == 7:
                self.reverse = True
            elif n == 8:
                self.hidden = True
            elif n == 9:
                self.strike = True
            elif n == 22:
                self.bold = self.dim = False
            elif n == 23:
                self.italic = False
            elif n == 24:
                self.underline = False
            elif n == 25:
                self.blink = False
            elif n == 27:
                self.reverse = False
            elif n == 28:
                self.hidden = False
            elif n == 29:
                self.strike = False
            elif 30 <= n <= 37:
                self.fg = ('idx', n - 30)
            elif n == 39:
                self.fg = None
            elif 40 <= n <= 47:
                self.bg = ('idx', n - 40)
            elif n == 49:
                self.bg = None
            elif 90 <= n <= 97:
                self.fg = ('idx', n - 90 + 8)
            elif 100 <= n <= 107:
                self.bg = ('idx', n - 100 + 8)
            i += 1

    def key(self):
        return (self.fg, self.bg, self.bold, self.dim, self.italic, self.underline, self.blink,
                self.reverse, self.hidden, self.strike)

    def describe(self):
        flags = [name for name in ('bold', 'dim', 'italic', 'underline', 'blink', 'reverse', 'hidden', 'strike')
                 if getattr(self, name)]
        return 'fg=%s bg=%s %s' % (self.fg, self.bg, ' '.join(flags))


def visible(ch, fg, bg, bold, reverse):
    """What a cell looks like: its character, and the colours that show
    (reverse video applied; None is the terminal's default); a blank is only
    the colour it shows."""
    fg, bg = fg or 'default fg', bg or 'default bg'
    if reverse:
        fg, bg = bg, fg
    if ch == ' ':
        return (' ', bg)
    return (ch, fg, bg, bold)


def look_of(ch, style):
    return visible(ch, style.fg, style.bg, style.bold, style.reverse)


def read_capture(path):
    """25 rows of 80 (char, style) pairs; the style carries across lines."""
    text = open(path, encoding='utf-8', errors='replace').read()
    rows, row, style = [], [], Style()
    for m in re.finditer(r'\x1b\[([0-9;]*)m|\x1b[^\[]|(\n)|(.)', text, re.S):
        if m.group(1) is not None:
            style.apply(m.group(1))
        elif m.group(2):
            rows.append(row)
            row = []
        elif m.group(3) is not None:
            copy = Style()
            copy.__dict__.update(style.__dict__)
            row.append((m.group(3), copy))
    if row:
        rows.append(row)
    return rows


def read_dump(path):
    cells = {}
    for line in open(path):
        r, c, code, attr, glyph, ascii_code = line.split()
        cells[(int(r), int(c))] = (int(code, 16), int(attr, 16), chr(int(glyph[2:], 16)), chr(int(ascii_code)))
    return cells


def expected_style(mode, attr, swapped=False):
    """The style a terminal in MODE must show for the attribute, as a list of
    acceptable (fg, bg, bold, reverse, blanked) choices; swapped: with the
    colours exchanged."""
    fg, bg = attr & 0x0F, (attr >> 4) & 0x07
    if swapped and mode != 'mono':
        if mode == 'truecolor':
            return [(('rgb', PALETTE[bg]), ('rgb', PALETTE[fg]), False, False, False)]
        if mode == '256':
            return [(('idx', nearest_256(PALETTE[bg])), ('idx', nearest_256(PALETTE[fg])), False, False, False)]
        bright = 8 if mode == '16' and fg >= 8 else 0
        return [(('idx', ANSI_OF_PC[bg]), ('idx', ANSI_OF_PC[fg & 7] + bright), False, False, False)]
    if mode == 'truecolor':
        return [(('rgb', PALETTE[fg]), ('rgb', PALETTE[bg]), False, False, False)]
    if mode == '256':
        return [(('idx', nearest_256(PALETTE[fg])), ('idx', nearest_256(PALETTE[bg])), False, False, False)]
    ansi_fg, ansi_bg = ('idx', ANSI_OF_PC[fg & 7]), ('idx', ANSI_OF_PC[bg])
    if mode == '8':
        return [(ansi_fg, ansi_bg, fg >= 8, False, False)]
    if mode == '16':
        choices = [(ansi_fg, ansi_bg, fg >= 8, False, False)]
        if fg >= 8:
            choices.append((('idx', ANSI_OF_PC[fg & 7] + 8), ansi_bg, False, False, False))
        return choices
    if mode == 'mono':
        if (attr & 0x77) == 0:
            return [(None, None, False, False, True), (None, None, True, False, True)]
        return [(None, None, (fg & 8) != 0, (bg != 0) != swapped, False)]
    raise SystemExit('unknown mode ' + mode)


def wanted_looks(mode, code, attr, glyph, ascii_char, ascii_only):
    """Every look the cell may show."""
    fg = attr & 0x0F
    blinks = attr & 0x80
    if ascii_only:
        ways = [(ascii_char, code in SWAPPED_IN_ASCII)]
    elif code == FULL_BLOCK and not blinks:
        # Bright colours are no backgrounds in 8 colours, where the glyph
        # stays; the Linux console counts as 16 here and has 8.
        if fg >= 8 and mode == '8':
            ways = [(glyph, False)]
        elif fg >= 8 and mode == '16':
            ways = [(' ', True), (glyph, False)]
        else:
            ways = [(' ', True)]
    else:
        ways = [(glyph, False)]
    looks = set()
    for ch, swapped in ways:
        for want_fg, want_bg, bold, reverse, blanked in expected_style(mode, attr, swapped):
            looks.add(visible(' ' if blanked else ch, want_fg, want_bg, bold, reverse))
            if blinks:  # the blink's dark phase
                looks.add(visible(' ', want_fg, want_bg, bold, reverse))
    return looks


def print_looks(capture_path):
    for row in read_capture(capture_path):
        looks = [look_of(ch, style) for ch, style in row]
        # Trailing blanks in the default colours are what tmux leaves out.
        while looks and looks[-1] == look_of(' ', Style()):
            looks.pop()
        print(looks)
    return 0


def colour_name(colour):
    if isinstance(colour, tuple):
        return '%06x' % colour[1] if colour[0] == 'rgb' else '#%d' % colour[1]
    return 'default'


def print_text_looks(text, capture_path):
    for row in read_capture(capture_path):
        at = ''.join(ch for ch, _ in row).find(text)
        if at < 0:
            continue
        for ch, style in row[at:at + len(text)]:
            look = look_of(ch, style)
            if ch == ' ':
                print('bg=' + colour_name(look[1]))
            else:
                print('fg=%s bg=%s%s' % (colour_name(look[1]), colour_name(look[2]), ' bold' if look[3] else ''))
        return 0
    return 1


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--looks':
        return print_looks(sys.argv[2])
    if len(sys.argv) == 4 and sys.argv[1] == '--text':
        return print_text_looks(sys.argv[2], sys.argv[3])
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    mode, dump_path, capture_path = sys.argv[1:4]
    ascii_only = '--ascii' in sys.argv[4:]
    cells = read_dump(dump_path)
    rows = read_capture(capture_path)
    problems = []
    for (r, c), (code, attr, glyph, ascii_char) in sorted(cells.items()):
        if r <= len(rows) and c <= len(rows[r - 1]):
            shown, style = rows[r - 1][c - 1]
        else:
            shown, style = ' ', Style()  # tmux leaves blanks in the default colours out of the capture
        extras = style.dim or style.italic or style.underline or style.blink or style.hidden or style.strike
        looks = wanted_looks(mode, code, attr, glyph, ascii_char, ascii_only)
        got = look_of(shown, style)
        if extras or got not in looks:
            problems.append('%d,%d: code %02X attr %02X: shows %r%s, wants one of %s' %
                            (r, c, code, attr, got, ' with ' + style.describe() if extras else '', sorted(looks)))
    if problems:
        print('%d cells differ in mode %s; the first ones:' % (len(problems), mode))
        for p in problems[:20]:
            print('  ' + p)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
