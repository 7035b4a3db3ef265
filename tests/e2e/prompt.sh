#!/usr/bin/env bash
# The console prompt for the configuration file: a name that cannot be opened
# is reported, the user is asked again, and "q" ends the program with status 1.
# Usage: prompt.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; echo "--- stderr:"; cat err.txt; exit 1; }

status=0
printf 'nofile\nq\n' | timeout 30 "$prog" >out.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -qF 'Enter File Name: ' err.txt || fail 'no "Enter File Name: " prompt'
grep -qF 'Cannot open nofile.txt' err.txt || fail 'no "Cannot open nofile.txt"'
# The retry prompt ends with a blank before the line end.
grep -q '^Try again or Enter q to exit $' err.txt || fail 'no "Try again or Enter q to exit \n"'
[ ! -s out.txt ] || fail "unexpected standard output: $(cat out.txt)"

# A name too long for its buffer never overflows it: it is treated as a file
# that cannot be opened, and the retry prompt runs.
status=0
printf 'abcdefghijklmnopqrstuvwxyz0123456789\nq\n' | timeout 30 "$prog" >out.txt 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "long name: exit status $status, expected 1"
grep -qF 'NAME TOO LONG' err.txt || fail 'long name: not reported'
grep -q '^Try again or Enter q to exit $' err.txt || fail 'long name: no retry prompt'

echo "PASS"
