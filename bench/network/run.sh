#!/bin/sh
# bench/network/run.sh [build folder] [rounds]: the network benchmark in a network
# namespace of its own (no root; nothing leaves it), with Debian's coturn as the relay and
# Debian's Chromium as the viewer of its browser rows (installed here when missing; no
# other browser is ever fetched). MIRAVA_BENCH_PARTS=loss,browser,rate picks the parts.
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v chromium >/dev/null 2>&1; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "bench/network: installing Debian's chromium for the browser rows"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium >/dev/null ||
    echo "bench/network: chromium could not be installed; the browser rows are skipped"
fi
exec "$here/../../tests/support/isolatednetwork.sh" "$build/bench/bench_network" "${2:-3}"
