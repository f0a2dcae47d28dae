#!/usr/bin/env bash
# End-to-end figures in the real host under Wine: GetFileHash against Inno
# Setup's built-in digest functions on one 256 MiB file in the page cache,
# and CheckHashesFromFile on 10,000 small files against a script loop with
# the built-in. Prints one table; the targets are the ratios the DLL is to
# reach (built-in time / ours).
#
#   scripts/bench-host.sh [--with-memory] [DLL [WORK_DIR]]
#
# DLL defaults to build/win32/Quorvik.dll (the win32 preset), WORK_DIR to
# build/bench-host, which keeps the fixtures (about 300 MB) and a Wine
# prefix of its own between runs. BENCH_ROUNDS (default 3) sets how many
# timed runs of our calls are made; the best one counts.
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
dll=$(readlink -f "${1:-$root/build/win32/Quorvik.dll}")
work=$(mkdir -p "${2:-$root/build/bench-host}" && cd "${2:-$root/build/bench-host}" && pwd)
rounds=${BENCH_ROUNDS:-3}
iscc=$root/node_modules/innosetup/bin/ISCC.exe
[ -f "$dll" ] || { echo "bench-host: no DLL at $dll (cmake --preset win32 && cmake --build --preset win32)" >&2; exit 2; }
[ -f "$iscc" ] || { echo "bench-host: $iscc missing (scripts/bootstrap.sh installs it)" >&2; exit 2; }

# The in-memory run comes first, while Wine is not yet running beside it.
memory=$work/memory.txt
: >"$memory"
if [ "$with_memory" = 1 ]; then
  bash "$root/scripts/bench.sh" >"$memory"
fi

# Setup creates its wizard window even when silent: the null graphics
# driver, and a persistent server.
wine_prefix "$work" null-graphics

# Fixtures, made once: 256 MiB of pseudo-random bytes and 10,000 files of
# 1 to 8 KiB with their SHA-256 list; digests by the system's tools.
data=$work/data
if [ ! -f "$data/ready" ]; then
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
  (cd "$data/small" && sha256sum -b -- *.bin | tr a-f A-F | sed 's/$/\r/') >"$data/small.sha256"
  touch "$data/ready"
fi
# Into the page cache: the figures are about hashing, not the disk.
cat "$data/big.bin" "$data"/small/*.bin >/dev/null

out=$work/out
rm -rf "$out"
mkdir -p "$out"
if ! wine "$iscc" /Q "/O$(winpath "$out")" /Fsetup "/I$(winpath "$root/inno")" \
    "/DQuorvikDll=$(winpath "$dll")" "$(winpath "$root/bench/host/HostBench.iss")" \
    >"$out/compile.txt" 2>&1; then
  echo "bench-host: the script does not compile:" >&2
  tr -d '\r' <"$out/compile.txt" >&2
  exit 1
fi
wine "$out/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART "/out=$(winpath "$out")\\figures.txt" \
  "/data=$(winpath "$data")" "/rounds=$rounds" >"$out/run.txt" 2>&1 || true
figures=$out/figures.txt
if [ ! -f "$figures" ] || ! tr -d '\r' <"$figures" | grep -qx done; then
  echo "bench-host: the setup did not finish its figures:" >&2
  [ -f "$figures" ] && tr -d '\r' <"$figures" >&2
  exit 1
fi

# One table. In-memory rows (bench.sh lines "LABEL ALGO ours PATH MB/s
# ratio target" and "LABEL ALGO libcrypto EVP MB/s"): our best 32-bit path
# against libcrypto as is and without SHA extensions. Host rows (figures.txt:
# "row file ALGO OURS_MS BUILTIN_MS", "row list ALGO OURS_MS LOOP_MS FILES",
# "row calls ALGO OURS_MS BUILTIN_MS FILES"): built-in time / ours.
mib=256
{ sed 's/^/mem /' "$memory"; tr -d '\r' <"$figures"; } | awk -v mib="$mib" -v dll="$dll" '
  function row(test, algo, ours, peer, peername, ratio, target) {
    printf "%-40s %-8s %-17s %-30s %8s %7s\n", test, algo, ours, peer " " peername, ratio, target
  }
  function mbs(ms) { return sprintf("%.0f MB/s", mib * 1048576 / 1e6 / (ms / 1000)) }
  function x(r) { return sprintf("%.2fx", r) }
  BEGIN {
    memtarget["MD5"] = 0.95; memtarget["SHA-1"] = 0.9; memtarget["SHA-256"] = 0.9; memtarget["SHA-512"] = 1.0
    hosttarget["MD5"] = 1.5; hosttarget["SHA-1"] = 5; hosttarget["SHA-256"] = 12
    split("MD5 SHA-1 SHA-256 SHA-512", algos, " ")
    printf "DLL: %s\n", dll
    printf "%-40s %-8s %-17s %-30s %8s %7s\n", "test", "algo", "ours", "peer", "ratio", "target"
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
  !printed_mem { printed_mem = 1
    for (k = 1; k <= 4; k++) { a = algos[k]
      if (!(a in best) || !(a in ossl)) continue
      row("in memory, 32-bit, 128 KiB Update", a, best[a] " MB/s " path[a], ossl[a] " MB/s", "libcrypto",
          x(best[a] / ossl[a]), x(memtarget[a]))
      if (a in ossl_nosha)
        row("", a, "", ossl_nosha[a] " MB/s", "libcrypto no SHA ext", x(best[a] / ossl_nosha[a]), "-")
    }
  }
  $1 == "row" && $2 == "file" {
    if ($5 == "-") row("host: GetFileHash, 256 MiB file", $3, $4 " ms", "-", "", mbs($4), "-")
    else row("host: GetFileHash, 256 MiB file", $3, $4 " ms", $5 " ms", "built-in", x($5 / $4), x(hosttarget[$3]))
  }
  $1 == "row" && $2 == "list" {
    row("host: CheckHashesFromFile, " $6 " files", $3, $4 " ms", $5 " ms", "built-in loop", x($5 / $4), "-")
  }
  $1 == "row" && $2 == "calls" {
    row("host: the calls alone, " $6 " files", $3, $4 " ms", $5 " ms", "built-in", x($5 / $4), "-")
  }'
