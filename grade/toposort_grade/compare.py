"""The modes of comparison, as course autograders name them, and the first difference of two
outputs in a form a person reads: line and column, both lines with their blanks and line ends
made visible.

  exact     the bytes, all of them
  trailing  blanks (space, tab, carriage return) at the ends of lines forgiven, and empty lines
            at the end of the output, so also whether it ends in a newline
  tokens    only the sequence of whitespace-separated tokens
"""

import re

from . import transcript_table

MODES = {
    "exact": "bytes compared exactly",
    "trailing": "blanks at the ends of lines and newlines at the end forgiven",
    "tokens": "only the whitespace-separated tokens compared",
}

_TOKEN = re.compile(rb"\S+")
_TRAILING = b" \t\r"


def visible(data):
    """One line's bytes with blanks shown as '·' and odd bytes escaped as the table does."""
    return transcript_table.escape_line(data).replace(" ", "\u00b7")


# Besides the control characters: the line and paragraph separators, and the marks that turn
# the direction of the text, which make a line read otherwise than its bytes.
_ODD_CHARACTERS = {0x2028, 0x2029, 0x200e, 0x200f, 0x061c} | set(range(0x202a, 0x202f)) | set(
    range(0x2066, 0x206a))


def shown_text(text):
    """Text that a student controls (a folder's name, a compiler's error, a line of standard
    error) made safe for a terminal, a spreadsheet and a web page: every control character
    escaped as the table escapes bytes, so a name holds no newline and no terminal sequence."""
    out = []
    for ch in text:
        code = ord(ch)
        if code < 0x20 or 0x7f <= code < 0xa0:
            out.append({"\r": "\\r", "\t": "\\t", "\0": "\\0"}.get(ch, "\\x%02x" % code))
        elif code in _ODD_CHARACTERS:
            out.append("\\u%04x" % code)
        else:
            out.append(ch)
    return "".join(out)


# How much of a long line is shown before and after the point where the outputs part.
CONTEXT = 70


def shown_line(data, start, at):
    """The line of data that starts at start, made visible, with '$' for its newline, cut to
    CONTEXT bytes on either side of offset at; and where at is in the text shown."""
    if start > len(data) or (start == len(data) and (start == 0 or data[start - 1:start] == b"\n")):
        return "(none: the output has ended)", 0
    end = data.find(b"\n", start, at + CONTEXT + 1)
    cut_end = end < 0 and len(data) > at + CONTEXT
    stop = at + CONTEXT if cut_end else (len(data) if end < 0 else end)
    first = max(start, at - CONTEXT)
    text = ("..." if first > start else "") + visible(data[first:at])
    caret = len(text)
    text += visible(data[at:stop])
    if cut_end:
        return text + "...", caret
    if end < 0:
        return text + "   (no newline at the end of the output)", caret
    return text + "$", caret


class Difference:
    def __init__(self, line, actual_line, column, what, expected, actual, caret):
        self.line, self.actual_line, self.column, self.what = line, actual_line, column, what
        self.expected, self.actual, self.caret = expected, actual, caret

    def summary(self):
        where = "line %d" % self.line
        if self.actual_line != self.line:
            where += " (line %d of the output)" % self.actual_line
        return "%s, column %d: %s" % (where, self.column, self.what)

    def lines(self):
        return [self.summary(),
                "expected: " + self.expected,
                "actual:   " + self.actual,
                "          " + " " * self.caret + "^"]


def _describe(expected, actual):
    """What differs at a point, from the bytes that follow it in each output."""
    def one(data):
        if not data:
            return "the end of the output"
        if data[:1] == b"\n":
            return "the end of the line"
        if data[:2] == b"\r\n":
            return "a carriage return at the end of the line"
        return "'%s'" % visible(data[:1])
    return "expected %s, found %s" % (one(expected), one(actual))


def _at(expected, actual, e, a):
    """The Difference at offset e of expected and a of actual, both inside lines that agree up
    to there (up to the blanks forgiven)."""
    e_start = expected.rfind(b"\n", 0, e) + 1
    a_start = actual.rfind(b"\n", 0, a) + 1
    shown_expected = shown_line(expected, e_start, e)[0]
    shown_actual, caret = shown_line(actual, a_start, a)
    return Difference(expected.count(b"\n", 0, e) + 1, actual.count(b"\n", 0, a) + 1,
                      a - a_start + 1, _describe(expected[e:e + 2], actual[a:a + 2]),
                      shown_expected, shown_actual, caret)


def _common(x, y, i, j):
    """The length of the common prefix of x[i:] and y[j:], found by halves: outputs written
    without end run to megabytes."""
    low, high = 0, min(len(x) - i, len(y) - j)
    while low < high:
        middle = (low + high + 1) // 2
        if x[i:i + middle] == y[j:j + middle]:
            low = middle
        else:
            high = middle - 1
    return low


def _lines(data):
    """The lines of data, those left empty at the end (by blanks forgiven) left out."""
    lines = data.split(b"\n")
    while lines and lines[-1].rstrip(_TRAILING) == b"":
        lines.pop()
    return lines


def first_difference(expected, actual, mode):
    """None when the outputs agree in mode, or else the Difference where they first part."""
    if mode == "exact":
        if expected == actual:
            return None
        i = _common(expected, actual, 0, 0)
        return _at(expected, actual, i, i)
    if mode == "trailing":
        e_lines, a_lines = _lines(expected), _lines(actual)
        e = a = 0
        for number in range(max(len(e_lines), len(a_lines))):
            el = e_lines[number].rstrip(_TRAILING) if number < len(e_lines) else None
            al = a_lines[number].rstrip(_TRAILING) if number < len(a_lines) else None
            if el != al:
                if el is None or al is None:
                    return _at(expected, actual, e, a)
                # Where the bytes part: a blank that one line keeps at its end is shared up to
                # there, and the other's text after it is the difference.
                i = _common(e_lines[number], a_lines[number], 0, 0)
                return _at(expected, actual, e + i, a + i)
            e += len(e_lines[number]) + 1
            a += len(a_lines[number]) + 1
        return None
    e_tokens, a_tokens = list(_TOKEN.finditer(expected)), list(_TOKEN.finditer(actual))
    for number in range(max(len(e_tokens), len(a_tokens))):
        et = e_tokens[number] if number < len(e_tokens) else None
        at = a_tokens[number] if number < len(a_tokens) else None
        if et is None or at is None or et.group() != at.group():
            # Inside the tokens where they part; an output out of tokens just after its last.
            if et is not None and at is not None:
                i = _common(et.group(), at.group(), 0, 0)
                e, a = et.start() + i, at.start() + i
            else:
                last_e = e_tokens[number - 1].end() if number else 0
                last_a = a_tokens[number - 1].end() if number else 0
                e = et.start() if et else last_e
                a = at.start() if at else last_a
            d = _at(expected, actual, e, a)
            d.what = "token %d: expected %s, found %s" % (
                number + 1, "'%s'" % visible(et.group()) if et else "no more tokens",
                "'%s'" % visible(at.group()) if at else "no more tokens")
            return d
    return None
