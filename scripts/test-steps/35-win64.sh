#!/usr/bin/env bash
# Cross build for 64-bit Windows and its tests under wine64: the hash
# components on every block path the CPU runs, the pure logic, and
# Quorvik64.dll called by the model of the 64-bit host.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
build win64
bash "$ROOT/scripts/make-locales.sh" "$ROOT/build/win64/locales"
wine_prefix "$ROOT/build/win64"
# As in the win32 step: Wine's service processes start here, away from
# CTest's pipes.
"$ROOT/build/win64/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset win64
# Exports, imports, ASLR with high entropy, DEP, version resource, the size.
bash "$ROOT/tests/win32/check-image.sh" "$ROOT/build/win64/Quorvik64.dll"
check_case_tests "$ROOT/build/win64"
