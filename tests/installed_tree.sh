#!/bin/sh
# Checks an installed tree: the program runs a transcript case there, and man finds and renders
# its page, which lints clean.
#   installed_tree.sh PREFIX TRANSCRIPT_TABLE      (PREFIX holds bin/ and share/man/)
#   installed_tree.sh --install BUILD_DIR TABLE    installs BUILD_DIR into a temporary prefix first
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "$1" = --install ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cmake --install "$2" --prefix "$tmp" >/dev/null
  prefix=$tmp
  shift
else
  prefix=$1
fi
table=$2
for tool in man groff; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: checking the installed page needs $tool (man-db, groff-base)"
    exit 77
  fi
done

python3 "$here/run_transcripts.py" "$prefix/bin/toposort" "$table" --only walkthrough

page=$(man -M "$prefix/share/man" -w toposort)
case "$page" in
  "$prefix"/share/man/man1/toposort.1*) echo "man finds $page" ;;
  *) echo "FAIL: man -w gives '$page'"; exit 1 ;;
esac
rendered=$(MANWIDTH=80 man -M "$prefix/share/man" toposort 2>&1)
for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
  if ! printf '%s\n' "$rendered" | grep -q "^$heading"; then
    echo "FAIL: the rendered page has no $heading section"
    exit 1
  fi
done
case "$page" in
  *.gz) warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1) ;;
  *) warnings=$(groff -man -ww -z "$page" 2>&1) ;;
esac
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns about the page:"
  echo "$warnings"
  exit 1
fi
echo "the installed program and its page are in order"
