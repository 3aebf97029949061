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
        raise ValueError("unknown escape \\%s" % code.decode("latin-1"))

    return _ESCAPE.sub(one, line)


def project_version():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(toposort VERSION ([0-9.]+)", f.read()).group(1)


def _body(lines):
    data = b""
    for line in lines:
        if line == NO_EOL.encode():
            if not data.endswith(b"\n"):
                raise ValueError("no newline to take back")
            data = data[:-1]
        else:
            data += _unescape(line) + b"\n"
    if b"@PROJECT_VERSION@" in data:
        data = data.replace(b"@PROJECT_VERSION@", project_version().encode())
    return data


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

    def close_section():
        if section is None:
            return
        if section.startswith("file "):
            case.files[section[len("file "):]] = _body(body)
        elif section.startswith("infile "):
            case.infiles[section[len("infile "):]] = _body(body)
        else:
            setattr(case, section, _body(body))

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
            if words[0] in ("input", "output", "stderr") and len(words) == 1:
                section = words[0]
            elif words[0] in ("file", "infile") and len(words) == 2:
                section = words[0] + " " + words[1]
            elif words[0] == "args":
                case.args = shlex.split(text[4:])[1:]
            elif words[0] == "status" and len(words) == 2:
                try:
                    case.status = int(words[1])
                except ValueError:
                    raise ValueError("%s:%d: the status %r is not a number"
                                     % (path, number, words[1])) from None
            elif own and words[0] == "group" and len(words) == 2:
                case.group = words[1]
            else:
                raise ValueError("%s:%d: unknown section %r" % (path, number, text))
        elif section is not None:
            body.append(line)
        elif case is None and (text.startswith("#") or not text.strip()):
            continue
        elif not text.strip():
            continue
        else:
            raise ValueError("%s:%d: text outside a section" % (path, number))
    close_section()
    names = set()
    for c in cases:
        if own:
            if c.input is None or not c.name or not c.why or (c.output is None) != (
                    c.status is None):
                raise ValueError("%s:%d: case %r lacks its name, why or input, or has output "
                                 "without status or status without output"
                                 % (path, c.line, c.name))
        elif c.input is None or c.output is None or c.status is None or not c.why:
            raise ValueError("%s:%d: case %r lacks input, output, status or why"
                             % (path, c.line, c.name))
        if c.name in names:
            raise ValueError("%s:%d: case %r twice" % (path, c.line, c.name))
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
