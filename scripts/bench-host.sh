#!/usr/bin/env bash
# End-to-end figures in the real host under Wine, one table from one run:
#   - one 256 MiB file in the page cache: GetFileHash against Inno Setup's
#     built-in digest functions and against 32-bit libcrypto reading the same
#     file natively in reads of the same size (bench/file_hash_peer), and
#     hashing it in memory; GetFileHash's time split into reading (the pass's
#     reads alone, bench/host/HostProbe.cpp) and hashing; CheckFileHash with a
#     counting callback beside GetFileHash, and the DLL's own share of each
#     progress report once a bare host callback of the same shape is taken
#     off;
#   - 10,000 files of 1 to 8 KiB: CheckHashesFromFile with a counting
#     callback, without and with WriteLog, against a script loop with
#     GetSHA256OfFile; the same over a list whose names differ from the disk
#     in letter case; the digest calls alone; and the system calls per file
#     of the batch and of the loop, counted with strace on the setup's
#     processes and on the Wine server;
#   - CheckHashesFromFileExW with Threads 0 and 1 against
#     CheckHashesFromFileW (with WriteLog and a counting callback) over the
#     10,000 small files (and against the script loop there) and over 8
#     files of 128 MiB, MD5 and SHA-256.
# The ratios are peer time / ours.
#
#   scripts/bench-host.sh [--with-memory] [DLL [WORK_DIR]]
#
# Builds what it runs (the win32 preset's Quorvik.dll and QuorvikProbe.dll,
# the native32 preset's file_hash_peer); DLL replaces the Quorvik.dll under
# test, for instance an older build. WORK_DIR defaults to build/bench-host,
# which keeps the fixtures (about 330 MB) and a Wine prefix of its own
# between runs. BENCH_ROUNDS (default 5) sets how many timed runs of each
# contender are made, alternating; the best one counts. BENCH_MODE=ahead
# runs only the CheckHashesFromFileExW rows (with the script loop and the
# floor of the small files in the same rounds), and no strace or native
# runs; big, small and upper run only those rows of the table. BENCH_PAIRS
# (default 15) sets the turns of GetFileHash and CheckFileHash on the large
# file whose median difference gives the cost of a report. BENCH_SYSCALLS=0
# leaves out the strace runs.
#
# --with-memory first runs scripts/bench.sh (in-memory Update throughput;
# BENCH_BUILD_PREFIX passes through) and puts its 32-bit figures in the same
# table: our fastest path on this CPU against libcrypto with its SHA
# extensions and without them. The whole output of scripts/bench.sh is kept
# in WORK_DIR/memory.txt.
set -euo pipefail

with_memory=0
if [ "${1:-}" = --with-memory ]; then
  with_memory=1
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/test-lib.sh"
work=$(mkdir -p "${2:-$root/build/bench-host}" && cd "${2:-$root/build/bench-host}" && pwd)
rounds=${BENCH_ROUNDS:-5}
pairs=${BENCH_PAIRS:-15}
syscalls=${BENCH_SYSCALLS:-1}
bench_mode=${BENCH_MODE:-time}
case $bench_mode in
  time | big | small | upper | ahead) ;;
  *) echo "bench-host: BENCH_MODE is time, big, small, upper or ahead" >&2; exit 2 ;;
esac
[ "$bench_mode" = time ] || syscalls=0
iscc=$root/node_modules/innosetup/bin/ISCC.exe
[ -f "$iscc" ] || { echo "bench-host: $iscc missing (scripts/bootstrap.sh installs it)" >&2; exit 2; }
if [ "$syscalls" = 1 ] && ! command -v strace >/dev/null; then
  echo "bench-host: strace missing (scripts/bootstrap.sh installs it)" >&2
  exit 2
fi

(cd "$root" && build win32 >/dev/null && cmake --preset native32 >/dev/null &&
  cmake --build --preset native32 -j "$JOBS" --target file_hash_peer >/dev/null)
dll=$(readlink -f "${1:-$root/build/win32/Quorvik.dll}")
probe=$root/build/win32/bench/host/QuorvikProbe.dll
peer=$root/build/native32/bench/file_hash_peer
[ -f "$dll" ] || { echo "bench-host: no DLL at $dll" >&2; exit 2; }

