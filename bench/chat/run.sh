#!/usr/bin/env bash
# bench/chat/run.sh [build-dir] [runs]: the chats against their baselines, each run in a
# fresh process, medians of the runs, under a private Xvfb.
#  (a) public messages per second from the socket until listed in the open public chat
#      (root view routing, the message records, the chat's list, the viewed
#      acknowledgement) / the same events counted by a bare QML messageIO handler
#  (b) 10 000 messages arriving in the open chat: time until all are listed and the
#      resident memory they add / a bare ListView fed the same 10 000 texts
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
for i in $(seq 1 "$runs"); do
  measure handler 2000
  measure chat 2000
  measure list 10000
  measure chat 10000
done
python3 - "$out" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip().startswith("{")]
def med(mode, count, key):
    values = [r[key] for r in rows if r["mode"] == mode and r["count"] == count]
    return statistics.median(values) if values else float("nan")
chat, bare = med("chat", 2000, "rate"), med("handler", 2000, "rate")
print("(a) 2000 public messages: listed in the chat %.0f/s, bare messageIO handler %.0f/s, ratio %.2f (goal >= 0.5)" % (chat, bare, chat / bare))
t, l = med("chat", 10000, "ms"), med("list", 10000, "ms")
print("(b) 10 000 messages listed: chat %.0f ms, bare ListView %.0f ms, ratio %.2f (goal <= 1.5)" % (t, l, t / l))
m, b = med("chat", 10000, "addedKb"), med("list", 10000, "addedKb")
print("    memory they add: chat %.0f KB, bare ListView %.0f KB, ratio %.2f (goal <= 1.5)" % (m, b, m / b))
PY
