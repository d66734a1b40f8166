#!/usr/bin/env bash
# bench/startup/run.sh [build dir] [rounds]: time to the first frame of Mirava's root
# window against an empty Qt Quick window, both started in turns under the same X
# server (a private Xvfb when there is no DISPLAY), in a home of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-15}
tmp=$(mktemp -d /tmp/mirava-bench.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/.config XDG_DATA_HOME=$tmp/.local/share
export XDG_CACHE_HOME=$tmp/.cache XDG_RUNTIME_DIR=$tmp/run DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} QML2_IMPORT_PATH=$build/bin
bench=("$build/bench/bench_startup" "$rounds" "$build/bench/bench_startup_emptywindow" "$build/bin/Mirava")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${bench[@]}"
else
  "${bench[@]}"
fi
