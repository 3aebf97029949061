"""Generated sessions of the dialogue, and the shrinking of one that a program fails.

A session is a vertex count, pairs of ids and an ending, each a token as typed, so that bad
input (a word, 12abc, a number beyond the 32-bit range, an id out of range) and the layout of
the lines are part of it. Session i of a seed is the same whatever the number asked for, so a
class is graded on the same sessions and a failure can be found again from its name.
"""

import random

# Tokens that aren't an id, and ids beyond the 32-bit range.
JUNK = ["x", "two", "1.5", "-", "99999999999", "-99999999999"]
# Counts just outside what the reference accepts, and at the ends of the 32-bit range.
EDGE_COUNTS = ["-1", "10000001", "2147483647", "-2147483648", "2147483648"]
ENDINGS = ("pair", "no-newline", "eof-mid-pair", "eof-after-pairs")


class Session:
    def __init__(self, count, pairs, layout, ending, last):
        self.count = count  # the count's token
        self.pairs = pairs  # [[x, y]], tokens
        self.layout = layout  # per pair: "line", "two-lines" or "joined" (the next on its line)
        self.ending = ending  # one of ENDINGS
        self.last = last  # the tokens of the ending: a negative pair, one id, or none

    def copy(self, **changes):
        s = Session(self.count, [list(p) for p in self.pairs], list(self.layout), self.ending,
                    list(self.last))
        for name, value in changes.items():
            setattr(s, name, value)
        return s

    def render(self):
        text = self.count + "\n"
        for (x, y), how in zip(self.pairs, self.layout):
            if how == "two-lines":
                text += "%s\n%s\n" % (x, y)
            elif how == "joined":
                text += "%s %s " % (x, y)
            else:
                text += "%s %s\n" % (x, y)
        if self.ending == "pair":
            text += " ".join(self.last) + "\n"
        elif self.ending == "no-newline":
            text += " ".join(self.last)
        elif self.ending == "eof-mid-pair":
            text += self.last[0] + "\n"
        return text.encode()


def generate(seed, number):
    """Session number (1 on) of seed."""
    rng = random.Random("%s:%d" % (seed, number))
    # The counts that matter most come round in every ten sessions; the rest are drawn.
    special = number % 10
    long_session = False
    if special == 0:
        n, count = 0, "0"
    elif special == 5:
        n, count = 1, "1"
    elif special == 7:
        n, count = 3, rng.choice(EDGE_COUNTS)
    elif special == 3:
        # A word is a count of 0; digits then letters are the digits.
        n = rng.randint(2, 5)
        count = rng.choice(["x", "%dabc" % n])
        n = 0 if count == "x" else n
    elif rng.random() < 0.15:
        long_session = True
        n = rng.randint(10, 30)
        count = str(n)
    else:
        n = rng.randint(2, 8)
        count = str(n)
    pairs = []
    for _ in range(rng.randint(40, 150) if long_session else rng.randint(0, 10)):
        if pairs and rng.random() < 0.1:
            pairs.append(list(rng.choice(pairs)))
            continue
        pair = [str(rng.randrange(n)) if n else "0" for _ in range(2)]
        r = rng.random()
        if r < 0.08:
            pair[rng.randrange(2)] = str(n + rng.choice([0, 0, 1, 7]))
        elif r < 0.13:
            side = rng.randrange(2)
            pair[side] = rng.choice(JUNK + [pair[side] + "abc"])
        pairs.append(pair)
    layout = [rng.choice(["line"] * 8 + ["two-lines", "joined"]) for _ in pairs]
    r = rng.random()
    ending = ("eof-mid-pair" if r < 0.08 else "eof-after-pairs" if r < 0.16
              else "no-newline" if r < 0.24 else "pair")
    if ending == "eof-mid-pair":
        last = [str(rng.randrange(max(n, 1)))]
    elif ending == "eof-after-pairs":
        last = []
    else:
        last = rng.choice([["-1", "-1"], ["-1", "-1"], ["-1", "0"], ["%d" % n, "-1"], ["-7", "-3"]])
    return Session(count, pairs, layout, ending, last)


def _smaller(token):
    """Smaller numbers to try in place of token, smallest first; none for a word."""
    try:
        value = int(token)
    except ValueError:
        return []
    if value > 0:
        return [str(v) for v in sorted({0, value // 2, value - 1}) if v < value]
    if value < -1:
        return ["-1"]
    return []


def shrink(session, fails, budget=150):
    """A smallest session that fails(session.render()) still accepts: fewer pairs first, then
    smaller numbers. fails is asked at most budget times; shrinking stops with what it has."""
    asked = [0]

    def still(candidate):
        if asked[0] >= budget:
            return False
        asked[0] += 1
        return fails(candidate.render())

    def fewer_pairs(s):
        # All of them first: many faults show without a single pair.
        chunk = max(len(s.pairs), 1)
        while s.pairs:
            i = 0
            while i < len(s.pairs):
                c = s.copy(pairs=s.pairs[:i] + s.pairs[i + chunk:],
                           layout=s.layout[:i] + s.layout[i + chunk:])
                if still(c):
                    s = c
                else:
                    i += chunk
            if chunk == 1:
                break
            chunk = max(chunk // 2, 1)
        return s

    def smaller_ids(s):
        # An id everywhere at once, so that an edge typed twice stays typed twice.
        for token in sorted({t for pair in s.pairs for t in pair}, key=lambda t: (len(t), t)):
            for smaller in _smaller(token):
                c = s.copy(pairs=[[smaller if t == token else t for t in pair] for pair in s.pairs])
                if still(c):
                    s = c
                    break
        return s

    def smaller_numbers(s):
        s = smaller_ids(s)
        places = [("count", None, None)] + [("pairs", i, j) for i in range(len(s.pairs))
                                            for j in range(2)]
        places += [("last", None, j) for j in range(len(s.last))]
        for where, i, j in places:
            improved = True
            while improved:
                improved = False
                token = (s.count if where == "count" else s.pairs[i][j]
                         if where == "pairs" else s.last[j])
                for smaller in _smaller(token):
                    c = s.copy()
                    if where == "count":
                        c.count = smaller
                    elif where == "pairs":
                        c.pairs[i][j] = smaller
                    else:
                        c.last[j] = smaller
                    if still(c):
                        s, improved = c, True
                        break
        return s

    session = fewer_pairs(session)
    # Then each number, the count first; smaller ids may let the count shrink, and a smaller
    # count make more pairs needless, so round again while anything changes.
    for _ in range(3):
        before = session.render()
        session = fewer_pairs(smaller_numbers(session))
        if session.render() == before:
            break
    return session
