#!/usr/bin/env bash
# End-to-end figures in the real host under Wine: GetFileHash against Inno
# Setup's built-in digest functions on one 256 MiB file in the page cache,
# and CheckHashesFromFile on 10,000 small files against a script loop with
# the built-in. Prints one table; the targets are the ratios the DLL is to
# reach (built-in time / ours).
#
#   scripts/bench-host.sh [DLL [WORK_DIR]]
#
# DLL defaults to build/win32/Quorvik.dll (the win32 preset), WORK_DIR to
# build/bench-host, which keeps the fixtures (about 300 MB) and a Wine
# prefix of its own between runs. BENCH_ROUNDS (default 3) sets how many
# timed runs of our calls are made; the best one counts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dll=$(readlink -f "${1:-$root/build/win32/Quorvik.dll}")
work=$(mkdir -p "${2:-$root/build/bench-host}" && cd "${2:-$root/build/bench-host}" && pwd)
rounds=${BENCH_ROUNDS:-3}
iscc=$root/node_modules/innosetup/bin/ISCC.exe
[ -f "$dll" ] || { echo "bench-host: no DLL at $dll (cmake --preset win32 && cmake --build --preset win32)" >&2; exit 2; }
[ -f "$iscc" ] || { echo "bench-host: $iscc missing (scripts/bootstrap.sh installs it)" >&2; exit 2; }

export WINEPREFIX=$work/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Setup creates its wizard window even when silent; without a display only
# Wine's null graphics driver lets it.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# A persistent server with no hold on this script's output.
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT

winpath() { local p; p=$(readlink -f "$1"); printf 'Z:%s' "${p//\//\\}"; }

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

# row file ALGO OURS_MS BUILTIN_MS | row list ALGO OURS_MS LOOP_MS FILES
mib=256
tr -d '\r' <"$figures" | awk -v mib="$mib" -v dll="$dll" '
  BEGIN {
    target["MD5"] = 1.5; target["SHA-1"] = 5; target["SHA-256"] = 12
    printf "In the host (Inno Setup 6.4.1 under Wine), %s\n", dll
    printf "%-34s %-8s %10s %10s %9s %9s %7s\n", "test", "algo", "ours ms", "host ms", "ours MB/s", "ratio", "target"
  }
  function mbs(ms) { return ms > 0 ? sprintf("%.0f", mib * 1048576 / 1e6 / (ms / 1000)) : "-" }
  $1 == "row" && $2 == "file" {
    ratio = ($5 != "-" && $4 > 0) ? sprintf("%.1fx", $5 / $4) : "-"
    tgt = ($3 in target) ? sprintf("%.1fx", target[$3]) : "-"
    printf "%-34s %-8s %10s %10s %9s %9s %7s\n", "GetFileHash, 256 MiB file", $3, $4, $5, mbs($4), ratio, tgt
  }
  $1 == "row" && $2 == "list" {
    ratio = $4 > 0 ? sprintf("%.1fx", $5 / $4) : "-"
    printf "%-34s %-8s %10s %10s %9s %9s %7s\n", "CheckHashesFromFile, " $6 " files", $3, $4, $5, "-", ratio, "-"
    loopms = $5
  }
  $1 == "row" && $2 == "loop" {
    ratio = $4 > 0 ? sprintf("%.1fx", loopms / $4) : "-"
    printf "%-34s %-8s %10s %10s %9s %9s %7s\n", "GetFileHash loop, " $5 " files", $3, $4, loopms, "-", ratio, "-"
  }'
