#!/bin/sh
# Checks an installed tree: the program runs a transcript case there, and man finds and renders
# its page, which lints clean; the grading kit grades it there, and its page lints clean too.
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

# The grading kit beside it, which finds that program as its reference and its own files in
# share/toposort-grade; and its page.
if ! graded=$("$prefix/bin/toposort-grade" --only walkthrough,order "$prefix/bin/toposort"); then
  printf '%s\n' "$graded"
  echo "FAIL: the installed toposort-grade doesn't pass the installed toposort"
  exit 1
fi
printf '%s\n' "$graded" | tail -n 3
page=$(man -M "$prefix/share/man" -w toposort-grade)
case "$page" in
  "$prefix"/share/man/man1/toposort-grade.1*) echo "man finds $page" ;;
  *) echo "FAIL: man -w toposort-grade gives '$page'"; exit 1 ;;
esac
warnings=$(gzip -dcf "$page" | groff -man -ww -z 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns about the page of toposort-grade:"
  echo "$warnings"
  exit 1
fi
echo "the installed program, the grading kit and their pages are in order"
