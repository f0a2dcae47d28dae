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

# The targets, one row each: our path for a processor level against
# libcrypto masked to the same level by OPENSSL_ia32cap (empty: as it is),
# both measured by one process, taking turns. The 32-bit SHA-1 and SHA-256
# levels without SHA-NI compare our SSSE3 path with libcrypto's, which is
# the one it takes without its "Intel" flag; the mask with that flag and
# the features of an AVX+BMI2 Intel core gives its AVX path.
intel_avx=0xfffa3203578bfffd:0x405fc6d1bf07ab
scalar=~0x1000020000000000:~0x20000020
echo
printf '%-8s %-3s %-34s %-18s %8s %10s %7s %7s\n' algo bit "level (libcrypto path)" ours MB/s libcrypto ratio target
while read -r algo bits cap path target level; do
  bench="${prefix}native/bench/hash_throughput"
  [ "$bits" = 32 ] && bench="${prefix}native32/bench/hash_throughput"
  if [ "$cap" = - ]; then
    out=$(env -u OPENSSL_ia32cap "$bench" --rows-only --label t --only "$algo")
  else
    # The name of a mask above (intel_avx, scalar), or a mask itself: bash
    # refuses ${!cap} for a mask, which is no variable name.
    [[ $cap =~ ^[a-z_]+$ ]] && cap=${!cap}
    out=$(OPENSSL_ia32cap="$cap" "$bench" --rows-only --label t --only "$algo")
  fi
  echo "$out" | awk -v algo="$algo" -v bits="$bits" -v path="$path" -v target="$target" \
    -v level="$level" '
    $3 == "ours" && $4 == path { ours = $5 }
    $3 == "libcrypto" { peer = $5 }
    END {
      if (ours == "") { printf "%-8s %-3s %-34s %-18s %8s\n", algo, bits, level, path, "(not run here)"; exit }
      printf "%-8s %-3s %-34s %-18s %8.0f %10.0f %6.2fx %6.2fx\n", algo, bits, level, path, ours, peer, ours / peer, target
    }'
done <<'ROWS'
MD5 64 - portable 1.00 as is (asm)
MD5 32 - portable 1.00 as is (asm)
SHA-1 64 - shani 1.00 as is (shani)
SHA-1 64 :~0x20000000 avx2-bmi2 0.95 no SHA-NI (avx2)
SHA-1 64 :~0x20000000 ssse3 0.95 no SHA-NI (avx2)
SHA-1 32 - shani 1.00 as is (shani)
SHA-1 32 :~0x20000000 ssse3 0.95 no SHA-NI (ssse3)
SHA-1 32 :~0x20000000 avx-bmi2 0.95 no SHA-NI (ssse3)
SHA-256 64 - shani 1.00 as is (shani)
SHA-256 64 :~0x20000000 avx512-bmi2 0.95 no SHA-NI (avx2)
SHA-256 64 :~0x20000000 avx2-bmi2 0.95 no SHA-NI (avx2)
SHA-256 64 scalar portable 0.95 scalar only (scalar)
SHA-256 32 - shani 1.00 as is (shani)
SHA-256 32 :~0x20000000 ssse3 0.95 no SHA-NI (ssse3)
SHA-256 32 intel_avx avx-bmi2 0.90 Intel AVX+BMI2, no SHA-NI (avx+bmi)
SHA-256 32 scalar portable 0.95 scalar only (scalar)
SHA-512 64 - avx512-bmi2 1.00 as is (avx2)
SHA-512 64 - avx2-bmi2 1.00 as is (avx2)
SHA-512 32 - avx512 1.00 as is (ssse3)
SHA-512 32 - avx2 1.00 as is (ssse3)
SHA-512 32 - ssse3 1.00 as is (ssse3)
SHA-384 64 - avx512-bmi2 1.00 as is (avx2)
SHA-384 64 - avx2-bmi2 1.00 as is (avx2)
SHA-384 32 - avx512 1.00 as is (ssse3)
SHA-384 32 - avx2 1.00 as is (ssse3)
SHA-384 32 - ssse3 1.00 as is (ssse3)
ROWS
