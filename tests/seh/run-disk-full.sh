#!/usr/bin/env bash
# Runs the disk-full log test with a folder where little fits. Where this
# machine lets us mount, a tmpfs of 64 KiB is mounted on the folder;
# otherwise every file the test process writes is limited to 64 KiB
# (ulimit -f). The limit is set only after Wine's server has started, so
# that only the test's own writes meet it, and SIGXFSZ is ignored, so that
# a write past it fails (EFBIG) instead of killing the process.
#
#   run-disk-full.sh WINE_RUN WINEPREFIX TEST_EXE FOLDER
set -uo pipefail
wine_run=$1 prefix=$2 exe=$3 dir=$4
filter=--gtest_filter='LogDiskFull*'

mountpoint -q "$dir" 2>/dev/null && umount "$dir"
rm -rf "$dir"
mkdir -p "$dir"
if mount -t tmpfs -o size=64k quorvik-disk-full "$dir" 2>/dev/null; then
  trap 'umount "$dir"' EXIT
  echo "disk full: a tmpfs of 64 KiB mounted on $dir"
  QUORVIK_DISK_FULL_DIR=$dir "$wine_run" "$exe" "$filter"
else
  echo "disk full: this machine mounts nothing here; a file-size limit of 64 KiB instead"
  # Kept for a few seconds after the test's last process, or the one that
  # runs already.
  WINEPREFIX=$prefix wineserver -p5 </dev/null >/dev/null 2>&1
  (
    trap '' XFSZ
    ulimit -f 64
    QUORVIK_DISK_FULL_DIR=$dir exec "$wine_run" "$exe" "$filter"
  )
fi
