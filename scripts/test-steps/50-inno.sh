#!/usr/bin/env bash
# The real host: Inno Setup scripts that load build/win32/Quorvik.dll,
# compiled with the pinned compiler and run silently under Wine.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
build win32
wine_prefix "$ROOT/build/win32/inno" null-graphics
bash "$ROOT/tests/inno/run.sh" "$ROOT/build/win32/Quorvik.dll" "$ROOT/build/win32/inno"
