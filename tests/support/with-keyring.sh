#!/bin/sh
# Runs a test program against its own unlocked gnome-keyring on a private session bus. The keyring's
# files and sockets live in a temporary folder, never in the real home; the daemon ends with its bus.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# The test must stay on this bus, where the keyring is, not start one of its own.
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" KESTROVA_TEST_KEEP_BUS=1
dbus-run-session -- sh -c '
  printf test | gnome-keyring-daemon --login >/dev/null 2>&1
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
  exec "$@"' keyring "$@"
