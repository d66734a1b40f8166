#!/usr/bin/env bash
# bench/home/run.sh [build dir] [rounds] [counts]: the home grid against a bare GridView, both
# against the reference server seeded so that the default search has over 10 000 results,
# under the same X server (a private Xvfb when there is no DISPLAY), in a home of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-5}
tmp=$(mktemp -d /tmp/mirava-bench.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/.config XDG_DATA_HOME=$tmp/.local/share
export XDG_CACHE_HOME=$tmp/.cache XDG_RUNTIME_DIR=$tmp/run DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} QML2_IMPORT_PATH=$build/bin MIRAVA_BIN_DIR=$build/bin
. "$top/tests/support/server.sh"
set +e
SAMPLE_CHANNELS=${SAMPLE_CHANNELS:-10040} start_reference_server "$tmp/server" || exit 1
set -e
bench=("$build/bench/bench_home" "$rounds" "$MIRAVA_SERVER_URL" ${3:+"$3"})
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${bench[@]}"
else
  "${bench[@]}"
fi
