#!/usr/bin/env python3
"""Writes widths.inc, the display-width ranges of platform/text_code, from
the Unicode data files (Debian's unicode-data package: tools/setup unicode).

    platform/unicode_width/generate.py [UNICODE_DIR] > platform/unicode_width/widths.inc

A code point is, in this order of precedence:
  zero  a non-spacing or enclosing mark (Mn, Me), a format character (Cf)
        but the prepended concatenation marks, which are drawn, and the
        conjoining Hangul vowels and finals, which join the syllable before;
  wide  East Asian Wide or Fullwidth (unassigned code points of the CJK
        blocks count as Wide, as EastAsianWidth.txt says), or an emoji
        that presents as one (Emoji_Presentation);
  ambiguous  East Asian Ambiguous: one column or two, as the terminal draws;
and one column otherwise. Only those three kinds are written, as merged
ranges sorted by their first code point.
"""
import os
import re
import sys

ZERO, WIDE, AMBIGUOUS = 0, 1, 2
NAMES = {ZERO: "kWidthZero", WIDE: "kWidthWide", AMBIGUOUS: "kWidthAmbiguous"}

# EastAsianWidth.txt: "The unassigned code points in the following blocks
# default to W" (CJK ideographs and the planes 2 and 3).
WIDE_DEFAULTS = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                 (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]
# Conjoining jamo: medial vowels and finals take no column of their own.
HANGUL_CONJOINING = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF)]

LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*([A-Za-z_]+)")


def ranges(path):
    """(first, last, value) of each data line of a UCD property file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = LINE.match(line)
            if m:
                first = int(m.group(1), 16)
                yield first, int(m.group(2) or m.group(1), 16), m.group(3)


def categories(path):
    """General category of every assigned code point (ranges of
    UnicodeData.txt's First/Last pairs filled in)."""
    cat = {}
    start = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            cp, name, gc = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                start = cp
                continue
            if name.endswith(", Last>") and start is not None:
                for c in range(start, cp + 1):
                    cat[c] = gc
                start = None
                continue
            cat[cp] = gc
    return cat


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    kind = {}
    cat = categories(os.path.join(root, "UnicodeData.txt"))

    for first, last in WIDE_DEFAULTS:
        for c in range(first, last + 1):
            kind[c] = WIDE
    for first, last, value in ranges(os.path.join(root, "EastAsianWidth.txt")):
        for c in range(first, last + 1):
            if value in ("W", "F"):
                kind[c] = WIDE
            elif value == "A":
                kind[c] = AMBIGUOUS
            else:
                kind.pop(c, None)
    emoji = os.path.join(root, "emoji", "emoji-data.txt")
    if os.path.exists(emoji):
        for first, last, value in ranges(emoji):
            if value == "Emoji_Presentation":
                for c in range(first, last + 1):
                    kind[c] = WIDE

    drawn = set()
    for first, last, value in ranges(os.path.join(root, "PropList.txt")):
        if value == "Prepended_Concatenation_Mark":
            drawn.update(range(first, last + 1))
    for c, gc in cat.items():
        if gc in ("Mn", "Me") or (gc == "Cf" and c not in drawn):
            kind[c] = ZERO
    for first, last in HANGUL_CONJOINING:
        for c in range(first, last + 1):
            kind[c] = ZERO

    merged = []
    for c in sorted(kind):
        k = kind[c]
        if merged and merged[-1][2] == k and merged[-1][1] == c - 1:
            merged[-1][1] = c
        else:
            merged.append([c, c, k])

    out = sys.stdout
    out.write("// Display-width ranges of Unicode, written by generate.py beside this\n"
              "// file from the Unicode data files; do not edit. Code points in no range\n"
              "// take one column.\n")
    for first, last, k in merged:
        out.write("{0x%05X, 0x%05X, %s},\n" % (first, last, NAMES[k]))


if __name__ == "__main__":
    main()
