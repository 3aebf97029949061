"""Reads and writes the transcript table: cases of input bytes, exact output bytes and status.

Format, one case after another:

    === name: why the case exists
    --- args --explain --check "0 1 2"     (optional: the program's arguments, as a shell splits them)
    --- input
    <lines>
    --- output
    <lines>
    --- stderr                             (optional: standard error; without it, none)
    <lines>
    --- file NAME                          (optional: a file the run must leave, and its bytes)
    --- infile NAME                        (optional: a file put in the run's folder before it
                                            starts, such as the walk of --check-walk)
    <lines>
    --- status N

Every body line stands for its text and a newline; a line that reads exactly
"\\ No newline at end of file" (as in a unified diff) takes back the newline before it.
Inside body lines \\\\, \\r, \\t, \\0 and \\xNN stand for one byte each. Lines starting
with '#' before the first case are comments. "@PROJECT_VERSION@" in a body stands for the
version that project() in CMakeLists.txt gives, so that the version is typed in one place only.
"""

import os
import re
import shlex

NO_EOL = "\\ No newline at end of file"
_ESCAPE = re.compile(rb"\\(x[0-9A-Fa-f]{2}|.)")
_SIMPLE = {b"\\": b"\\", b"r": b"\r", b"t": b"\t", b"0": b"\0", b"n": b"\n"}


def _unescape(line):
    def one(match):
        code = match.group(1)
        if code.startswith(b"x") and len(code) == 3:
            return bytes([int(code[1:], 16)])
        if code in _SIMPLE:
            return _SIMPLE[code]
        raise ValueError("unknown escape \\%s (the escapes are \\\\, \\r, \\t, \\0, \\n and "
                         "\\xNN)" % code.decode("latin-1"))

    return _ESCAPE.sub(one, line)


def project_version():
    # Only a table of the source tree has the placeholder: this file is grade/toposort_grade/.
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(toposort VERSION ([0-9.]+)", f.read()).group(1)


def _body(lines):
    """The bytes of body lines, each (its line number, its bytes); a fault raises ValueError
    with the number of the line it is in."""
    data = b""
    for number, line in lines:
        if line == NO_EOL.encode():
            if not data.endswith(b"\n"):
                raise _LineError(number, "%r takes back a newline, and there is none before it"
                                 % NO_EOL)
            data = data[:-1]
        else:
            try:
                data += _unescape(line) + b"\n"
            except ValueError as e:
                raise _LineError(number, str(e)) from None
    if b"@PROJECT_VERSION@" in data:
        data = data.replace(b"@PROJECT_VERSION@", project_version().encode())
    return data


class _LineError(ValueError):
    def __init__(self, number, what):
        super().__init__(what)
        self.number, self.what = number, what


class Case:
    def __init__(self, name, why, line):
        self.name, self.why, self.line = name, why, line
        self.input = self.output = self.status = None
        self.args = []
        self.stderr = None
        self.files = {}
        self.infiles = {}


def parse(path, own=False):
    """[Case] of the table at path. own: a teacher's cases for the grading kit, where the
    output and status may be left to the reference and "--- group NAME" puts a case in a
    group (case.group, None without it)."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    cases, case, section, body = [], None, None, []

    def fault(number, what):
        where = "%s:%d: " % (path, number)
        if case is not None:
            where += "case %s: " % (case.name or "(no name, line %d)" % case.line)
        return ValueError(where + what)

    def close_section():
        if section is None:
            return
        try:
            data = _body(body)
        except _LineError as e:
            raise fault(e.number, e.what) from None
        if section.startswith("file "):
            case.files[section[len("file "):]] = data
        elif section.startswith("infile "):
            case.infiles[section[len("infile "):]] = data
        else:
            setattr(case, section, data)

    sections = "input, output, status, args, stderr, file NAME, infile NAME" + (
        ", group NAME" if own else "")
    for number, line in enumerate(lines, 1):
        text = line.decode("utf-8", "replace")
        if text.startswith("=== "):
            close_section()
            section, body = None, []
            name, _, why = text[4:].partition(":")
            case = Case(name.strip(), why.strip(), number)
            case.group = None
            cases.append(case)
        elif text.startswith("--- ") and case is not None:
            close_section()
            section, body = None, []
            words = text[4:].split()
            if not words:
                raise fault(number, "a section's line names no section; the sections are "
                            + sections)
            if words[0] in ("input", "output", "stderr") and len(words) == 1:
                if getattr(case, words[0]) is not None:
                    raise fault(number, "a second --- %s" % words[0])
                section = words[0]
            elif words[0] in ("file", "infile") and len(words) == 2:
                section = words[0] + " " + words[1]
            elif words[0] == "args":
                try:
                    case.args = shlex.split(text[4:])[1:]
                except ValueError as e:
                    raise fault(number, "the arguments can't be split as a shell splits them: "
                                "%s" % e) from None
            elif words[0] == "status" and len(words) == 2:
                try:
                    case.status = int(words[1])
                except ValueError:
                    raise fault(number, "the status %r is not a number" % words[1]) from None
            elif own and words[0] == "group" and len(words) == 2:
                case.group = words[1]
            else:
                raise fault(number, "unknown section %r; the sections are %s" % (text, sections))
        elif section is not None:
            body.append((number, line))
        elif case is None and (text.startswith("#") or not text.strip()):
            continue
        elif not text.strip():
            continue
        else:
            raise fault(number, "text outside a section (a section starts with a line '--- "
                        "NAME', a case with '=== NAME: WHY')")
    close_section()
    case = None
    names = set()
    for c in cases:
        what = None
        if not c.name:
            what = "a case without a name ('=== NAME: WHY')"
        elif not c.why:
            what = "case %s has no why after its name ('=== %s: WHY')" % (c.name, c.name)
        elif c.input is None:
            what = "case %s has no --- input" % c.name
        elif own and c.output is not None and c.status is None:
            what = ("case %s has an output without --- status (give both, or neither to take "
                    "the reference's)" % c.name)
        elif own and c.status is not None and c.output is None:
            what = ("case %s has a status without --- output (give both, or neither to take "
                    "the reference's)" % c.name)
        elif not own and c.output is None:
            what = "case %s has no --- output" % c.name
        elif not own and c.status is None:
            what = "case %s has no --- status" % c.name
        elif c.name in names:
            what = "case %s twice" % c.name
        if what:
            raise ValueError("%s:%d: %s" % (path, c.line, what))
        names.add(c.name)
    return cases


def put_infiles(case, folder):
    """Writes the case's input files into the folder where it runs."""
    for name, data in case.infiles.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def escape_line(data):
    """One line of bytes as the table writes it."""
    out = []
    for b in data:
        ch = bytes([b])
        if ch == b"\\":
            out.append("\\\\")
        elif ch == b"\r":
            out.append("\\r")
        elif ch == b"\t":
            out.append("\\t")
        elif ch == b"\0":
            out.append("\\0")
        elif b < 0x20 or b >= 0x7F:
            out.append("\\x%02x" % b)
        else:
            out.append(ch.decode())
    return "".join(out)


def format_body(data):
    """Bytes as body lines of the table (the inverse of _body)."""
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
        return [escape_line(l) for l in lines]
    return [escape_line(l) for l in lines] + [NO_EOL]
