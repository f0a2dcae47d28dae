#!/usr/bin/env bash
# Update throughput of the hash components beside libcrypto, as one table:
# 64-bit and 32-bit builds (the 32-bit figures describe the DLL's code), each
# against libcrypto as it is and with its SHA extensions masked (the peer
# the portable rounds are measured against). Not part of the test suite.
#
# BENCH_BUILD_PREFIX (default build/) puts the two build folders elsewhere,
# e.g. BENCH_BUILD_PREFIX=build/mine- for build/mine-native and
# build/mine-native32.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
prefix="${BENCH_BUILD_PREFIX:-build/}"
no_sha=":~0x20000000"  # OPENSSL_ia32cap: clear the SHA extensions bit

for preset in native native32; do
  cmake --preset "$preset" -B "${prefix}${preset}" >/dev/null
  cmake --build "${prefix}${preset}" -j "$(nproc)" --target hash_throughput >/dev/null
done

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
      env -u OPENSSL_ia32cap "$bench" "${args[@]}"
    fi
  done
done
