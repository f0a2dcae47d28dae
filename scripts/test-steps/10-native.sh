#!/usr/bin/env bash
# Native build (Linux x86-64) and its unit tests.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
build native
ctest --preset native
