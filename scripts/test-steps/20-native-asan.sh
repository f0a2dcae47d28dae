#!/usr/bin/env bash
# The same unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
build native-asan
ASAN_OPTIONS=detect_leaks=1 ctest --preset native-asan
