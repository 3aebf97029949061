"""Writes the cases that toposort-grade ships: those of the transcript table that take no
arguments (the dialogue's own), in the table's format, so that the kit needs neither the rest of
the table nor the source tree. Run at build time, not shipped.

usage (in grade/): python3 -B -m toposort_grade.ship_cases TABLE OUT
"""

import os
import sys

from . import transcript_table


def main():
    table, out = sys.argv[1:]
    lines = ["# The dialogue's cases of tests/transcripts.txt, as toposort-grade ships them.", ""]
    for case in transcript_table.parse(table):
        if case.args or case.files or case.stderr or getattr(case, "infiles", None):
            continue
        lines.append("=== %s: %s" % (case.name, case.why))
        lines.append("--- input")
        lines += transcript_table.format_body(case.input)
        lines.append("--- output")
        lines += transcript_table.format_body(case.output)
        lines.append("--- status %d" % case.status)
        lines.append("")
    with open(out + ".new", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(out + ".new", out)


if __name__ == "__main__":
    main()
