#!/usr/bin/env bash
# bench/room/run.sh [build-dir] [runs]: the Room's live pictures against their baselines,
# each run in a fresh process, the sides in turns, medians of the runs with their spread,
# under a private Xvfb.
#  (a) createOffer to the first frame in a peer tile / bare webrtcbin pair's createOffer
#      to its first decoded frame (same size, rate and jitter-buffer latency)
#  (b) CPU of one capture sent over three loopback connections and shown in three peer
#      tiles (broadcaster and viewers in one process) / three bare webrtcbin pairs
#  (c) resident memory added by the first peer tile with live video, and by each further
#      one, / by bare VideoOutputs on the same kind of received stream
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
program_runs() {
  # One connection for the first frame, like the pair; four for the memory per view.
  for mode in tile output; do
    for count in 1 3 4; do
      measure $mode $count
    done
  done
}
for i in $(seq 1 "$runs"); do
  # Which side goes first alternates, so neither always meets the quieter machine.
  if [ $((i % 2)) -eq 1 ]; then
    measure bare-pair
    measure bare-fanout 3
    program_runs
  else
    program_runs
    measure bare-pair
    measure bare-fanout 3
  fi
done
python3 - "$out" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip().startswith("{")]
def values(mode, key, count=None):
    return [r[key] for r in rows if r.get("mode") == mode and key in r and r[key] >= 0
            and (count is None or r.get("count") == count)]
def med(mode, key, count=None):
    v = values(mode, key, count)
    return statistics.median(v) if v else float("nan")
# "median [lowest-highest]" over the runs
def spread(v, fmt="%.0f"):
    if not v:
        return "nan"
    return (fmt + " [" + fmt + "-" + fmt + "]") % (statistics.median(v), min(v), max(v))
pair, tile, output = med("bare-pair", "firstFrameMs"), med("tile", "firstFrameMs", 1), med("output", "firstFrameMs", 1)
print("runs: %d (median [lowest-highest])" % len(values("bare-pair", "firstFrameMs")))
print("(a) first frame after createOffer: tile %s ms, bare webrtcbin pair %s ms, ratio %.2f (goal <= 1.2)"
      % (spread(values("tile", "firstFrameMs", 1)), spread(values("bare-pair", "firstFrameMs")), tile / pair))
print("    (bare VideoOutput through the backend: %s ms; both sides encode with the same keyframe distance)"
      % spread(values("output", "firstFrameMs", 1)))
fan, tiles = med("bare-fanout", "cpuPercent", 3), med("tile", "cpuPercent", 3)
print("(b) CPU, one capture to three viewers: tiles %s %%, bare webrtcbin pairs %s %%, ratio %.2f (goal <= 1.2)"
      % (spread(values("tile", "cpuPercent", 3), "%.1f"), spread(values("bare-fanout", "cpuPercent", 3), "%.1f"), tiles / fan))
print("    (one process for both sides; bare VideoOutputs in place of tiles: %s %%)" % spread(values("output", "cpuPercent", 3), "%.1f"))
# The first view pays one-off costs (the video path's first use); each further view is
# what the fourth adds over the first, per view, taken from the runs of 1 and 4 views.
def first_and_further(mode):
    first = values(mode, "addedKb", 1)
    four = values(mode, "addedKb", 4)
    further = [(b - a) / 3 for a, b in zip(first, four)]
    return first, further
tf, tr = first_and_further("tile")
of, orr = first_and_further("output")
ratio = lambda a, b: (statistics.median(a) / statistics.median(b)) if a and b and statistics.median(b) else float("nan")
print("(c) memory added by the first view with live video: tile %s KB, bare VideoOutput %s KB, ratio %.2f"
      % (spread(tf), spread(of), ratio(tf, of)))
print("    by each further view: tile %s KB, bare VideoOutput %s KB, ratio %.2f (goal <= 1.3)"
      % (spread(tr), spread(orr), ratio(tr, orr)))
PY
