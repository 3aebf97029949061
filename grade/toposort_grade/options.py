"""The command line: the options as given (their words are checked in checks.py), how the
operands go with them, and the options that the autograder passes on."""

import argparse
import os

from . import VERSION, compare
from .grading import LEAST_TIMEOUT, SHRUNK, TIME_FACTOR

def parse_args(argv, groups):
    """The options as given, their words unchecked (see checks.py), and the parser."""
    parser = argparse.ArgumentParser(
        prog="toposort-grade", usage="%(prog)s [OPTION]... PROGRAM|FOLDER...",
        description="Grades programs of the toposort dialogue against the reference toposort: "
                    "the dialogue's cases of the transcript table and generated sessions.",
        epilog="Exit status: 0 when every program passes every case, 1 when any fails, "
               "2 for bad usage. Groups: %s. See toposort-grade(1)." % ", ".join(groups))
    parser.add_argument("programs", nargs="*", metavar="PROGRAM|FOLDER",
                        help="a program to grade, or a folder that holds it (see --program)")
    parser.add_argument("--reference", metavar="PATH",
                        help="the reference toposort (default: the one beside the kit)")
    parser.add_argument("--mode", choices=list(compare.MODES), default="exact",
                        help="exact (the default), trailing or tokens")
    parser.add_argument("--only", action="append", metavar="GROUP[,GROUP]",
                        help="run only the cases of these groups (repeatable)")
    parser.add_argument("--cases", action="append", metavar="FILE",
                        help="the teacher's own cases, in the transcript table's format; the "
                             "reference gives their output (repeatable)")
    parser.add_argument("--points", action="append", metavar="GROUP=N",
                        help="the group is worth N points, shared by its cases (repeatable; "
                             "a case of another group is worth 1)")
    parser.add_argument("--generate", default="100", metavar="N",
                        help="generated sessions (default 100)")
    parser.add_argument("--seed", default="1", metavar="S",
                        help="seed of the generated sessions (default 1)")
    parser.add_argument("--timeout", metavar="SECONDS",
                        help="time limit of each case (default: %d times the reference's time "
                             "on it, at least %g s)" % (TIME_FACTOR, LEAST_TIMEOUT))
    parser.add_argument("--output-limit", default=str(1 << 20), metavar="BYTES",
                        help="the most a case may write (default 1048576)")
    parser.add_argument("--jobs", default=str(len(os.sched_getaffinity(0))), metavar="N",
                        help="programs graded at once, and runs of the reference at the start "
                             "(default: one per core)")
    parser.add_argument("--program", default="toposort", metavar="NAME",
                        help="the program inside each FOLDER (default toposort)")
    parser.add_argument("--build", metavar="COMMAND",
                        help="a shell command run in each program's folder before grading")
    parser.add_argument("--sandbox", choices=["auto", "bwrap", "limits"], default="auto",
                        help="how each program is confined: bwrap (bubblewrap and resource "
                             "limits), limits (resource limits alone) or auto (the default: "
                             "bwrap where it works)")
    parser.add_argument("--csv", metavar="FILE", help="write the class's table to FILE")
    parser.add_argument("--gradescope", metavar="FILE",
                        help="write Gradescope's results.json for the one program to FILE")
    parser.add_argument("--visibility", action="append", metavar="GROUP=WHEN",
                        help="when Gradescope shows the group's tests: visible, hidden, "
                             "after_due_date or after_published (default: the table's cases "
                             "visible, generated sessions after_published)")
    parser.add_argument("--gradescope-autograder", metavar="FILE.zip",
                        help="write Gradescope's autograder (setup.sh, run_autograder, the "
                             ".deb) to FILE.zip, which grades with these options, and grade "
                             "nothing")
    parser.add_argument("--deb", metavar="FILE",
                        help="the .deb for --gradescope-autograder (default: the "
                             "toposort_*.deb beside the kit, as cpack makes it)")
    parser.add_argument("--details", metavar="N",
                        help="show the difference in full for the first N failing cases of "
                             "each program, one line for the rest (default: all)")
    parser.add_argument("--shrink-all", action="store_true",
                        help="shrink every failing generated session shown, not only the "
                             "first %d of each program" % SHRUNK)
    parser.add_argument("--list", action="store_true", help="list the groups and cases")
    parser.add_argument("--version", action="version", version="toposort-grade " + VERSION)
    words, named = operands_as_given(parser, argv)
    args = parser.parse_args(words)
    args.programs = [named.get(word, word) for word in args.programs]
    return parser, args


def operands_as_given(parser, argv):
    """argv with each word that names an existing file or folder, starts with '-' and is no
    option put where argparse takes it for an operand, and the words put there: a glob of the
    class's folders hands over a folder named -rf as it hands over any other."""
    takes_value = {option: action.nargs != 0 for action in parser._actions
                   for option in action.option_strings}
    words, named, value_next = [], {}, False
    for number, word in enumerate(argv):
        if value_next or word == "--":
            words += argv[number:] if word == "--" and not value_next else [word]
            if word == "--" and not value_next:
                break
            value_next = False
            continue
        option = word.split("=", 1)[0]
        known = [o for o in takes_value if o == option or (option.startswith("--")
                                                             and o.startswith(option))]
        if word.startswith("-") and not known and word != "-" and os.path.lexists(word):
            # A NUL is in no word of a command line: this one can't be taken for another.
            named["\0%d" % number] = word
            word = "\0%d" % number
        elif known and "=" not in word and len(known) == 1 and takes_value[known[0]]:
            value_next = True
        words.append(word)
    return words, named


def usage_problems(args):
    """The problems of how the operands go with the options."""
    problems = []
    if not args.programs and not args.list and args.gradescope_autograder is None:
        problems.append("no program to grade")
    if args.gradescope_autograder is not None and args.programs:
        problems.append("--gradescope-autograder writes the autograder and grades nothing: "
                        "give no program")
    if args.gradescope and len(args.programs) != 1:
        problems.append("--gradescope writes the results of one program: give one")
    return problems



# The options that the autograder's own command line leaves out or sets itself.
NOT_PASSED_ON = {"programs", "reference", "csv", "gradescope", "gradescope_autograder", "deb",
                 "cases", "jobs", "list", "help", "version"}


def autograder_options(parser, argv, args):
    """The words of toposort-grade's command line in run_autograder: the options given here,
    with the teacher's cases where setup.sh finds them, and a build of C++ by default."""
    given = parser.parse_args(argv)
    words, own = [], []
    for action in parser._actions:
        if not action.option_strings or action.dest in NOT_PASSED_ON:
            continue
        value = getattr(given, action.dest)
        if value is None or value == action.default or value is False:
            continue
        option = action.option_strings[-1]
        if value is True:
            words.append(option)
        elif isinstance(value, list):
            for item in value:
                words += [option, item]
        else:
            words += [option, value]
    if given.build is None:
        words = ["--build", DEFAULT_BUILD] + words
    for number, path in enumerate(args.cases or (), 1):
        name = "cases-%d.txt" % number
        own.append((name, path))
        words += ["--cases", "/autograder/source/" + name]
    return words, own


DEFAULT_BUILD = "g++ -std=c++17 -O2 -o toposort *.cpp"
