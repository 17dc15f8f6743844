#!/usr/bin/env python3
"""Checks that the door and dice faces of a tmux capture stay apart.

    check_faces.py FACES CAPTURE

FACES is `faces_probe --faces` output, CAPTURE what the pane displays of
the 80 x 25 area (tmux_capture_shown in lib.sh). Each face is read back as
its cells look (the character and the colours that show, see check_cells);
the nine doors must be pairwise different, so must the six pip faces and
the six numeral faces, and every pip must be a printing character that
looks different from each cell of its die's face.
Exits 1 and lists what failed.
"""
import itertools
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_cells import Style, look_of, read_capture  # noqa: E402


def look(rows, r, c):
    if r <= len(rows) and c <= len(rows[r - 1]):
        return look_of(*rows[r - 1][c - 1])
    return look_of(' ', Style())  # a blank in the default colours, left out of the capture


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    faces, pips = {}, {}
    for line in open(sys.argv[1]):
        words = line.split()
        if words[0] == 'pip':
            face, r, c = map(int, words[1:])
            pips.setdefault(face, set()).add((r, c))
        else:
            n, r, c, h, w = map(int, words[1:])
            faces.setdefault(words[0], {})[n] = (r, c, h, w)
    rows = read_capture(sys.argv[2])

    def picture(rect):
        r0, c0, h, w = rect
        return tuple(look(rows, r, c) for r in range(r0, r0 + h) for c in range(c0, c0 + w))

    problems = []
    for kind, rects in sorted(faces.items()):
        pictures = {n: picture(rect) for n, rect in rects.items()}
        for a, b in itertools.combinations(sorted(pictures), 2):
            if pictures[a] == pictures[b]:
                problems.append('%s %d and %d look the same' % (kind, a, b))
    for face, cells in sorted(pips.items()):
        r0, c0, h, w = faces['pips'][face]
        face_looks = {look(rows, r, c) for r in range(r0, r0 + h) for c in range(c0, c0 + w)
                      if (r, c) not in cells}
        for r, c in sorted(cells):
            pip = look(rows, r, c)
            if pip[0] == ' ' or pip in face_looks:
                problems.append('pip of face %d at %d,%d is not visible on its face: %r' % (face, r, c, pip))
    if problems:
        print('\n'.join(problems))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
