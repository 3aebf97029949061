#!/bin/sh
# --help, --version, a bad command line, a --check-walk or answer file that can't be used and a
# --dot file that can't be written must not read standard input: a session piped in is left for whatever reads next. Standard input is a
# file whose offset the program shares with the `cat` after it, so any read by the program
# would show as bytes missing from cat's output.
#   options_leave_stdin.sh PROGRAM
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf '3\n0 1\n1 2\n-1 -1\n' >"$folder/session"
printf 'enter 0 at 1\n' >"$folder/bad-walk"
failed=0
for args in --help -h --version --frobnicate '--check x' 'extra operand' '--explain --check' \
    '--check-cycle x' '--check-walk /nonexistent/walk.txt' "--check-walk $folder" \
    "--check-walk $folder/bad-walk" '--check-walk -' '--check=@/dev/zero' \
    '--dot /nonexistent/g.dot' "--dot $folder/bad-walk --check-walk $folder/bad-walk"; do
  # shellcheck disable=SC2086
  { "$program" $args >/dev/null 2>&1; cat; } <"$folder/session" >"$folder/left"
  if ! cmp -s "$folder/session" "$folder/left"; then
    echo "FAIL toposort $args read standard input"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "standard input left unread by every such command line"
exit "$failed"
