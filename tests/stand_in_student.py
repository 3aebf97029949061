#!/usr/bin/env python3
"""A student's program in Python for the grading kit's deep group: the dialogue on well-formed
input, its search recursive when the file's name starts with "recursive", else with a stack of
its own."""

import os
import sys

RECURSIVE = os.path.basename(sys.argv[0]).startswith("recursive")


def main():
    tokens = sys.stdin.read().split()
    at = [0]

    def read():
        if at[0] >= len(tokens):
            return -1
        at[0] += 1
        return int(tokens[at[0] - 1])

    out = []
    put = out.append
    put("Directed Graphs - Topological Sort via DFS (Solution) \n")
    put(" How many nodes do you want in your graph(ex: 3)? ")
    n = read()
    put("NOTE: All vertex IDs must be from zero to %d (inclusive)\n" % (n - 1))
    put("Enter pairs of ids, or any negative pair of values when done entering pairs ( ex: "
        "0 1 1 2 2 3 -1 -1 )\n")
    adj = [[] for _ in range(n)]
    while True:
        put("\nEnter 2 vertex IDs (an edge pair), each between 0 and %d (separated by a space, "
            "then return): " % (n - 1))
        x, y = read(), read()
        if x < 0 or y < 0:
            break
        if y in adj[x]:
            put("addAdj(): duplicate adjacency %d already exists for %d. Ignorning add for %d\n"
                % (y, x, y))
        else:
            adj[x].append(y)
        put("\nAdjacencies: All Vertices and their respective adj lists:\n")
        for v in range(n):
            put("%d-> %s\n" % (v, "".join("%d, " % w for w in adj[v])))
    put("\nReady to perform topological sort\n")
    visited, finished = [False] * n, []

    def dfs(v):
        visited[v] = True
        for w in adj[v]:
            if not visited[w]:
                dfs(w)
        finished.append(v)

    def search(root):
        stack = [(root, iter(adj[root]))]
        visited[root] = True
        while stack:
            v, edges = stack[-1]
            for w in edges:
                if not visited[w]:
                    visited[w] = True
                    stack.append((w, iter(adj[w])))
                    break
            else:
                finished.append(v)
                stack.pop()

    for v in range(n):
        if not visited[v]:
            (dfs if RECURSIVE else search)(v)
    put("The Topological order is: \n")
    put("".join("%d, " % v for v in reversed(finished)))
    sys.stdout.write("".join(out))


main()
