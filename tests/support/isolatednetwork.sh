#!/bin/sh
# isolatednetwork.sh command...: runs the command in a network of its own with loopback and
# one interface holding the test address 198.51.100.7 (MIRAVA_TEST_ADDRESS), so that a
# relay or STUN server started on it is reached the way a real one is (libnice binds its
# sockets to an interface, which loopback alone does not give). Nothing leaves it. Skips
# (77) where user and network namespaces are not allowed.
if ! unshare -rn true 2>/dev/null; then
  echo "network namespaces are not available here: skipped"
  exit 77
fi
exec unshare -rn sh -c '
  ip link set lo up &&
  ip link add mirava0 type veth peer name mirava1 &&
  ip addr add 198.51.100.7/24 dev mirava0 &&
  ip link set mirava0 up && ip link set mirava1 up &&
  MIRAVA_TEST_ADDRESS=198.51.100.7 exec "$@"' sh "$@"
