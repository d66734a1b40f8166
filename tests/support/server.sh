# Sourced by test wrappers: start_reference_server <data-dir> starts the reference
# server on a free loopback port and exports MIRAVA_SERVER_URL, MIRAVA_SERVER_LOG,
# MIRAVA_SERVER_PID and server_pid.
start_reference_server() {
  local data=$1 log=$1.log top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  mkdir -p "$data"
  HOST=127.0.0.1 PORT=0 DATA_DIR=$data node "$top/server/index.js" >"$log" 2>&1 &
  server_pid=$!
  local i line
  for i in $(seq 1 200); do
    line=$(grep -m1 -o 'listening on http://[0-9.:]*' "$log" 2>/dev/null)
    if [ -n "$line" ]; then
      export MIRAVA_SERVER_URL=${line#listening on }
      export MIRAVA_SERVER_LOG=$log
      export MIRAVA_SERVER_PID=$server_pid
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "reference server did not start:" >&2
  cat "$log" >&2
  return 1
}
