#!/usr/bin/env bash
# Update throughput of the hash components beside libcrypto, as one table:
# 64-bit and 32-bit builds (the 32-bit figures describe Quorvik.dll's code),
# each against libcrypto as it is and with its SHA extensions masked (the
# peer the portable rounds are measured against), and the 64-bit Windows
# build (Quorvik64.dll's code) under wine64 against the 64-bit run's
# libcrypto figures. Not part of the test suite.
#
# BENCH_BUILD_PREFIX (default build/) puts the three build folders
# elsewhere, e.g. BENCH_BUILD_PREFIX=build/mine- for build/mine-native,
# build/mine-native32 and build/mine-win64-bench.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
prefix="${BENCH_BUILD_PREFIX:-build/}"
no_sha=":~0x20000000"  # OPENSSL_ia32cap: clear the SHA extensions bit

for preset in native native32; do
  cmake --preset "$preset" -B "${prefix}${preset}" >/dev/null
  cmake --build "${prefix}${preset}" -j "$(nproc)" --target hash_throughput >/dev/null
done
# Quorvik64.dll's code: the same components from the Windows x86-64
# compiler, run under wine64 right after the 64-bit native run and compared
# with the libcrypto figures that run measured.
win64="${prefix}win64-bench"
cmake --preset win64 -B "$win64" -DQUORVIK_BENCH=ON >/dev/null
cmake --build "$win64" -j "$(nproc)" --target hash_throughput >/dev/null
wine_prefix "$(readlink -m "$win64")"
# Wine's service processes start here, away from the pipes below.
"$win64/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1

rows=$(mktemp)
trap 'rm -f "$rows"; WINEPREFIX='"$WINEPREFIX"' wineserver -k 2>/dev/null || true' EXIT
first=1
for preset in native native32; do
  bits=64
  [ "$preset" = native32 ] && bits=32
  bench="${prefix}${preset}/bench/hash_throughput"
  for cap in "" "$no_sha"; do
    label="${bits}-bit, libcrypto $([ -n "$cap" ] && echo "no SHA ext" || echo "as is")"
    args=(--label "$label")
    [ "$first" = 1 ] || args+=(--rows-only)
    first=0
    if [ -n "$cap" ]; then
      OPENSSL_ia32cap="$cap" "$bench" "${args[@]}"
    else
      env -u OPENSSL_ia32cap "$bench" "${args[@]}" | tee "$rows"
      if [ "$bits" = 64 ]; then
        # "MD5=624,SHA-1=1550,...": the libcrypto rows just printed.
        peer=$(awk '/libcrypto EVP/ { printf "%s%s=%s", sep, $(NF-3), $NF; sep = "," }' "$rows")
        "$win64/wine-run.sh" "$win64/bench/hash_throughput.exe" --rows-only \
          --label "64-bit Windows, wine64" --peer-rates "$peer" | tr -d '\r'
      fi
    fi
  done
done
