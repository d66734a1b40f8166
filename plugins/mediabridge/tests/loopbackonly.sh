#!/bin/sh
# loopbackonly.sh command...: runs the command in a network of its own that has nothing but
# loopback, as on a host without any network; skips (77) where namespaces are not allowed.
if ! unshare -n true 2>/dev/null; then
  echo "network namespaces are not available here: skipped"
  exit 77
fi
exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
