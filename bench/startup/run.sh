#!/usr/bin/env bash
# bench/startup/run.sh [build dir] [rounds]: Mirava against an empty Qt Quick window, both
# started in turns under the same X server (a private Xvfb when there is no DISPLAY):
# time to the first frame, and, signed in to the reference server (started here on a
# free loopback port), time to Home with its first page of tiles drawn with their
# pictures, and the resident memory there.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-15}
tmp=$(mktemp -d /tmp/mirava-bench.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$tmp/run DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} QML2_IMPORT_PATH=$build/bin QT_PLUGIN_PATH=$build/bin
. "$top/tests/support/server.sh"
start_reference_server "$tmp/server" || exit 1  # (it runs its probes without -e)
bench=("$build/bench/bench_startup" --server "$MIRAVA_SERVER_URL" --home-line "Home_Shelf_View.firstPage: end" "$rounds"
       "$build/bench/bench_startup_emptywindow" "$build/bin/Mirava")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${bench[@]}"
else
  "${bench[@]}"
fi
