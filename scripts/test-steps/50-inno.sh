#!/usr/bin/env bash
# The real host: Inno Setup scripts that load build/win32/Quorvik.dll,
# compiled with the pinned compiler and run silently under Wine.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
build win32
# Wine makes the prefix's own folder but not the folders above it.
mkdir -p "$ROOT/build/win32/inno"
export WINEPREFIX="$ROOT/build/win32/inno/wineprefix" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 </dev/null || true
fi
# The setups create their wizard windows even when silent. Without a display
# they need Wine's null graphics driver, and the desktop process reads the
# driver when it starts: set it, then let every process of the prefix end,
# so that the server kept below starts its desktop with it.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
wineserver -w
wine_prefix "$ROOT/build/win32/inno"
bash "$ROOT/tests/inno/run.sh" "$ROOT/build/win32/Quorvik.dll" "$ROOT/build/win32/inno"
