#!/usr/bin/env bash
# quorvik-list, both builds through the same cases: the Linux program, and
# the 64-bit Windows program under Wine. A small folder is listed with each
# of the five algorithms and the lists are checked by the DLL's
# CheckHashesFromFile under Wine (through verify-host; a SHA-384 list, which
# that export does not read, by the check mode); both builds write
# the same bytes, with any -j; the check mode reports intact, damaged,
# removed and unreadable files and exits as documented; the GNU format is
# read by coreutils' own tools. (The list maker's unit tests run for both
# builds in steps 10 and 35.)
#
# NATIVE_BUILD, WIN32_BUILD and WIN64_BUILD choose other build folders than
# the presets'.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"

NATIVE_BUILD=${NATIVE_BUILD:-$ROOT/build/native}
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
WIN64_BUILD=${WIN64_BUILD:-$ROOT/build/win64}
cmake --preset native -B "$NATIVE_BUILD" >/dev/null
cmake --build "$NATIVE_BUILD" -j "$JOBS" --target quorvik-list
cmake --preset win32 -B "$WIN32_BUILD" >/dev/null
cmake --build "$WIN32_BUILD" -j "$JOBS" --target Quorvik verify-host
cmake --preset win64 -B "$WIN64_BUILD" >/dev/null
cmake --build "$WIN64_BUILD" -j "$JOBS" --target quorvik-list
wine_prefix "$WIN32_BUILD"

