#!/usr/bin/env bash
# Native build (Linux x86-64) and its unit tests.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
build native
ctest --preset native
