#!/usr/bin/env bash
# Cross build for 32-bit Windows (Quorvik.dll and the test programs) and the
# tests under Wine.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
build win32
bash "$ROOT/scripts/make-locales.sh" "$ROOT/build/win32/locales"
wine_prefix "$ROOT/build/win32"
# Wine's service processes outlive the program that starts them and keep its
# output open; started here, away from CTest's pipes, CTest need not wait
# for them.
"$ROOT/build/win32/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1
# Among the tests, quorvik_dll_image checks what a host and a virus scanner
# see of the DLL (tests/win32/check-image.sh).
ctest --preset win32
check_case_tests "$ROOT/build/win32"