LINUX_MAKER="$NATIVE_BUILD/tools/quorvik-list"
WINDOWS_MAKER="$WIN64_BUILD/tools/quorvik-list.exe"
HOST="$WIN32_BUILD/tools/verify-host.exe"
DLL="$WIN32_BUILD/Quorvik.dll"
for f in "$LINUX_MAKER" "$WINDOWS_MAKER" "$HOST" "$DLL"; do
  [ -f "$f" ] || { echo "missing $f"; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-list-maker.XXXXXX")
trap 'rm -rf "$WORK"; WINEPREFIX='"$WINEPREFIX"' wineserver -k 2>/dev/null || true' EXIT

# Names outside ASCII reach the report in the ANSI code page, not in UTF-8:
# match bytes. (LC_ALL is not set for the whole step: it selects Wine's
# locale.)
bgrep() { LC_ALL=C grep -a "$@"; }

failures=0
fail() { echo "FAILED ($build): $*"; failures=$((failures + 1)); }

# maker ARGS...: the build under test ($build), its paths given through
# p PATH; standard output and error as the program wrote them, its exit
# status in $status.
maker() {
  set +e
  if [ "$build" = windows ]; then
    wine "$WINDOWS_MAKER" "$@"
  else
    "$LINUX_MAKER" "$@"
  fi
  status=$?
  set -e
}
p() { if [ "$build" = windows ]; then winpath "$1"; else printf '%s' "$1"; fi; }

# verify LIST: runs the DLL's batch check with the log; leaves the report in
# $WORK/report.txt and the exit status in $status.
verify() {
  set +e
  wine "$HOST" --dll "$(winpath "$DLL")" --log --outcomes-only "$(winpath "$1")" \
    "$(winpath "$payload")" >"$WORK/report" 2>&1
  status=$?
  set -e
  tr -d '\r' <"$WORK/report" >"$WORK/report.txt"
}

# The digests of "abc" published with RFC 1321 and FIPS 180-4.
declare -A ABC=(
  [md5]=900150983CD24FB0D6963F7D28E17F72
  [sha1]=A9993E364706816ABA3E25717850C26C9CD0D89D
  [sha256]=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD
  [sha512]=DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F
  [sha384]=CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7
)

# A name in three alphabets, none of them in any single-byte ANSI code page.
OUTSIDE_ANSI=$'\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x98\x80.txt'

# The payload: sizes around the library's 131072-byte reads, an empty file,
# folders, blanks and characters outside ASCII in names.
make_payload() {
  rm -rf "$payload"
  mkdir -p "$payload/sub/deeper" "$payload/sub/$OUTSIDE_ANSI.d"
  printf 'abc' >"$payload/abc.txt"
  : >"$payload/empty.dat"
  head -c 131072 /dev/urandom >"$payload/sub/chunk.bin"
  head -c 300001 /dev/urandom >"$payload/sub/deeper/odd size.bin"
  printf 'caf\xc3\xa9\n' >"$payload/sub/caf"$'\xc3\xa9'".txt"
  printf 'far\n' >"$payload/sub/$OUTSIDE_ANSI.d/$OUTSIDE_ANSI"
}
files=6

# verify_all LIST WHAT: the DLL verifies every file of the payload but one:
# its 8-bit export takes each name through the ANSI code page, which has no
# form for the name outside it, so that file is missing there. (The check
# mode reads it, below.)
verify_all() {
  verify "$1"
  [ "$status" = 1 ] || fail "$2: verify-host exited $status: $(cat "$WORK/report.txt")"
  [ "$(bgrep -c '^outcome .* 0 (ok)' "$WORK/report.txt")" = $((files - 1)) ] \
    || fail "$2: not every file verified: $(cat "$WORK/report.txt")"
  bgrep -q '^outcome .*  -3 (missing)' "$WORK/report.txt" || fail "$2: the name outside the ANSI code page"
  log="$(dirname "$1")/Hashes.log"
  bgrep -q "Total Files:  $files  Files Processed:  $files  Ok:  $((files - 1))  Missing:  1  Bad:  0"$'\r$' "$log" \
    || fail "$2: Hashes.log summary: $(tail -n 1 "$log")"
}

cases() {
  build=$1
  payload="$WORK/$build/payload"
  lists="$WORK/$build/lists"
  mkdir -p "$lists"
  make_payload

  for algo in md5 sha1 sha256 sha384 sha512; do
    list="$lists/files.$algo"
    maker -q -o "$(p "$list")" "$(p "$payload")" 2>"$WORK/make.err"
    [ "$status" = 0 ] || fail "$algo: the list maker exited $status"
    bgrep -q "${ABC[$algo]} \\*abc.txt"$'\r$' "$list" || fail "$algo: no line with the published digest of abc.txt"
    [ "$(bgrep -c $'\r$' "$list")" = "$files" ] || fail "$algo: expected $files lines ending in CR LF"
    bgrep -q ' \*sub\\deeper\\odd size.bin'$'\r$' "$list" || fail "$algo: no backslash name for sub/deeper/odd size.bin"
    bgrep -qF " *sub\\$OUTSIDE_ANSI.d\\$OUTSIDE_ANSI"$'\r' "$list" || fail "$algo: the name outside the ANSI code pages"
    [ "$(head -c 3 "$list" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$algo: a name outside ASCII needs the UTF-8 mark"

    if [ "$algo" = sha384 ]; then
      # Only the wide batch reads it: the tool says so, and the check mode,
      # which reads as the wide batch does, verifies every file.
      bgrep -q 'CheckHashesFromFile reads no SHA-384 list; give this one to CheckHashesFromFileW' \
        "$WORK/make.err" || fail "$algo: no note that the 8-bit batch reads no such list: $(cat "$WORK/make.err")"
      maker -q --check "$(p "$list")" --base "$(p "$payload")" >"$WORK/check"
      [ "$status" = 0 ] && [ "$(bgrep -c ': OK$' "$WORK/check")" = "$files" ] \
        || fail "$algo: --check exited $status: $(cat "$WORK/check")"
    else
      verify_all "$list" "$algo"
    fi

    # The GNU format, as coreutils' tool reads it.
    gnu="$lists/gnu.$algo"
    maker -q --format gnu -o "$(p "$gnu")" "$(p "$payload")"
    [ "$status" = 0 ] || fail "$algo --format gnu: exited $status"
    if bgrep -q $'\r' "$gnu"; then fail "$algo --format gnu: CR in the list"; fi
    [ "$(head -c 3 "$gnu" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "$algo --format gnu: a byte-order mark"
    (cd "$payload" && "${algo}sum" --check --strict --quiet "$gnu") || fail "$algo --format gnu: ${algo}sum -c"
    # ... and as the check mode reads it, with the wide exports' reader.
    maker -q --check "$(p "$gnu")" --base "$(p "$payload")" >"$WORK/check"
    [ "$status" = 0 ] && [ "$(bgrep -c ': OK$' "$WORK/check")" = "$files" ] \
      || fail "$algo --format gnu: --check exited $status: $(cat "$WORK/check")"
  done

  # The list's bytes do not depend on how many files are read at once, nor
  # on which build wrote them.
  for jobs in 1 3 16; do
    maker -q -j "$jobs" -a sha256 -o "$(p "$lists/j$jobs.sha256")" "$(p "$payload")"
    cmp -s "$lists/j$jobs.sha256" "$lists/files.sha256" || fail "-j $jobs: a list that differs"
  done
  if [ "$build" = windows ]; then
    "$LINUX_MAKER" -q -o "$lists/linux.sha512" "$payload"
    cmp -s "$lists/files.sha512" "$lists/linux.sha512" || fail "the two builds' lists differ"
  fi

  # The list is written under a new name of its own beside it, then renamed
  # over it: a leftover LIST.part that links elsewhere (symbolic or hard) is
  # never written through, a user's own X.part stays, and neither a failure
  # nor an interruption leaves a temporary file or touches the earlier list.
  out="$WORK/$build/out"
  mkdir -p "$out"
  printf 'victim\n' >"$WORK/$build/victim"
  ln -s "$WORK/$build/victim" "$out/files.sha256.part"
  ln "$WORK/$build/victim" "$out/files.md5.part"
  printf 'mine\n' >"$out/notes.part"
  for algo in sha256 md5; do
    maker -q -o "$(p "$out/files.$algo")" "$(p "$payload")"
    [ "$status" = 0 ] && cmp -s "$out/files.$algo" "$lists/files.$algo" \
      || fail "-o beside a leftover files.$algo.part: exited $status"
  done
  [ "$(cat "$WORK/$build/victim")" = victim ] && [ -L "$out/files.sha256.part" ] \
    && [ "$(cat "$out/notes.part")" = mine ] || fail "a leftover .part was written through or removed"
  mkdir -p "$out/taken.sha1/inside"
  maker -q -o "$(p "$out/taken.sha1")" "$(p "$payload")" 2>/dev/null
  [ "$status" = 1 ] || fail "-o onto a folder exited $status"
  big="$WORK/$build/big"
  mkdir -p "$big"
  truncate -s 3G "$big/big.bin"
  printf 'earlier\r\n' >"$out/files.sha512"
  if [ "$build" = windows ]; then
    wine "$WINDOWS_MAKER" -q -j 1 -o "$(p "$out/files.sha512")" "$(p "$big")" &
  else
    "$LINUX_MAKER" -q -j 1 -o "$out/files.sha512" "$big" &
  fi
  started=$!
  for _ in $(seq 1 600); do
    compgen -G "$out/files.sha512.*.tmp" >/dev/null && break
    sleep 0.05
  done
  compgen -G "$out/files.sha512.*.tmp" >/dev/null || fail "no temporary list while the files are read"
  # Ctrl-C: on Linux the signal; under Wine the same signal to the Windows
  # program's own process (not to the launcher), which Wine hands to the
  # program as Ctrl-C.
  if [ "$build" = windows ]; then
    kill -INT "$(ps -eo pid=,args= | grep -F -- "-o $(p "$out/files.sha512")" | grep -v -e start.exe -e grep \
      | awk 'NR == 1 { print $1 }')"
  else
    kill -INT "$started"
  fi
  wait "$started" || true
  sleep 0.5
  if compgen -G "$out/*.tmp" >/dev/null; then fail "a temporary list left behind: $(ls "$out")"; fi
  [ "$(cat "$out/files.sha512")" = $'earlier\r' ] || fail "an interrupted run touched the earlier list"
  rm -rf "$big"

  # The check mode: every file intact.
  check_list="$lists/files.sha256"
  maker --check "$(p "$check_list")" --base "$(p "$payload")" >"$WORK/check" 2>"$WORK/check.err"
  [ "$status" = 0 ] || fail "--check of an intact folder exited $status: $(cat "$WORK/check" "$WORK/check.err")"
  [ "$(bgrep -c ': OK$' "$WORK/check")" = "$files" ] || fail "--check: expected $files OK lines: $(cat "$WORK/check")"
  # Names as the system writes paths: '/' between folders on Linux.
  sep='/'
  [ "$build" = windows ] && sep='\'
  bgrep -qxF "sub$sep$OUTSIDE_ANSI.d$sep$OUTSIDE_ANSI: OK" "$WORK/check" || fail "--check: the name outside the ANSI code pages"
  bgrep -q "$files files: $files OK, 0 FAILED, 0 MISSING, 0 UNREADABLE" "$WORK/check.err" \
    || fail "--check summary: $(cat "$WORK/check.err")"

  # A list inside the folder leaves itself out, also when it exists from an
  # earlier run; its own folder is the check's base by default.
  inside="$payload/inside.sha256"
  maker -q -o "$(p "$inside")" "$(p "$payload")"
  maker -q -o "$(p "$inside")" "$(p "$payload")"
  if bgrep -q 'inside.sha256' "$inside"; then fail "the list names itself"; fi
  verify_all "$inside" "list inside the folder"
  maker -q --check "$(p "$inside")" >/dev/null
  [ "$status" = 0 ] || fail "--check without --base: exited $status"
  rm "$inside" "$payload/Hashes.log"

  # A name that Windows takes for a device is refused: the old ones and the
  # ports with a superscript digit of Windows 10 and later.
  for device in nul.txt $'COM\xc2\xb9' $'lpt\xc2\xb3.log'; do
    : >"$payload/sub/$device"
    maker -q -a md5 "$(p "$payload")" >/dev/null 2>"$WORK/device.err"
    [ "$status" = 1 ] || fail "the device name $device: exited $status"
    bgrep -qF "\"sub/$device\" is a device" "$WORK/device.err" || fail "the device name $device: $(cat "$WORK/device.err")"
    rm "$payload/sub/$device"
  done
  # ... and in a list to check it stands for a missing file, even where a
  # file of that name exists (Linux and Wine have no such ports).
  : >"$payload/sub/COM"$'\xc2\xb2'
  printf 'D41D8CD98F00B204E9800998ECF8427E *sub\\COM\xc2\xb2\r\n' >"$lists/port.md5"
  maker -q --check "$(p "$lists/port.md5")" --base "$(p "$payload")" >"$WORK/check"
  [ "$status" = 1 ] && bgrep -qxE "sub[\\/]COM"$'\xc2\xb2'": MISSING" "$WORK/check" \
    || fail "a port with a superscript digit in a list: exited $status: $(cat "$WORK/check")"
  rm "$payload/sub/COM"$'\xc2\xb2'
  # Below the root as the base folder, an entry cannot make the path another
  # drive's extended-length path: the file is missing, though it is there.
  printf '%s *\\?\\%s\r\n' "${ABC[md5]}" "$(winpath "$payload/abc.txt")" >"$lists/outside.md5"
  if [ "$build" = windows ]; then root='\'; else root=/; fi
  maker -q --check "$(p "$lists/outside.md5")" --base "$root" >"$WORK/check"
  [ "$status" = 1 ] && bgrep -qx '.*abc.txt: MISSING' "$WORK/check" \
    || fail "an entry that leaves the root: exited $status: $(cat "$WORK/check")"

  # One byte changed and one file removed: the DLL and the check mode report
  # exactly those two.
  printf 'X' | dd of="$payload/sub/chunk.bin" bs=1 seek=65536 conv=notrunc status=none
  rm "$payload/abc.txt"
  verify "$check_list"
  [ "$status" = 1 ] || fail "damaged payload: verify-host exited $status"
  bgrep -q '^outcome .*  chunk.bin  -2 (mismatch)' "$WORK/report.txt" || fail "chunk.bin not reported as a mismatch"
  bgrep -q '^outcome .*  abc.txt  -3 (missing)' "$WORK/report.txt" || fail "abc.txt not reported as missing"
  [ "$(bgrep -c '^outcome .* 0 (ok)' "$WORK/report.txt")" = $((files - 3)) ] || fail "the other files should still verify"
  log="$lists/Hashes.log"
  bgrep -q 'sub\\chunk.bin\].*Status:  \[Bad File Hash\]' "$log" || fail "Hashes.log: no Bad File Hash line for chunk.bin"
  bgrep -q 'abc.txt\].*Status:  \[File Not Found\]' "$log" || fail "Hashes.log: no File Not Found line for abc.txt"
  bgrep -q "Total Files:  $files  Files Processed:  $files  Ok:  $((files - 3))  Missing:  2  Bad:  1" "$log" \
    || fail "Hashes.log summary after damage: $(tail -n 1 "$log")"

  for jobs in 1 4; do
    maker -j "$jobs" --check "$(p "$check_list")" --base "$(p "$payload")" >"$WORK/check" 2>"$WORK/check.err"
    [ "$status" = 1 ] || fail "--check -j $jobs of a damaged folder exited $status"
    printf '%s\n' "abc.txt: MISSING" "empty.dat: OK" "sub${sep}caf"$'\xc3\xa9'".txt: OK" "sub${sep}chunk.bin: FAILED" \
      "sub${sep}deeper${sep}odd size.bin: OK" "sub$sep$OUTSIDE_ANSI.d$sep$OUTSIDE_ANSI: OK" >"$WORK/expected"
    cmp -s "$WORK/check" "$WORK/expected" || fail "--check -j $jobs lines: $(cat "$WORK/check")"
    bgrep -q "$files files: $((files - 2)) OK, 1 FAILED, 1 MISSING, 0 UNREADABLE" "$WORK/check.err" \
      || fail "--check -j $jobs summary: $(cat "$WORK/check.err")"
  done

  # A list named as the GNU tools name theirs, of the folder as it now is
  # (abc.txt removed), with a line in none of the formats: that line is a
  # file that is missing, under the line's text.
  maker -q --format gnu -a sha1 -o "$(p "$lists/SHA1SUMS")" "$(p "$payload")"
  printf 'not a checksum line\n' >>"$lists/SHA1SUMS"
  maker -q --check "$(p "$lists/SHA1SUMS")" --base "$(p "$payload")" >"$WORK/check"
  [ "$status" = 1 ] || fail "--check of SHA1SUMS with a stray line exited $status"
  [ "$(bgrep -c ': OK$' "$WORK/check")" = $((files - 1)) ] && bgrep -qx 'not a checksum line: MISSING' "$WORK/check" \
    || fail "--check of SHA1SUMS: $(cat "$WORK/check")"
  # A name with a line break (sha256sum's escaped line) cannot forge the
  # line of another outcome: it is printed as sha256sum -c prints it, one
  # line per entry. On Linux the file is there and the lines are coreutils'
  # own; Windows holds no such name (a colon, a line feed): it is missing.
  forge="$WORK/$build/forge"
  mkdir -p "$forge"
  printf 'abc' >"$forge/plain.txt"
  printf 'abc' >"$forge/x: OK"$'\n'"x"
  (cd "$forge" && sha256sum -- * >"$lists/forge.sha256")
  maker -q --check "$(p "$lists/forge.sha256")" --base "$(p "$forge")" >"$WORK/check"
  if [ "$build" = linux ]; then
    (cd "$forge" && sha256sum -c "$lists/forge.sha256") >"$WORK/expected" 2>/dev/null || true
  else
    printf '%s\n' 'plain.txt: OK' '\x: OK\nx: MISSING' >"$WORK/expected"
  fi
  cmp -s "$WORK/check" "$WORK/expected" || fail "a name with a line break: $(cat -A "$WORK/check")"
  if [ "$build" = linux ]; then
    # ... and in the list maker's own messages.
    maker -q -a sha256 "$(p "$forge")" >/dev/null 2>"$WORK/forge.err"
    [ "$status" = 1 ] && [ "$(wc -l <"$WORK/forge.err")" = 1 ] \
      && bgrep -qF 'the name "\x: OK\nx" holds' "$WORK/forge.err" \
      || fail "a name with a line break in a message: $(cat -A "$WORK/forge.err")"
  fi
  # SHA256SUMS as projects publish it, clear-signed: its armour is no entry.
  # With a stray line in it, that line is a missing file.
  maker -q --format gnu -a sha256 -o "$(p "$lists/plain.sha256")" "$(p "$payload")"
  mkdir -p "$lists/signed"
  {
    printf '%s\n' '-----BEGIN PGP SIGNED MESSAGE-----' 'Hash: SHA256' ''
    cat "$lists/plain.sha256"
    printf '%s\n' '-----BEGIN PGP SIGNATURE-----' '' \
      'iQIzBAEBCAAdFiEEtestTESTtestTESTtestTESTtestTESTtestTESTtestTEST' \
      'AAoJEHRlc3R0ZXN0dGVzdB+/0123456789abcdefghijklmnopqrstuvwxyzABCD' '=Ab1c' \
      '-----END PGP SIGNATURE-----'
  } >"$lists/signed/SHA256SUMS"
  maker -q --check "$(p "$lists/signed/SHA256SUMS")" --base "$(p "$payload")" >"$WORK/check"
  [ "$status" = 0 ] && [ "$(bgrep -c ': OK$' "$WORK/check")" = $((files - 1)) ] \
    && [ "$(wc -l <"$WORK/check")" = $((files - 1)) ] \
    || fail "--check of a clear-signed SHA256SUMS exited $status: $(cat "$WORK/check")"
  sed -i '4i Version: 1.0' "$lists/signed/SHA256SUMS"
  maker -q --check "$(p "$lists/signed/SHA256SUMS")" --base "$(p "$payload")" >"$WORK/check"
  [ "$status" = 1 ] && [ "$(bgrep -c ': OK$' "$WORK/check")" = $((files - 1)) ] \
    && bgrep -qx 'Version: 1.0: MISSING' "$WORK/check" \
    || fail "--check of a clear-signed SHA256SUMS with a stray line exited $status: $(cat "$WORK/check")"
  # The lines of openssl dgst, each algorithm's tag and the SHA-2 family's
  # newer names too.
  for algo in md5 sha1 sha256 sha384 sha512; do
    maker -q --format gnu -a "$algo" -o "$(p "$lists/gnu.$algo")" "$(p "$payload")"
    tag=$(printf '%s' "$algo" | tr a-z A-Z)
    tags=$tag
    case $algo in sha256 | sha384 | sha512) tags="$tag SHA2-${tag#SHA}" ;; esac
    for each in $tags; do
      sed -n "s/^\([0-9a-f]*\)  \(.*\)\$/$each(\2)= \1/p" "$lists/gnu.$algo" >"$lists/openssl.$algo"
      maker -q --check "$(p "$lists/openssl.$algo")" --base "$(p "$payload")" >"$WORK/check"
      [ "$status" = 0 ] && [ "$(bgrep -c ': OK$' "$WORK/check")" = $((files - 1)) ] \
        || fail "--check of openssl's $each lines exited $status: $(cat "$WORK/check")"
    done
  done
  # A list that is not UTF-8 throughout cannot be trusted as a whole.
  printf 'D41D8CD98F00B204E9800998ECF8427E *caf\xe9\r\n' >"$lists/damaged.md5"
  maker -q --check "$(p "$lists/damaged.md5")" >/dev/null 2>&1
  [ "$status" = 2 ] || fail "--check of a damaged list exited $status"
  # A file that cannot be read (a FIFO, on both systems), and lists that
  # name no file or cannot be read at all.
  mkfifo "$payload/fifo"
  printf 'D41D8CD98F00B204E9800998ECF8427E *fifo\r\n' >"$lists/fifo.md5"
  maker --check "$(p "$lists/fifo.md5")" --base "$(p "$payload")" >"$WORK/check" 2>/dev/null </dev/null
  [ "$status" = 1 ] || fail "--check of a FIFO exited $status"
  [ "$(cat "$WORK/check")" = "fifo: UNREADABLE" ] || fail "--check of a FIFO: $(cat "$WORK/check")"
  printf '; nothing but a comment\r\n' >"$lists/empty.md5"
  maker -q --check "$(p "$lists/empty.md5")" >/dev/null
  [ "$status" = 1 ] || fail "--check of a list that names no file exited $status"
  maker -q --check "$(p "$lists/no-such-list.md5")" 2>/dev/null
  [ "$status" = 2 ] || fail "--check of a list that cannot be read exited $status"
  # A list that is a FIFO, whose writer never comes: it cannot be read, at
  # once (the time limit only ends a wait that would never end).
  mkfifo "$lists/fifo.sha256"
  set +e
  if [ "$build" = windows ]; then
    timeout 60 wine "$WINDOWS_MAKER" -q --check "$(p "$lists/fifo.sha256")" >/dev/null 2>&1 </dev/null
  else
    timeout 60 "$LINUX_MAKER" -q --check "$lists/fifo.sha256" >/dev/null 2>&1 </dev/null
  fi
  status=$?
  set -e
  [ "$status" = 2 ] || fail "--check of a FIFO as the list exited $status (124: it waited for a writer)"
  rm "$lists/fifo.sha256"
  for usage in "--check $(p "$check_list") $(p "$payload")" "-j 0 $(p "$payload")" "--base $(p "$payload")"; do
    # shellcheck disable=SC2086
    maker -q -a md5 $usage >/dev/null 2>&1
    [ "$status" = 2 ] || fail "wrong usage \"$usage\" exited $status"
  done
}

cases linux
cases windows

# The progress bar in a terminal: each build run by tmux in a terminal of
# 90 columns, the screen read while it checks a large (sparse) file with
# one thread. The Windows build writes to Wine's console, which shows in
# the same terminal. A bar must have been seen while the big file was read,
# never wider than the terminal; at the end it is gone and the check's lines
# and summary stand alone.
command -v tmux >/dev/null || { echo "FAILED: tmux is missing (scripts/bootstrap.sh installs it)"; failures=$((failures + 1)); }
terminal="$WORK/terminal"
mkdir -p "$terminal/payload"
truncate -s 1536M "$terminal/payload/big.bin"
printf 'x' >"$terminal/payload/small.txt"
"$LINUX_MAKER" -q -o "$terminal/files.sha512" "$terminal/payload"
bar_in_terminal() {
  build=$1
  local session="quorvik-list-$$-$build" command screen seen=0 i
  local quoted=()
  for argument in -j 1 --check "$(p "$terminal/files.sha512")" --base "$(p "$terminal/payload")"; do
    quoted+=("$(printf '%q' "$argument")")
  done
  if [ "$build" = windows ]; then
    command="wine $(printf '%q' "$WINDOWS_MAKER") ${quoted[*]}"
  else
    command="$(printf '%q' "$LINUX_MAKER") ${quoted[*]}"
  fi
  tmux new-session -d -s "$session" -x 90 -y 10 \
    "env WINEPREFIX=$(printf '%q' "$WINEPREFIX") WINEDEBUG=-all $command; echo EXIT \$?; sleep 60"
  for i in $(seq 1 600); do
    screen=$(tmux capture-pane -p -t "$session")
    if printf '%s\n' "$screen" | bgrep -Eq '^\[[#.]{24}\] +[0-9]+%  0/2  big\.bin *$'; then seen=1; fi
    printf '%s\n' "$screen" | bgrep -q '^EXIT ' && break
    sleep 0.1
  done
  tmux kill-session -t "$session" 2>/dev/null || true
  [ "$seen" = 1 ] || fail "no progress bar seen in the terminal"
  printf '%s\n' "$screen" | sed '/^$/d' >"$terminal/screen"
  printf '%s\n' "big.bin: OK" "small.txt: OK" "quorvik-list: 2 files: 2 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE" \
    "EXIT 0" >"$terminal/expected"
  cmp -s "$terminal/screen" "$terminal/expected" || fail "the terminal after the check: $(cat "$terminal/screen")"
}
bar_in_terminal linux
bar_in_terminal windows

# The compile-time list include stops the compile with a message that says
# what failed: the list maker refusing its folder (two names that are one
# file on Windows), and the list maker missing; with the oldest and the
# newest engine, which stop it in two ways (ISPP before 6.2 has no Error()).
include="$WORK/include"
mkdir -p "$include/payload"
: >"$include/payload/A.txt"
: >"$include/payload/a.txt"
compile_with_tool() {
  cat >"$include/setup.iss" <<EOF
#define QuorvikListTool "$1"
#include "$(winpath "$ROOT/inno/QuorvikList.iss")"
[Setup]
AppName=list include
AppVersion=1
DefaultDirName={pf}\list include
OutputDir=out
[Files]
#emit QuorvikList("payload", "{app}", "files.sha256")
EOF
  set +e
  wine "$2" /Q "$(winpath "$include/setup.iss")" >"$include/compile.txt" 2>&1
  status=$?
  set -e
}
while read -r engine ISCC; do
  build="include, Inno Setup $engine"
  compile_with_tool "$(winpath "$WINDOWS_MAKER")" "$ISCC"
  [ "$status" != 0 ] || fail "a folder the list maker refuses: the compile succeeded"
  bgrep -q 'QuorvikList failed - quorvik-list.exe exit status 1' "$include/compile.txt" \
    || fail "a folder the list maker refuses: $(tr -d '\r' <"$include/compile.txt" | grep -a Error)"
  compile_with_tool 'Z:\nowhere\quorvik-list.exe' "$ISCC"
  [ "$status" != 0 ] || fail "no list maker: the compile succeeded"
  bgrep -qF 'QuorvikList failed - quorvik-list.exe not found' "$include/compile.txt" \
    || fail "no list maker: $(tr -d '\r' <"$include/compile.txt" | grep -a Error)"
done < <(inno_engines | sed -n '1p;$p')

# A list that cannot be read has no result code: the call ends with the
# library's structured exception, which verify-host names.
build=dll
verify "$WORK/no-such-list.md5"
[ "$status" = 3 ] || fail "unreadable list: verify-host exited $status"
bgrep -q 'exception 0xE0510001 (the list cannot be opened or read), Windows error 2$' "$WORK/report.txt" \
  || fail "unreadable list: $(cat "$WORK/report.txt")"

if [ "$failures" -gt 0 ]; then
  echo "list maker: $failures failures"
  exit 1
fi
echo "list maker: both builds' lists of all five algorithms verify with the DLL (SHA-384 with the check mode) and with coreutils; the check mode reports every case"
