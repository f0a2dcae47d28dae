#!/usr/bin/env bash
# Reproducible builds: two clean builds of the same sources, copied to two
# different places and built in two different build folders, give the same
# bytes, for Quorvik.dll (win32 preset), Quorvik64.dll (win64 preset) and
# for the list maker that the release carries (native preset). The DLLs' PE
# headers also carry no link time stamp.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"

# Places of different lengths and names, so that a source or build path
# embedded anywhere shows up as a difference.
A=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-repro-a.XXXXXX")
B=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-reproducible-build-b.XXXXXX")
trap 'rm -rf "$A" "$B"' EXIT

for dir in "$A" "$B"; do
  mkdir -p "$dir/source"
  tar --exclude=./build --exclude=./dist --exclude=./node_modules --exclude=./.git -cf - . \
    | tar -xf - -C "$dir/source"
  (
    cd "$dir/source"
    cmake --preset win32 -B "$dir/win32" >/dev/null
    cmake --build "$dir/win32" -j "$JOBS" --target Quorvik >/dev/null
    cmake --preset win64 -B "$dir/win64" >/dev/null
    cmake --build "$dir/win64" -j "$JOBS" --target Quorvik >/dev/null
    cmake --preset native -B "$dir/native" -DQUORVIK_BENCH=OFF >/dev/null
    cmake --build "$dir/native" -j "$JOBS" --target quorvik-list >/dev/null
  )
  # A second apart at least, so that a time stamp anywhere would differ.
  sleep 1
done

failures=0
for file in win32/Quorvik.dll win64/Quorvik64.dll native/tools/quorvik-list; do
  if cmp -s "$A/$file" "$B/$file"; then
    echo "reproducible: $file ($(stat -c %s "$A/$file") bytes)"
  else
    echo "FAILED: $file differs between two clean builds:"
    cmp -l "$A/$file" "$B/$file" | head -n 5 || true
    failures=$((failures + 1))
  fi
done

for dll in "i686-w64-mingw32-objdump win32/Quorvik.dll" "x86_64-w64-mingw32-objdump win64/Quorvik64.dll"; do
  read -r objdump file <<<"$dll"
  stamp=$("$objdump" -p "$A/$file" | sed -n 's/^Time\/Date[[:space:]]*//p' | head -n 1)
  case "$stamp" in
    *1970*) echo "reproducible: $file has no link time stamp ($stamp)" ;;
    *) echo "FAILED: $file carries a link time stamp: $stamp"; failures=$((failures + 1)) ;;
  esac
done

[ "$failures" -eq 0 ]
