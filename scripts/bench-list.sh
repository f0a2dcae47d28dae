#!/usr/bin/env bash
# quorvik-list beside coreutils' md5sum, sha1sum, sha256sum and sha512sum, in
# one run, on a folder of cached files (default 4,000 of 100 KiB): making a
# list and checking it, with one thread and with -j (one per processor).
# Every figure is the best of ROUNDS runs; the ratios are what to compare,
# since the machine may be shared. Not part of the test suite.
#
#   scripts/bench-list.sh [FILES [KIB [ROUNDS]]]
#
# BENCH_BUILD (default build/native) is the build folder of quorvik-list.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
FILES=${1:-4000}
KIB=${2:-100}
ROUNDS=${3:-5}
BUILD=${BENCH_BUILD:-$ROOT/build/native}

cmake --preset native -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target quorvik-list >/dev/null
MAKER="$BUILD/tools/quorvik-list"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-bench-list.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
DATA="$WORK/data"

# The fixture: FILES files of KIB KiB in 40 folders, random bytes (one
# source file cut into pieces, so making it is quick), then read once so
# that every run finds them in the page cache.
mkdir -p "$DATA"
head -c $((FILES * KIB * 1024)) /dev/urandom >"$WORK/all"
(cd "$DATA" && split -a 5 -d -b $((KIB * 1024)) "$WORK/all" part.)
rm "$WORK/all"
i=0
for f in "$DATA"/part.*; do
  d="$DATA/dir$((i % 40))"
  mkdir -p "$d"
  mv "$f" "$d/"
  i=$((i + 1))
done
cat "$DATA"/*/* >/dev/null

# Check the fixture is what it claims: the count, the size, the cache.
count=$(find "$DATA" -type f | wc -l)
sizes=$(find "$DATA" -type f -printf '%s\n' | sort -u)
[ "$count" = "$FILES" ] || { echo "fixture: $count files, not $FILES"; exit 1; }
[ "$sizes" = $((KIB * 1024)) ] || { echo "fixture: sizes $sizes, not $((KIB * 1024))"; exit 1; }
cached=$(find "$DATA" -type f -print0 | xargs -0 fincore -b -n -o RES | awk '{s += $1} END {print s}')
total=$((FILES * KIB * 1024))

mapfile -d '' paths < <(cd "$DATA" && find . -type f -print0 | LC_ALL=C sort -z)

# best COMMAND...: the shortest of ROUNDS runs, in seconds.
best() {
  local b="" s e t
  for _ in $(seq "$ROUNDS"); do
    s=$(date +%s.%N)
    "$@" >/dev/null
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  printf '%s' "$b"
}
in_data() { (cd "$DATA" && "$@"); }

cores=$(nproc)
echo "quorvik-list beside coreutils: $FILES files of $KIB KiB ($((total / 1048576)) MiB, $((cached * 100 / total))% in the page cache), best of $ROUNDS, $cores processors"
echo "seconds; 'x tool' is coreutils' time over quorvik-list's (above 1: quorvik-list is faster), 'x -j1' its own single-thread time over -j's"
printf '%-8s %9s %9s %8s %9s %8s %9s %9s %8s\n' algorithm coreutils 'list -j1' 'x tool' "list -j$cores" 'x -j1' 'check -j1' "check -j$cores" 'x -j1'
for algo in md5 sha1 sha256 sha512; do
  list="$WORK/files.$algo"
  "$MAKER" -q --no-progress -o "$list" "$DATA"
  tool=$(best in_data "${algo}sum" "${paths[@]}")
  one=$(best "$MAKER" -q --no-progress -j 1 -a "$algo" "$DATA")
  many=$(best "$MAKER" -q --no-progress -a "$algo" "$DATA")
  check_one=$(best "$MAKER" -q --no-progress -j 1 --check "$list" --base "$DATA")
  check_many=$(best "$MAKER" -q --no-progress --check "$list" --base "$DATA")
  printf '%-8s %9.3f %9.3f %8.2f %9.3f %8.2f %9.3f %9.3f %8.2f\n' "$algo" "$tool" "$one" \
    "$(echo "$tool / $one" | bc -l)" "$many" "$(echo "$one / $many" | bc -l)" "$check_one" \
    "$check_many" "$(echo "$check_one / $check_many" | bc -l)"
done
