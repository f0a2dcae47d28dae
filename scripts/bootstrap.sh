#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine.
# Safe to run again: every step checks first and does nothing when satisfied.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake g++ clang cppcheck clang-format
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
  libssl-dev libssl-dev:i386 gcc-multilib g++-multilib
  python3-cryptography-vectors libclang-rt-14-dev googletest libgtest-dev libgmock-dev
  locales zip unzip xvfb xauth imagemagick xdotool tmux strace
)

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ] || [ "${need_update:-0}" = 1 ]; then
  $SUDO apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# The pinned Inno Setup compilers (every engine the real-host step runs),
# from the npm package lock.
ROOT=$PWD
source scripts/test-lib.sh
while read -r _ iscc; do
  if [ ! -f "$iscc" ]; then
    npm ci --no-audit --no-fund --loglevel=error </dev/null
    break
  fi
done < <(inno_engines)
echo "bootstrap: ready"
