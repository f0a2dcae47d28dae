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

# The fuzz preset: clang, the sanitizers and libFuzzer's coverage.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

mkdir -p "$build/corpus" "$build/artifacts"
args=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048
      -print_final_stats=1 -artifact_prefix="$build/artifacts/")
if [ "$workers" -gt 1 ]; then
  args+=(-fork="$workers")
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/tests/fuzz/quorvik_list_fuzzer" "${args[@]}" "$build/corpus" tests/fuzz/corpus
