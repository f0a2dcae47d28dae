#!/usr/bin/env bash
# Lists made by quorvik-list verify with Quorvik.dll: a small folder is
# listed with each of the four algorithms on Linux, the lists are checked by
# the DLL's CheckHashesFromFile under Wine (through verify-host), and a
# damaged and a removed file are reported as such.
#
# NATIVE_BUILD and WIN32_BUILD choose other build folders than the presets'.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"

NATIVE_BUILD=${NATIVE_BUILD:-$ROOT/build/native}
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
cmake --preset native -B "$NATIVE_BUILD" >/dev/null
cmake --build "$NATIVE_BUILD" -j "$JOBS" --target quorvik-list
cmake --preset win32 -B "$WIN32_BUILD" >/dev/null
cmake --build "$WIN32_BUILD" -j "$JOBS" --target Quorvik verify-host
wine_prefix "$WIN32_BUILD"

LIST_MAKER="$NATIVE_BUILD/tools/quorvik-list"
HOST="$WIN32_BUILD/tools/verify-host.exe"
DLL="$WIN32_BUILD/Quorvik.dll"
for f in "$LIST_MAKER" "$HOST" "$DLL"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-list-maker.XXXXXX")
trap 'rm -rf "$WORK"; WINEPREFIX='"$WINEPREFIX"' wineserver -k 2>/dev/null || true' EXIT

# Names outside ASCII reach the report in the ANSI code page, not in UTF-8:
# match bytes. (LC_ALL is not set for the whole step: it selects Wine's
# locale.)
bgrep() { LC_ALL=C grep -a "$@"; }

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# verify LIST: runs the batch check with the log; leaves the report in
# $WORK/report and the exit status in $status.
verify() {
  set +e
  wine "$HOST" --dll "$(winpath "$DLL")" --log --outcomes-only "$(winpath "$1")" \
    "$(winpath "$WORK/payload")" >"$WORK/report" 2>&1
  status=$?
  set -e
  tr -d '\r' <"$WORK/report" >"$WORK/report.txt"
}

# The payload: sizes around the library's 131072-byte reads, an empty file,
# folders, blanks and a character outside ASCII in names.
mkdir -p "$WORK/payload/sub/deeper" "$WORK/lists"
printf 'abc' >"$WORK/payload/abc.txt"
: >"$WORK/payload/empty.dat"
head -c 131072 /dev/urandom >"$WORK/payload/sub/chunk.bin"
head -c 300001 /dev/urandom >"$WORK/payload/sub/deeper/odd size.bin"
printf 'caf\xc3\xa9\n' >"$WORK/payload/sub/caf"$'\xc3\xa9'".txt"
files=5

# The digests of "abc" published with RFC 1321 and FIPS 180-4.
declare -A ABC=(
  [md5]=900150983CD24FB0D6963F7D28E17F72
  [sha1]=A9993E364706816ABA3E25717850C26C9CD0D89D
  [sha256]=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD
  [sha512]=DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F
)

for algo in md5 sha1 sha256 sha512; do
  list="$WORK/lists/files.$algo"
  "$LIST_MAKER" -q -o "$list" "$WORK/payload"
  bgrep -q "${ABC[$algo]} \\*abc.txt"$'\r$' "$list" || fail "$algo: no line with the published digest of abc.txt"
  [ "$(bgrep -c $'\r$' "$list")" = "$files" ] || fail "$algo: expected $files lines ending in CR LF"
  bgrep -q ' \*sub\\deeper\\odd size.bin'$'\r$' "$list" || fail "$algo: no backslash name for sub/deeper/odd size.bin"
  [ "$(head -c 3 "$list" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$algo: a name outside ASCII needs the UTF-8 mark"

  verify "$list"
  [ "$status" = 0 ] || fail "$algo: verify-host exited $status: $(cat "$WORK/report.txt")"
  [ "$(bgrep -c '^outcome .* 0 (ok)' "$WORK/report.txt")" = "$files" ] \
    || fail "$algo: not every file verified: $(cat "$WORK/report.txt")"
  log="$WORK/lists/Hashes.log"
  bgrep -q "Total Files:  $files  Files Processed:  $files  Ok:  $files  Missing:  0  Bad:  0"$'\r$' "$log" \
    || fail "$algo: Hashes.log summary: $(tail -n 1 "$log")"
done

# A list written inside the folder leaves itself out, also when it exists
# from an earlier run.
inside="$WORK/payload/inside.sha256"
"$LIST_MAKER" -q -o "$inside" "$WORK/payload"
"$LIST_MAKER" -q -o "$inside" "$WORK/payload"
if bgrep -q 'inside.sha256' "$inside"; then fail "the list names itself"; fi
verify "$inside"
[ "$status" = 0 ] || fail "list inside the folder: verify-host exited $status: $(cat "$WORK/report.txt")"

# One byte changed and one file removed: the DLL reports exactly those two.
printf 'X' | dd of="$WORK/payload/sub/chunk.bin" bs=1 seek=65536 conv=notrunc status=none
rm "$WORK/payload/abc.txt"
verify "$WORK/lists/files.sha256"
[ "$status" = 1 ] || fail "damaged payload: verify-host exited $status"
bgrep -q '^outcome .*  chunk.bin  -2 (mismatch)' "$WORK/report.txt" || fail "chunk.bin not reported as a mismatch"
bgrep -q '^outcome .*  abc.txt  -3 (missing)' "$WORK/report.txt" || fail "abc.txt not reported as missing"
[ "$(bgrep -c '^outcome .* 0 (ok)' "$WORK/report.txt")" = $((files - 2)) ] || fail "the other files should still verify"
log="$WORK/lists/Hashes.log"
bgrep -q 'sub\\chunk.bin\].*Status:  \[Bad File Hash\]' "$log" || fail "Hashes.log: no Bad File Hash line for chunk.bin"
bgrep -q 'abc.txt\].*Status:  \[File Not Found\]' "$log" || fail "Hashes.log: no File Not Found line for abc.txt"
bgrep -q "Total Files:  $files  Files Processed:  $files  Ok:  $((files - 2))  Missing:  1  Bad:  1" "$log" \
  || fail "Hashes.log summary after damage: $(tail -n 1 "$log")"

# A list that cannot be read has no result code: the call ends with the
# library's structured exception, which verify-host names.
verify "$WORK/lists/no-such-list.md5"
[ "$status" = 3 ] || fail "unreadable list: verify-host exited $status"
bgrep -q 'exception 0xE0510001 (the list cannot be opened or read), Windows error 2$' "$WORK/report.txt" \
  || fail "unreadable list: $(cat "$WORK/report.txt")"

if [ "$failures" -gt 0 ]; then
  echo "list maker: $failures failures"
  exit 1
fi
echo "list maker: lists of all four algorithms verify with the DLL"
