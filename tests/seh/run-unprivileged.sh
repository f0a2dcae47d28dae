#!/usr/bin/env bash
# Runs the permission tests as a user without privileges, with a Wine prefix
# of its own: as root every file can be read, so a file, a list or a folder
# that denies access can only be shown to the DLL by another user. The user
# is nobody; the prefix, a copy of the test program and of the DLL and the
# scratch folder live in a folder of that user's, in the build folder when
# that user can reach it, otherwise in /tmp.
#
#   run-unprivileged.sh TEST_EXE DLL BUILD_DIR
#
# Exits 77 (the test is reported as skipped) when this machine cannot start
# such a user: not root, no setpriv, no user nobody.
set -uo pipefail
exe=$1 dll=$2 build=$3
filter=--gtest_filter='Unprivileged*'

skip() {
  echo "SKIPPED: the permission tests cannot run here: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "starting a user without privileges needs root"
command -v setpriv >/dev/null || skip "setpriv is missing"
uid=$(id -u nobody 2>/dev/null) || skip "there is no user nobody"
gid=$(id -g nobody)

as_nobody() {
  setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env HOME="$home" WINEPREFIX="$home/wineprefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

home=$build/unprivileged
mkdir -p "$home" && chown "$uid:$gid" "$home"
if ! as_nobody test -w "$home"; then
  # The build folder lies where nobody cannot go (below /root, say).
  home=/tmp/quorvik-unprivileged-$(printf '%s' "$build" | md5sum | cut -c1-12)
  mkdir -p "$home" && chown "$uid:$gid" "$home" && chmod 700 "$home"
  as_nobody test -w "$home" || skip "nobody cannot write $home"
fi

# The prefix is made once and kept; it must belong to the user who runs it.
if [ ! -f "$home/wineprefix/system.reg" ]; then
  as_nobody sh -c 'rm -rf "$WINEPREFIX"; wineboot -i </dev/null >/dev/null 2>&1; wineserver -w'
  [ -f "$home/wineprefix/system.reg" ] || { echo "Wine could not make $home/wineprefix"; exit 1; }
fi
as_nobody sh -c 'rm -rf "$HOME/run" && mkdir -p "$HOME/run/scratch"'
install -o "$uid" -g "$gid" -m 755 "$exe" "$home/run/tests.exe"
install -o "$uid" -g "$gid" -m 644 "$dll" "$home/run/Quorvik.dll"

as_nobody wineserver -p </dev/null >/dev/null 2>&1
trap 'as_nobody wineserver -k 2>/dev/null || true' EXIT
as_nobody env QUORVIK_UNPRIVILEGED=1 QUORVIK_DLL="$home/run/Quorvik.dll" \
  QUORVIK_SCRATCH="$home/run/scratch" wine "$home/run/tests.exe" "$filter"
