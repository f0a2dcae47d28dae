#!/usr/bin/env bash
# Runs the checksum-list fuzzer (libFuzzer, clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) for SECONDS (default 60). The seeds in
# tests/fuzz/corpus stay as they are; what the fuzzer learns goes to
# build/fuzz/corpus, and an input that breaks something to
# build/fuzz/artifacts/, after which the script exits non-zero.
#
#   bash scripts/fuzz.sh [SECONDS]        FUZZ_WORKERS=4 for four processes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${FUZZ_WORKERS:-1}
build=build/fuzz

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIK_FUZZ=ON -DQUORVIK_SANITIZE=ON \
  -DQUORVIK_BENCH=OFF -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target quorvik_list_fuzzer -j "$(nproc)" >/dev/null

mkdir -p "$build/corpus" "$build/artifacts"
args=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048
      -print_final_stats=1 -artifact_prefix="$build/artifacts/")
if [ "$workers" -gt 1 ]; then
  args+=(-fork="$workers")
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/tests/fuzz/quorvik_list_fuzzer" "${args[@]}" "$build/corpus" tests/fuzz/corpus
