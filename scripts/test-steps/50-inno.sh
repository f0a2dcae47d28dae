#!/usr/bin/env bash
# The real host: Inno Setup scripts that load build/win32/Quorvik.dll,
# compiled with the pinned compiler and run silently under Wine.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
build win32
# Wine makes the prefix's own folder but not the folders above it.
mkdir -p "$ROOT/build/win32/inno"
wine_prefix "$ROOT/build/win32/inno"
bash "$ROOT/tests/inno/run.sh" "$ROOT/build/win32/Quorvik.dll" "$ROOT/build/win32/inno"
