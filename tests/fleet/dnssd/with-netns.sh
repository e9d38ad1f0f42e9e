#!/usr/bin/env bash
# Runs a test binary inside a network namespace of its own with a private system bus, so DNS-SD over a
# private avahi-daemon (which the binary starts and stops itself) stays on the namespace's loopback.
# Everything started here is stopped by pid and the namespace deleted on the way out. Without root or
# namespaces it exits 77, which ctest reports as skipped.
set -u
binary=$1; shift
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || ! command -v avahi-daemon >/dev/null || ! command -v unshare >/dev/null; then
  echo "SKIP: needs root, iproute2, util-linux's unshare and avahi-daemon to make a network namespace with its own DNS-SD"
  exit 77
fi
ns=kestrova-dnssd-$$
if ! ip netns add "$ns" 2>/dev/null; then
  echo "SKIP: cannot make a network namespace here (ip netns add failed)"
  exit 77
fi
dir=$(mktemp -d)
bus_pid=
cleanup() {
  # Whatever a crashed test left in the namespace (its daemon, a peer), by pid.
  for pid in $(ip netns pids "$ns" 2>/dev/null); do [ "$pid" != "$bus_pid" ] && kill "$pid" 2>/dev/null; done
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
  ip netns del "$ns" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
ip -n "$ns" link set lo up
ip -n "$ns" link set lo multicast on
cat > "$dir/bus.conf" <<CONF
<busconfig><type>system</type><listen>unix:path=$dir/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_type="method_call"/>
<allow send_destination="*"/><allow receive_type="*"/></policy></busconfig>
CONF
cat > "$dir/avahi.conf" <<CONF
[server]
allow-interfaces=lo
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
[publish]
publish-hinfo=no
publish-workstation=no
CONF
ip netns exec "$ns" dbus-daemon --config-file="$dir/bus.conf" --nofork 2>/dev/null &
bus_pid=$!
for _ in $(seq 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/bus
export KESTROVA_TEST_AVAHI_CONF=$dir/avahi.conf
ip netns exec "$ns" "$binary" "$@"
