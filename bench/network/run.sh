#!/bin/sh
# bench/network/run.sh [build folder] [rounds]: the network benchmark in a network
# namespace of its own (no root; nothing leaves it), with Debian's coturn as the relay.
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../tests/support/isolatednetwork.sh" "$build/bench/bench_network" "${2:-3}"
