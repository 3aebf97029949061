#!/usr/bin/env python3
"""The line that announces the search goes out before the search starts, so that a learner who
entered a large graph reads it while the search runs rather than after it: with 10,000,000
vertices that is most of a second on a fast machine.

Standard output is a packet pipe (O_DIRECT): every write of the program stays a packet of its
own, however late the reader gets to run, so the verdict doesn't depend on the machine's load.
The line must end a write, and the order's heading, which follows the search, come in a later
one.

usage: ready_before_search.py PROGRAM
"""

import os
import select
import subprocess
import sys

import waiting

SESSION = b"10000000\n-1 -1\n"
READY = b"\nReady to perform topological sort\n"
HEADING = b"The Topological order is: \n"


def main():
    try:
        read_end, write_end = os.pipe2(os.O_DIRECT)
    except (AttributeError, OSError) as e:
        print("skipped: no packet pipes here (%s)" % e)
        return 77
    proc = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=write_end)
    os.close(write_end)
    proc.stdin.write(SESSION)
    proc.stdin.close()
    packets = []
    while True:
        if not select.select([read_end], [], [], waiting.DEADLINE)[0]:
            proc.kill()
            print("FAIL: nothing written for %g s" % waiting.DEADLINE)
            return 1
        packet = os.read(read_end, 65536)  # a packet is at most 4 KiB; a shorter read loses some
        if not packet:
            break
        packets.append(packet)
    os.close(read_end)
    status = proc.wait(timeout=waiting.DEADLINE)
    output = b"".join(packets)
    if status != 0 or READY not in output or HEADING not in output:
        print("FAIL: status %d, output begins %r" % (status, output[:300]))
        return 1
    ready = next(i for i, p in enumerate(packets) if READY in p)
    if not packets[ready].endswith(READY) or HEADING in packets[ready]:
        print("FAIL: the line before the search is held back; it goes out in the write %r"
              % packets[ready][:200])
        return 1
    print("the line before the search goes out in a write of its own, before the order's heading")
    return 0


if __name__ == "__main__":
    sys.exit(main())
