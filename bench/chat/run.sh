#!/usr/bin/env bash
# bench/chat/run.sh [build-dir] [runs]: the chats against their baselines, each run in a
# fresh process, medians of the runs, under a private Xvfb.
#  (a) public messages per second from the socket until listed in the open public chat
#      (root view routing, the message records, the chat's list, the viewed
#      acknowledgement) / the same events counted by a bare QML messageIO handler
#  (b) 10 000 messages arriving in the open chat: time until all are listed, the
#      interface thread's CPU time and the resident memory they add (after a collection
#      and with the allocator's free pages handed back) / a bare ListView fed the same
#      10 000 texts
#  (c) one message of 100 000 characters (the server's body limit): the longest stall of
#      the event loop until it is drawn / the same in a bare ListView
#  (d) a flood of 5 000 messages: the longest stall of the event loop while they come
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${2:-3}
bin=$build/bench/bench_chat
[ -x "$bin" ] || { echo "build bench_chat first (cmake --build $build --target bench_chat)" >&2; exit 1; }
. "$top/scripts/xvfb.sh"
start_xvfb || exit 1
export QML2_IMPORT_PATH=$build/bin QT_PLUGIN_PATH=$build/bin QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
tmp=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$tmp"' EXIT
out=$tmp/rows
# One run of the bench program; its last line is its figures. A run that fails or measures
# nothing ends the benchmark with the run's log, not with figures made of less.
measure() {
  local status=0 row
  "$bin" "$@" >"$tmp/run.out" 2>"$tmp/run.log" || status=$?
  row=$(grep '^{' "$tmp/run.out" | tail -1 || true)
  case "$status:$row" in
    0:'{"mode"'*) echo "$row" >>"$out"; return 0;;
  esac
  echo "bench/chat: '$(basename "$bin") $*' measured nothing (exit $status${row:+, last line $row}); its log ends:" >&2
  tail -n 15 "$tmp/run.log" >&2
  exit 1
}
# Rounds alternate which side goes first, so a machine that slows down over the run
# does not always fall on the same side.
for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    measure handler 2000; measure chat 2000; measure list 10000; measure chat 10000
    measure list 1 100000; measure chat 1 100000; measure chat 5000
  else
    measure chat 2000; measure handler 2000; measure chat 10000; measure list 10000
    measure chat 1 100000; measure list 1 100000; measure chat 5000
  fi
done
python3 - "$out" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip().startswith("{")]
def values(mode, count, key, length=0):
    return [r[key] for r in rows if r["mode"] == mode and r["count"] == count and r.get("bodyLength", 0) == length]
def med(v):
    return statistics.median(v) if v else float("nan")
def spread(v, fmt="%.0f"):
    return (fmt + " (" + fmt + "-" + fmt + ")") % (med(v), min(v), max(v)) if v else "nan"
def ratios(a, b):
    # per round: the i-th run of each side
    return [x / y for x, y in zip(a, b)]
n = len(values("chat", 2000, "rate"))
print("%d rounds; medians with the range over rounds in brackets" % n)
chat, bare = values("chat", 2000, "rate"), values("handler", 2000, "rate")
print("(a) 2000 public messages: listed in the chat %s/s, bare messageIO handler %s/s, ratio %s (goal >= 0.5)"
      % (spread(chat), spread(bare), spread(ratios(chat, bare), "%.2f")))
t, l = values("chat", 10000, "ms"), values("list", 10000, "ms")
print("(b) 10 000 messages listed: chat %s ms, bare ListView %s ms, ratio %s (goal <= 1.5)"
      % (spread(t), spread(l), spread(ratios(t, l), "%.2f")))
tc, lc = values("chat", 10000, "cpuMs"), values("list", 10000, "cpuMs")
print("    interface thread CPU: chat %s ms, bare ListView %s ms, ratio %s" % (spread(tc), spread(lc), spread(ratios(tc, lc), "%.2f")))
m, b = values("chat", 10000, "addedKb"), values("list", 10000, "addedKb")
print("    memory they add: chat %s KB, bare ListView %s KB, ratio %s (goal <= 1.3); per message %s KB (goal <= 5)"
      % (spread(m), spread(b), spread(ratios(m, b), "%.2f"), spread([x / 10000 for x in m], "%.1f")))
s, sl = values("chat", 1, "stallMs", 100000), values("list", 1, "stallMs", 100000)
print("(c) one 100 000-character message: longest stall chat %s ms, bare ListView %s ms (goal <= 100)" % (spread(s), spread(sl)))
f = values("chat", 5000, "stallMs")
print("(d) a flood of 5 000 messages: longest stall of the event loop %s ms (goal: a click answered within 200); %s ms to list them"
      % (spread(f), spread(values("chat", 5000, "ms"))))
PY
