#!/usr/bin/env bash
# qmllint over every QML module of the build in $1; fails on any warning in our own files, naming each.
set -u
build=$1
out=$(cmake --build "$build" --target all_qmllint 2>&1)
status=$?
warnings=$(printf '%s\n' "$out" | grep -A2 '^Warning: ')
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  echo "qmllint: $(printf '%s\n' "$out" | grep -c '^Warning: ') warnings" >&2
  exit 1
fi
[ $status -eq 0 ] || { printf '%s\n' "$out" | tail -20; exit $status; }
echo "qmllint: every module clean"