# The in-memory run comes first, while Wine is not yet running beside it.
memory=$work/memory.txt
: >"$memory"
if [ "$with_memory" = 1 ]; then
  bash "$root/scripts/bench.sh" >"$memory"
fi

# Setup creates its wizard window even when silent: the null graphics
# driver, and a persistent server for the timed run.
wine_prefix "$work" null-graphics

# Fixtures, made once: 256 MiB of pseudo-random bytes, 10,000 files of
# 1 to 8 KiB with their SHA-256 lists, one with the names as they are on
# disk and one with the same names in upper case, and 8 files of 128 MiB
# with their MD5 and SHA-256 lists; digests by the system's tools,
# upper-cased alone. A change of what the fixtures are bumps the
# version, so that an older set is made again.
data=$work/data
fixtures=3
if [ "$(cat "$data/ready" 2>/dev/null)" != "$fixtures" ]; then
  rm -rf "$data"
  mkdir -p "$data/small"
  python3 -c 'import random, sys
rng = random.Random(256)
with open(sys.argv[1], "wb") as f:
    for _ in range(256):
        f.write(rng.randbytes(1 << 20))' "$data/big.bin"
  for t in 1:md5sum 2:sha1sum 4:sha256sum 8:sha512sum; do
    printf '%s %s\r\n' "${t%%:*}" "$("${t#*:}" "$data/big.bin" | cut -d' ' -f1 | tr a-f A-F)"
  done >"$data/big.digests"
  python3 - "$data/small" <<'PY'
import os, random, sys
rng = random.Random(7)
for i in range(10000):
    with open(os.path.join(sys.argv[1], "f%05d.bin" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1024, 8192)))
PY
  (cd "$data/small" && sha256sum -b -- *.bin) |
    awk '{ printf "%s %s\r\n", toupper($1), $2 }' >"$data/small.sha256"
  awk '{ printf "%s %s\n", $1, toupper($2) }' "$data/small.sha256" >"$data/upper.sha256"
  mkdir -p "$data/large"
  python3 - "$data/large" <<'PY'
import os, random, sys
rng = random.Random(128)
for i in range(8):
    with open(os.path.join(sys.argv[1], "large%d.bin" % i), "wb") as f:
        for _ in range(128):
            f.write(rng.randbytes(1 << 20))
PY
  for t in md5:md5sum sha256:sha256sum; do
    (cd "$data/large" && "${t#*:}" -b -- *.bin) |
      awk '{ printf "%s %s\r\n", toupper($1), $2 }' >"$data/large.${t%%:*}"
  done
  echo "$fixtures" >"$data/ready"
fi

# The fixtures are what the rows say: every name of small.sha256 is a file
# of 1 to 8 KiB in small/ with exactly that name, the names of upper.sha256
# are the same in upper case and none of them is on disk as written, and
# every digest is upper case.
python3 - "$data" <<'PY'
import os, re, sys
data = sys.argv[1]
on_disk = set(os.listdir(os.path.join(data, "small")))
def entries(name):
    with open(os.path.join(data, name), "rb") as f:
        text = f.read().decode("ascii")
    assert text.endswith("\r\n"), name + ": lines end with CR LF"
    out = []
    for line in text.split("\r\n")[:-1]:
        m = re.fullmatch(r"([0-9A-F]{64}) \*(.+)", line)
        assert m, name + ": not an upper-case SHA-256 line: " + line
        out.append(m.group(2))
    return out
plain, upper = entries("small.sha256"), entries("upper.sha256")
assert len(plain) == 10000 and set(plain) == on_disk, "small.sha256 names the files of small/ as on disk"
for name in plain:
    size = os.path.getsize(os.path.join(data, "small", name))
    assert 1024 <= size <= 8192, name + ": %d bytes" % size
