#!/usr/bin/env python3
"""Types a session into the program on a pseudo-terminal, as a person would: each answer only
after its prompt has appeared. A prompt held back in a buffer makes the wait run out."""

import os
import pty
import select
import subprocess
import sys
import termios
import time

PAIR_PROMPT = ("\nEnter 2 vertex IDs (an edge pair), each between 0 and 2 "
               "(separated by a space, then return): ")
LISTING_HEAD = "\nAdjacencies: All Vertices and their respective adj lists:\n"

# (text that must be on the screen, what the person types next)
STEPS = [
    ("Directed Graphs - Topological Sort via DFS (Solution) \n"
     " How many nodes do you want in your graph(ex: 3)? ", "3\n"),
    ("NOTE: All vertex IDs must be from zero to 2 (inclusive)\n"
     "Enter pairs of ids, or any negative pair of values when done entering pairs "
     "( ex: 0 1 1 2 2 3 -1 -1 )\n" + PAIR_PROMPT, "0 1\n"),
    (LISTING_HEAD + "0-> 1, \n1-> \n2-> \n" + PAIR_PROMPT, "oops\n"),
    ("That's not an integer - please try again: ", "1\n"),
    # One id typed: the program must wait for the second without a new prompt.
    (None, "2\n"),
    (LISTING_HEAD + "0-> 1, \n1-> 2, \n2-> \n" + PAIR_PROMPT, "-1 -1\n"),
    ("\nReady to perform topological sort\nThe Topological order is: \n0, 1, 2, ", None),
]
WAIT = 5.0


def main():
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[3] &= ~termios.ECHO  # only the program's own output on the screen
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    proc = subprocess.Popen([sys.argv[1]], stdin=slave, stdout=slave, stderr=slave,
                            close_fds=True)
    os.close(slave)
    screen = b""

    def read_for(seconds):
        nonlocal screen
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                return
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the program has ended and closed the terminal
                return
            if not chunk:
                return
            screen += chunk

    expected = ""
    for want, answer in STEPS:
        if want is None:
            # Nothing new may appear while the pair is half typed.
            read_for(0.3)
        else:
            expected += want
            deadline = time.monotonic() + WAIT
            while screen.replace(b"\r\n", b"\n").decode() != expected:
                if time.monotonic() > deadline or not expected.startswith(
                        screen.replace(b"\r\n", b"\n").decode()):
                    break
                read_for(0.05)
        shown = screen.replace(b"\r\n", b"\n").decode()
        if shown != expected:
            print("before typing %r the screen should read\n%r\nbut reads\n%r"
                  % (answer, expected, shown))
            proc.kill()
            return 1
        if answer is not None:
            os.write(master, answer.encode())
    status = proc.wait(timeout=WAIT)
    read_for(0.2)
    if screen.replace(b"\r\n", b"\n").decode() != expected or status != 0:
        print("at the end: status %d, screen %r" % (status, screen))
        return 1
    print("every prompt was on the screen before its answer was typed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
