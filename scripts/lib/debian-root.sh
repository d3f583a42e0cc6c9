# shellcheck shell=bash
# Sourced by the scripts that build a brand-new minimal Debian with mmdebstrap and run commands
# in it (install-test, arm64-native-check); with common.sh's die.
#
#   make_debian_root SUITE ARCH FS LOG [MMDEBSTRAP-OPTION...]
#       builds it in FS (variant minbase, this machine's mirror and apt settings, its name
#       servers), mmdebstrap's output in LOG, and binds /proc, /sys and /dev into it
#   in_debian_root FS [NAME=VALUE...] COMMAND [ARG...]
#       runs COMMAND in it as a login would, with a clean environment plus NAME=VALUE
#   unmount_debian_root   undoes the binds (lazily, as a process may still hold one)

# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

debian_root_mounts=()

make_debian_root() {
  local suite=$1 arch=$2 fs=$3 log=$4 m
  shift 4
  # The machine's own apt settings (a proxy, a mirror) hold in the new system too.
  # shellcheck disable=SC2016
  mmdebstrap --variant=minbase --arch="$arch" "$@" \
    --setup-hook='mkdir -p "$1/etc/apt/apt.conf.d"; cp /etc/apt/apt.conf.d/99* "$1/etc/apt/apt.conf.d/" 2>/dev/null || true' \
    "$suite" "$fs" >"$log" 2>&1 || die "mmdebstrap failed (log $log)"
  cp /etc/resolv.conf "$fs/etc/resolv.conf" 2>/dev/null || true
  for m in proc sys dev dev/pts dev/shm; do
    mount --bind "/$m" "$fs/$m" && debian_root_mounts+=("$fs/$m")
  done
}

in_debian_root() {
  local fs=$1
  shift
  chroot "$fs" /usr/bin/env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

unmount_debian_root() {
  local i
  for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${debian_root_mounts[i]}" 2>/dev/null || true
  done
  debian_root_mounts=()
}
