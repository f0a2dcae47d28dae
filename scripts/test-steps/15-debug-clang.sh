#!/usr/bin/env bash
# The native tree in two more configurations: Debug, without optimisation,
# where GCC's intrinsics are macros and code that builds only when optimised
# fails; and clang, a second compiler with warnings of its own. Every test
# runs in the clang build. The Debug build runs every test but the one that
# hashes 2^29 bytes on every block path: unoptimised it takes minutes, and
# the Release, sanitizer and clang builds run it.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"

build native-clang
ctest --preset native-clang

build native-debug
slow=HashCounters.UpdateOfMoreThan2To29Bytes
echo "native-debug: leaving out $slow (it runs in the other native builds)"
ctest --preset native-debug -E "^$slow\$"
