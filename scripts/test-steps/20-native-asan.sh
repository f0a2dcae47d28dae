#!/usr/bin/env bash
# The same unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
build native-asan
ASAN_OPTIONS=detect_leaks=1 ctest --preset native-asan
