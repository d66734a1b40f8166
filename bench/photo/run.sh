#!/usr/bin/env bash
# bench/photo/run.sh [build-dir] [rounds]: a photo reaction from another room member while
# the viewer's program is clicked: the longest click answer and the peak memory added by
# the 30 000 x 30 000 bomb / by an ordinary photo sent the same way; kinds alternated,
# medians of the rounds with their spread. The real program against the reference server
# under a private Xvfb (about 15 s a round).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-5}
[ -x "$build/bin/Mirava" ] || { echo "build the program first (scripts/build)" >&2; exit 1; }
export MIRAVA_BIN_DIR=$build/bin MIRAVA_SOURCE_DIR=$top QML2_IMPORT_PATH=$build/bin QT_PLUGIN_PATH=$build/bin
# The server would refuse the bomb itself; this measures the program's own guard.
PHOTO_CHECKS=0 exec "$top/tests/support/isolate" --server -- python3 "$top/bench/photo/photo_bench.py" "$rounds"