assert upper == [n.upper() for n in plain], "upper.sha256 is small.sha256 in upper case"
assert not on_disk & set(upper), "no name of upper.sha256 is on disk as written"
for name in ("large.md5", "large.sha256"):
    with open(os.path.join(data, name), "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")[:-1]
    assert len(lines) == 8, name + ": 8 entries"
    for line in lines:
        size = os.path.getsize(os.path.join(data, "large", line.split(" *", 1)[1]))
        assert size == 128 << 20, line + ": %d bytes" % size
PY

# The small files' list in slices of 1,000 lines, which the contenders take
# turns on one by one.
awk -v dir="$data" '{ print > sprintf("%s/small-slice%d.sha256", dir, int((NR - 1) / 1000)) }' \
  "$data/small.sha256"

# Where the probe saves the log it times.
mkdir -p "$data/probe"

# Into the page cache: the figures are about hashing, not the disk.
cat "$data/big.bin" "$data"/small/*.bin "$data"/large/*.bin >/dev/null

out=$work/out
rm -rf "$out"
mkdir -p "$out"
if ! wine "$iscc" /Q "/O$(winpath "$out")" /Fsetup "/I$(winpath "$root/inno")" \
    "/DQuorvikDll=$(winpath "$dll")" "/DProbeDll=$(winpath "$probe")" \
    "$(winpath "$root/bench/host/HostBench.iss")" >"$out/compile.txt" 2>&1; then
  echo "bench-host: the script does not compile:" >&2
  tr -d '\r' <"$out/compile.txt" >&2
  exit 1
fi

# The native peer, while Wine is idle.
"$peer" "$data/big.bin" "$rounds" >"$out/peer.txt"

# run_setup FIGURES MODE [COMMAND PREFIX...]: one headless run of the setup.
run_setup() {
  local figures=$1 mode=$2
  shift 2
  "$@" wine "$out/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
    "/out=$(winpath "$out")\\$figures" "/data=$(winpath "$data")" "/rounds=$rounds" \
    "/pairs=$pairs" "/mode=$mode" >"$out/run-$mode.txt" 2>&1 || true
  if [ ! -f "$out/$figures" ] || ! tr -d '\r' <"$out/$figures" | grep -qx done; then
    echo "bench-host: the setup did not finish its $mode run:" >&2
    [ -f "$out/$figures" ] && tr -d '\r' <"$out/$figures" >&2
    exit 1
  fi
}

run_setup figures.txt "$bench_mode"
wineserver -k
wineserver -w

# System calls: each piece of work alone (one batch with WriteLog, one
# script loop, nothing) under strace: the setup's own processes (-f) and the
# Wine server while they run. The server is started afresh for each, its
# service processes first, so that none of theirs is counted. Per file is
# the difference to the idle run over the number of files. WORK_DIR/out/
# syscalls/ keeps every count by call.
counts=$out/syscalls
mkdir -p "$counts"
# strace -c gives one summary per personality (the 64-bit launcher, the 32-bit
# processes): the calls of all of them.
strace_total() { awk '$NF == "total" { n += $4 } END { print n + 0 }' "$1"; }
if [ "$syscalls" = 1 ]; then
  for mode in idle plain batch loop; do
    wineserver -f -p </dev/null >/dev/null 2>&1 &
    server=$!
    # The server is up before the first client, or that one would start its own.
    sleep 1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    kill -0 "$server" || { echo "bench-host: the Wine server did not start" >&2; exit 1; }
    strace -c -o "$counts/server-$mode.txt" -p "$server" 2>/dev/null &
    tracer=$!
    sleep 1
    run_setup "count-$mode.txt" "$mode" strace -f -c -o "$counts/client-$mode.txt"
    kill -INT "$tracer"
    wait "$tracer" || true
    wineserver -k 2>/dev/null || true
    wait "$server" || true
    printf 'syscalls %s %s %s\n' "$mode" "$(strace_total "$counts/client-$mode.txt")" \
      "$(strace_total "$counts/server-$mode.txt")"
  done >"$counts/totals.txt"
fi

# The DLL with a callback that costs next to nothing (a recording callback
# of the host's convention, in a Windows test program): what the DLL itself
# adds per progress report, without the host's cost of a callback.
native=$out/native.txt
: >"$native"
if [ "$bench_mode" = time ] || [ "$bench_mode" = big ]; then
  QUORVIK_DLL=$dll QUORVIK_SCRATCH=$work/scratch wine "$root/build/win32/tests/win32/quorvik_dll_bench.exe" \
    32 41 </dev/null >"$native" 2>&1 || { echo "bench-host: quorvik_dll_bench failed:" >&2; cat "$native" >&2; exit 1; }
fi
wineserver -k 2>/dev/null || true

# One table. In-memory rows (bench.sh lines "LABEL ALGO ours PATH MB/s
# ratio target" and "LABEL ALGO libcrypto EVP MB/s"). Host rows from
# figures.txt, times in microseconds:
#   read US READS                       the pass's reads alone, big.bin
#   file ALGO OURS BUILTIN|-            GetFileHash and the built-in, big.bin
#   check ALGO CHECK GET REPORTS        CheckFileHash (counting) and GetFileHash
#   pair check/ALGO|reporting US        one turn's difference (CheckFileHash -
#                                       GetFileHash; reads with bare reports -
#                                       reads alone)
#   bare check|list CALLS US            bare host callbacks in a tight loop
#   list LABEL OURS LOOP FILES          the batch and the script loop
#   calls ALGO OURS BUILTIN FILES       the digest calls alone
#   floor FILES US                      the probe's open, reads, close per file
#   stamps|loglines|logsave FILES US    a log of FILES lines: stamps, lines, saved
#   ahead LABEL W ONE ALL FILES         CheckHashesFromFileW, CheckHashesFromFileExW
#                                       with Threads 1 and with Threads 0
#   aheadpeers LABEL LOOP FLOOR         the script loop and the floor in those rounds
#   turn LABEL W ONE ALL LOOP|- FLOOR|- one round's times of the same
#   sample WHAT US                      every timed run
# Peer rows (peer.txt, milliseconds): peer ALGO READ_HASH MEMORY READ_ONLY HEX.
# Native callback (native.txt): ALGO ... N reports, +US us each.
# System calls (totals.txt): syscalls MODE CLIENT SERVER.
mib=256
files=$(grep -c . "$data/small.sha256")
{
  sed 's/^/mem /' "$memory"
  cat "$out/peer.txt"
  tr -d '\r' <"$out/figures.txt"
  tr -d '\r' <"$native" | awk '/ reports, / { print "native", $1, $(NF - 2), $(NF - 5) }'
  if [ -f "$counts/totals.txt" ]; then cat "$counts/totals.txt"; fi
} | awk -v mib="$mib" -v dll="$dll" -v files="$files" -v digests="$data/big.digests" '
  function row(test, algo, ours, peer, ratio, target) {
    printf "%-46s %-8s %-20s %-46s %7s %8s\n", test, algo, ours, peer, ratio, target
  }
  function ms(us) { return sprintf("%.0f ms", us / 1000) }
  function mbs(us) { return sprintf("%.0f MB/s", mib * 1048576 / us) }
  function x(r) { return sprintf("%.2fx", r) }
  function us(v) { return sprintf("%.2f us", v) }
  # The k-th smallest of the values of key in list (1-based).
  function kth(list, key, k,    n, i, j, t, v) {
    n = split(list[key], v, " ")
    for (i = 2; i <= n; i++) { t = v[i] + 0; for (j = i - 1; j >= 1 && v[j] + 0 > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    if (k < 1) k = 1
    if (k > n) k = n
    return v[k] + 0
  }
  function count(list, key,    v) { return split(list[key], v, " ") }
  function median(list, key) { return kth(list, key, int((count(list, key) + 1) / 2)) }
  function spread(key) {
    return sprintf("%s / %s / %s", ms(kth(samples, key, 1)), ms(median(samples, key)),
                   ms(kth(samples, key, count(samples, key))))
  }
  # The ratio peer / ours of each round (columns of a turn line: 1
  # CheckHashesFromFileW, 2 Threads=1, 3 Threads=0, 4 the script loop),
  # times of one round being taken under much the same load: its median,
  # least and greatest.
  function turns(l, peer, ours, what,    n, i, v) {
    n = rounds_of[l]
    if (n == 0 || turn[l, 1, peer] == "-") return
    for (i = 1; i <= n; i++) ratios[l "/" peer "/" ours] = ratios[l "/" peer "/" ours] " " turn[l, i, peer] / turn[l, i, ours]
    row("  per round (" n "): " what, "-", "", sprintf("median %s, least %s, most %s",
        x(median(ratios, l "/" peer "/" ours)), x(kth(ratios, l "/" peer "/" ours, 1)),
        x(kth(ratios, l "/" peer "/" ours, n))), x(median(ratios, l "/" peer "/" ours)), "-")
  }
  BEGIN {
    memtarget["MD5"] = 0.95; memtarget["SHA-1"] = 0.9; memtarget["SHA-256"] = 0.9; memtarget["SHA-512"] = 1.0
    hosttarget["MD5"] = 1.5; hosttarget["SHA-1"] = 5; hosttarget["SHA-256"] = 12
    split("MD5 SHA-1 SHA-256 SHA-512", algos, " ")
    code["MD5"] = 1; code["SHA-1"] = 2; code["SHA-256"] = 4; code["SHA-512"] = 8
    while ((getline line < digests) > 0) { sub(/\r$/, "", line); split(line, f, " "); expected[f[1]] = f[2] }
  }
  # In-memory: find the algorithm field, the label is what comes before it.
  $1 == "mem" {
    for (i = 2; i <= NF; i++) if ($i ~ /^(MD5|SHA-1|SHA-256|SHA-512)$/) break
    if (i > NF || $0 !~ /^mem 32-bit/) next
    nosha = ($0 ~ /no SHA/)
    if ($(i + 1) == "ours" && !nosha && $(i + 3) + 0 > best[$i]) { best[$i] = $(i + 3); path[$i] = $(i + 2) }
    if ($(i + 1) == "libcrypto") { if (nosha) ossl_nosha[$i] = $(i + 3); else ossl[$i] = $(i + 3) }
    next
  }
  $1 == "peer" {
    peer_rh[$2] = $3 * 1000; peer_mem[$2] = $4 * 1000; peer_read[$2] = $5 * 1000
    if ($6 != expected[code[$2]]) bad = bad "the native peer hashed " $2 " wrong; "
    next
  }
  $1 == "read" { read_us = $2; reads = $3; next }
  $1 == "file" { get[$2] = $3; builtin[$2] = $4; next }
  $1 == "check" { check[$2] = $3; check_get[$2] = $4; reports[$2] = $5; next }
  $1 == "pair" { pairs[$2] = pairs[$2] " " $3; next }
  $1 == "sample" { samples[$2] = samples[$2] " " $3; next }
  $1 == "bare" { bare[$2] = $4 / $3; next }
  $1 == "list" { list_ours[$2] = $3; list_loop[$2] = $4; list_files[$2] = $5; next }
  $1 == "calls" { calls_ours = $3; calls_builtin = $4; calls_files = $5; next }
  $1 == "floor" || $1 == "stamps" || $1 == "loglines" || $1 == "logsave" { logs[$1] = $3; next }
  $1 == "native" { native[$2] = $3; native_reports[$2] = $4; next }
  $1 == "syscalls" { client[$2] = $3; server[$2] = $4; next }
  $1 == "ahead" { ahead_w[$2] = $3; ahead_one[$2] = $4; ahead_all[$2] = $5; ahead_files[$2] = $6; next }
  $1 == "aheadpeers" { ahead_loop[$2] = $3; ahead_floor[$2] = $4; next }
  $1 == "turn" { rounds_of[$2]++; for (i = 3; i <= 7; i++) turn[$2, rounds_of[$2], i - 2] = $i; next }
  $1 == "fail" { bad = bad $0 "; "; next }
  END {
    printf "DLL: %s\n", dll
    row("test", "algo", "ours", "peer", "ratio", "target")
    for (k = 1; k <= 4; k++) { a = algos[k]
      if (!(a in best) || !(a in ossl)) continue
      row("in memory, 32-bit, 128 KiB Update", a, best[a] " MB/s " path[a], ossl[a] " MB/s libcrypto",
          x(best[a] / ossl[a]), x(memtarget[a]))
      if (a in ossl_nosha)
        row("", a, "", ossl_nosha[a] " MB/s libcrypto no SHA ext", x(best[a] / ossl_nosha[a]), "-")
    }
    if ("MD5" in get) {
    for (k = 1; k <= 4; k++) { a = algos[k]
      test = "host: GetFileHash, " mib " MiB file"
      if (builtin[a] == "-") row(test, a, ms(get[a]), mbs(get[a]), "-", "-")
      else row(test, a, ms(get[a]), ms(builtin[a]) " built-in", x(builtin[a] / get[a]), x(hosttarget[a]))
      row("", a, "", ms(peer_rh[a]) " libcrypto 32-bit, native read() 128 KiB", x(peer_rh[a] / get[a]), "-")
      row("", a, "", ms(peer_mem[a]) " libcrypto 32-bit, in memory", x(peer_mem[a] / get[a]), "-")
      row("  hashing: all but the reads", a, ms(get[a] - read_us), ms(peer_rh[a] - peer_read[a]) " libcrypto: all but its reads",
          x((peer_rh[a] - peer_read[a]) / (get[a] - read_us)), "-")
    }
    row("  reading: the pass'"'"'s " reads " reads alone", "-", ms(read_us), ms(peer_read["MD5"]) " native read() alone",
        x(peer_read["MD5"] / read_us), "-")
    amid = median(pairs, "reporting") / reads
    for (k = 1; k <= 4; k++) { a = algos[k]
      n = reports[a]
      key = "check/" a
      added = median(pairs, key) / n
      quart = sprintf("%.1f..%.1f", kth(pairs, key, int(count(pairs, key) / 4) + 1) / n,
                      kth(pairs, key, count(pairs, key) - int(count(pairs, key) / 4)) / n)
      row("host: CheckFileHash, counting callback", a, ms(check[a]), ms(check_get[a]) " GetFileHash",
          x(check_get[a] / check[a]), "-")
      row("  per report (" n "), median of " count(pairs, key) " turns", a, us(added),
          "quartiles " quart " us", "-", "-")
      row("  per report: the DLL'"'"'s own share", a, us(added - amid),
          "native callback: " us(native[a] + 0) " per report", "-", "<= 1 us")
    }
    row("  bare host callback, per report", "-", us(amid) " amid reads", us(bare["check"]) " in a tight loop", "-", "-")
    }
    split("disk-case disk-case+log upper-case+log", labels, " ")
    text["disk-case"] = "names as on disk"
    text["disk-case+log"] = "names as on disk, WriteLog"
    text["upper-case+log"] = "names in upper case, WriteLog"
    for (k = 1; k <= 3; k++) { l = labels[k]
      if (!(l in list_ours)) continue
      row("host: CheckHashesFromFile, " list_files[l] " files", "SHA-256", ms(list_ours[l]),
          ms(list_loop[l]) " script loop, " text[l], x(list_loop[l] / list_ours[l]), l == "disk-case+log" ? "1.50x" : "-")
    }
    if ("disk-case" in list_ours) {
    row("  runs: best / median / worst", "-", "", "batch " spread("batch"), "-", "-")
    row("", "-", "", "batch, WriteLog " spread("batch+log"), "-", "-")
    row("", "-", "", "script loop " spread("script-loop"), "-", "-")
    n = list_files["disk-case"]
    row("  the floor: open, reads, close alone", "-", ms(logs["floor"]), sprintf("%.0f us per file", logs["floor"] / n), "-", "-")
    row("  above it, per file", "SHA-256", sprintf("%.0f us", (list_ours["disk-case"] - logs["floor"]) / n),
        sprintf("%.0f us script loop", (list_loop["disk-case"] - logs["floor"]) / n), "-", "-")
    row("  per file: 2 bare list callbacks", "-", us(2 * bare["list"]), "in a tight loop", "-", "-")
    row("  the log of " n " lines", "-", ms(logs["logsave"]), sprintf("stamps %s, lines %s, saved %s", ms(logs["stamps"]),
        ms(logs["loglines"]), ms(logs["logsave"] - logs["loglines"])), "-", "-")
    row("host: the calls alone, " calls_files " files", "SHA-256", ms(calls_ours), ms(calls_builtin) " built-in",
        x(calls_builtin / calls_ours), "-")
    }
    for (k = 1; k <= 2; k++) { l = k == 1 ? "small" : "small/sliced"
      if (!(l in ahead_w)) continue
      row("host: CheckHashesFromFileExW, " ahead_files[l] " files, WriteLog" (k == 2 ? ", in 10 turns of 1000" : ""), "SHA-256",
          ms(ahead_all[l]) " Threads=0", ms(ahead_loop[l]) " script loop, WriteLog",
          x(ahead_loop[l] / ahead_all[l]), "1.50x")
      row("", "SHA-256", "", ms(ahead_w[l]) " CheckHashesFromFileW",
          x(ahead_w[l] / ahead_all[l]), "1.30x")
      row("", "SHA-256", ms(ahead_one[l]) " Threads=1", ms(ahead_w[l]) " CheckHashesFromFileW",
          x(ahead_w[l] / ahead_one[l]), ">= 0.95x")
      turns(l, 4, 3, "Threads=0 against the script loop")
      turns(l, 1, 3, "Threads=0 against CheckHashesFromFileW")
      turns(l, 1, 2, "Threads=1 against CheckHashesFromFileW")
      row("  runs: best / median / worst", "-", "", "Threads=0 " spread("threads0/" l), "-", "-")
      row("", "-", "", "Threads=1 " spread("threads1/" l), "-", "-")
      row("", "-", "", "CheckHashesFromFileW " spread("wide/" l), "-", "-")
      row("", "-", "", "script loop " spread("loop/" l), "-", "-")
      row("", "-", "", "the floor: open, reads, close " spread("floor/" l), "-", "-")
      row("  the floor per file, best", "-", sprintf("%.0f us", ahead_floor[l] / ahead_files[l]),
          sprintf("%.0f us CheckHashesFromFileW, %.0f us Threads=0", ahead_w[l] / ahead_files[l],
                  ahead_all[l] / ahead_files[l]), "-", "-")
    }
    for (k = 1; k <= 2; k++) { a = k == 1 ? "MD5" : "SHA-256"; l = "large/" a
      if (!(l in ahead_w)) continue
      row("host: CheckHashesFromFileExW, " ahead_files[l] " files of 128 MiB", a, ms(ahead_all[l]) " Threads=0",
          ms(ahead_w[l]) " CheckHashesFromFileW", x(ahead_w[l] / ahead_all[l]), "3.00x")
      row("", a, ms(ahead_one[l]) " Threads=1", ms(ahead_w[l]) " CheckHashesFromFileW",
          x(ahead_w[l] / ahead_one[l]), ">= 0.95x")
      turns(l, 1, 3, "Threads=0 against CheckHashesFromFileW")
      turns(l, 1, 2, "Threads=1 against CheckHashesFromFileW")
    }
    if ("idle" in client) {
      for (m = 1; m <= 3; m++) { mode = m == 1 ? "plain" : m == 2 ? "batch" : "loop"
        c[mode] = (client[mode] - client["idle"]) / files
        s[mode] = (server[mode] - server["idle"]) / files
      }
      row("host: system calls per file, setup + server", "SHA-256", sprintf("%.1f + %.1f", c["batch"], s["batch"]),
          sprintf("%.1f + %.1f script loop", c["loop"], s["loop"]), x((c["loop"] + s["loop"]) / (c["batch"] + s["batch"])), ">= 1.00x")
      row("  the same without WriteLog", "SHA-256", sprintf("%.1f + %.1f", c["plain"], s["plain"]), "", x((c["loop"] + s["loop"]) / (c["plain"] + s["plain"])), "-")
    }
    if (bad != "") { printf "FAILED: %s\n", bad; exit 1 }
  }'
