#!/usr/bin/env bash
# Cross build for 32-bit Windows (Quorvik.dll and the test programs) and the
# tests under Wine.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
build win32
if [ -x "$ROOT/scripts/make-locales.sh" ]; then
  bash "$ROOT/scripts/make-locales.sh" "$ROOT/build/win32/locales"
fi
wine_prefix "$ROOT/build/win32"
ctest --preset win32
