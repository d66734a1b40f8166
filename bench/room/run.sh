#!/usr/bin/env bash
# bench/room/run.sh [build-dir] [runs]: the Room's live pictures against their baselines,
# each run in a fresh process, medians of the runs, under a private Xvfb.
#  (a) createOffer to the first frame in a peer tile / bare webrtcbin pair's createOffer
#      to its first decoded frame (same size, rate and jitter-buffer latency)
#  (b) CPU of one capture sent over three loopback connections and shown in three peer
#      tiles (broadcaster and viewers in one process) / three bare webrtcbin pairs
#  (c) resident memory added per peer tile with live video / per bare VideoOutput on the
#      same kind of received stream
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
bin=$build/bench/bench_room
[ -x "$bin" ] || { echo "build bench_room first (cmake --build $build --target bench_room)" >&2; exit 1; }
. "$top/scripts/xvfb.sh"
start_xvfb || exit 1
export MIRAVA_BIN_DIR=$build/bin QML2_IMPORT_PATH=$build/bin QT_PLUGIN_PATH=$build/bin QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS=disabled: MIRAVA_BENCH_SECONDS=${MIRAVA_BENCH_SECONDS:-5}
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
out=$tmp/rows
# One run of the bench program; its last line is its figures. A run that fails, times out
# or measures nothing ends the benchmark with the run's log, not with figures made of less.
measure() {
  local status=0 row
  "$bin" "$@" >"$tmp/run.out" 2>"$tmp/run.log" || status=$?
  row=$(grep '^{' "$tmp/run.out" | tail -1 || true)
  case "$status:$row" in
    0:'{"mode"'*) case "$row" in *'"firstFrameMs":-'*) ;; *) echo "$row" >>"$out"; return 0;; esac;;
  esac
  echo "bench/room: '$(basename "$bin") $*' measured nothing (exit $status${row:+, last line $row}); its log ends:" >&2
  tail -n 15 "$tmp/run.log" >&2
  exit 1
}
for i in $(seq 1 "$runs"); do
  # One connection for the first frame, like the pair; four for the memory per view.
  measure bare-pair
  measure bare-fanout 3
  for mode in tile output; do
    for count in 1 3 4; do
      measure $mode $count
    done
  done
done
python3 - "$out" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip().startswith("{")]
def med(mode, key, count=None):
    values = [r[key] for r in rows if r.get("mode") == mode and key in r and r[key] >= 0
              and (count is None or r.get("count") == count)]
    return statistics.median(values) if values else float("nan")
pair, tile, output = med("bare-pair", "firstFrameMs"), med("tile", "firstFrameMs", 1), med("output", "firstFrameMs", 1)
print("(a) first frame after createOffer: tile %.0f ms, bare webrtcbin pair %.0f ms, ratio %.2f (goal <= 1.2)" % (tile, pair, tile / pair))
print("    (bare VideoOutput through the backend: %.0f ms)" % output)
fan, tiles = med("bare-fanout", "cpuPercent", 3), med("tile", "cpuPercent", 3)
print("(b) CPU, one capture to three viewers: tiles %.1f %%, bare webrtcbin pairs %.1f %%, ratio %.2f (goal <= 1.2)" % (tiles, fan, tiles / fan))
print("    (one process for both sides; bare VideoOutputs in place of tiles: %.1f %%)" % med("output", "cpuPercent", 3))
t, o = med("tile", "addedKbPerView", 4), med("output", "addedKbPerView", 4)
print("(c) memory added per view with live video: tile %.0f KB, bare VideoOutput %.0f KB, ratio %.2f (goal <= 1.3)" % (t, o, t / o if o else float("nan")))
PY
