#!/usr/bin/env python3
"""Types a session into the program on a pseudo-terminal, as a person would: each answer only
after its prompt has appeared. A prompt held back in a buffer makes the wait run out, after
waiting.DEADLINE, which no prompt comes near on any machine."""

import os
import pty
import select
import subprocess
import sys
import termios
import time

import waiting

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
        """Adds what the program writes within `seconds` to the screen; False once it has
        ended and everything it wrote is read."""
        nonlocal screen
        deadline = time.monotonic() + seconds
        while True:
            ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                return True
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the program has ended and closed the terminal
                return False
            if not chunk:
                return False
            screen += chunk

    def bytes_read():
        try:
            with open("/proc/%d/io" % proc.pid) as f:
                return int(f.read().split("rchar:")[1].split()[0])
        except (OSError, IndexError, ValueError):
            return None

    start = None  # bytes read before the first read of the terminal: the libraries loaded

    def waits_having_read(count):
        """Waits until the program sits in a read of its terminal, having read `count` bytes of
        it; False where this system can't tell."""
        nonlocal start
        deadline = time.monotonic() + waiting.DEADLINE
        while time.monotonic() < deadline:
            waits, done = waiting.in_read_of_stdin(proc.pid), bytes_read()
            if waits is None or done is None:
                return False
            if waits:
                start = done if start is None else start
                if done - start == count:
                    return True
            time.sleep(0.01)
        return False

    expected, typed = "", 0
    for want, answer in STEPS:
        if want is None:
            # Nothing new may appear while the pair is half typed: once the program has read
            # the first id and waits for the second, the screen must be as it was.
            if waits_having_read(typed):
                read_for(0)
        else:
            expected += want
            deadline = time.monotonic() + waiting.DEADLINE
            while screen.replace(b"\r\n", b"\n").decode() != expected:
                if time.monotonic() > deadline or not expected.startswith(
                        screen.replace(b"\r\n", b"\n").decode()):
                    break
                if not read_for(0.05):
                    break
        shown = screen.replace(b"\r\n", b"\n").decode()
        if shown != expected:
            print("before typing %r the screen should read\n%r\nbut reads\n%r"
                  % (answer, expected, shown))
            proc.kill()
            return 1
        if answer is not None:
            if typed == 0:
                waits_having_read(0)
            os.write(master, answer.encode())
            typed += len(answer)
    status = proc.wait(timeout=waiting.DEADLINE)
    read_for(waiting.DEADLINE)  # up to the end of what it wrote, which comes at once
    if screen.replace(b"\r\n", b"\n").decode() != expected or status != 0:
        print("at the end: status %d, screen %r" % (status, screen))
        return 1
    print("every prompt was on the screen before its answer was typed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
