#!/bin/bash
# silent_name_server.sh TEST: runs TEST in a mount and network namespace of its own, where
# /etc/resolv.conf names one name server, 127.0.0.77, that TEST serves itself and never answers.
# A user namespace of its own keeps the bind mount from reaching the machine's own mounts; where
# none can be made (in a chroot), the mounts must all be private already.
set -euo pipefail
test_binary=$(realpath "$1")
folder=$(mktemp -d /tmp/silent-dns-XXXXXX)
trap 'rm -rf "$folder"' EXIT
printf 'nameserver 127.0.0.77\noptions timeout:5 attempts:2\n' >"$folder/resolv.conf"

if unshare --user --map-root-user --mount --net true 2>/dev/null; then
  namespaces=(unshare --user --map-root-user --mount --net)
elif ! grep -q 'shared:' /proc/self/mountinfo; then
  namespaces=(unshare --mount --net --propagation unchanged)
else
  echo "silent_name_server: no namespace can be made here without touching the machine's mounts" >&2
  exit 1
fi
"${namespaces[@]}" bash -c '
  set -e
  ip link set lo up
  mount --bind "$1/resolv.conf" /etc/resolv.conf
  LOANCALC_SILENT_NAME_SERVER=127.0.0.77 exec "$2"' silent "$folder" "$test_binary"
