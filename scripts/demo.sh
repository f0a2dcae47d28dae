#!/usr/bin/env bash
# Builds everything and runs the main job as a demonstration: the example
# setup inno/examples/VerifyInstall.iss installs a small payload under Wine,
# silently, and verifies it with Quorvik.dll against a checksum list made by
# quorvik-list, with one file damaged after the list was made. Prints the
# setup's findings, the reports the list progress callback receives, and
# Hashes.log. Needs no terminal; everything it makes lies in build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source "$ROOT/scripts/test-lib.sh"

# What apt and npm print goes to build/bootstrap.log: one line per stage here.
bash scripts/bootstrap.sh
# Both presets whole: the demonstration runs the list maker (native), the DLL
# and the small host program (win32); the rest is ready for scripts/test.sh.
echo "demo: building the native and the win32 presets"
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" >"build/demo-build-native.log" 2>&1 \
  || { tail -n 30 build/demo-build-native.log; echo "demo: the native build failed"; exit 1; }
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" >"build/demo-build-win32.log" 2>&1 \
  || { tail -n 30 build/demo-build-win32.log; echo "demo: the win32 build failed"; exit 1; }

LIST_MAKER="$ROOT/build/native/tools/quorvik-list"
DLL="$ROOT/build/win32/Quorvik.dll"
ISCC="$ROOT/node_modules/innosetup/bin/ISCC.exe"
EXAMPLE="$ROOT/inno/examples/VerifyInstall.iss"
DEMO="$ROOT/build/demo"

section() { printf '\n=== %s\n' "$*"; }
# Windows text (CR LF, ANSI) shown as Linux text.
show() {
  if [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')" = efbbbf ]; then
    tail -c +4 "$1" | tr -d '\r'
  else
    tr -d '\r' <"$1" | iconv -f CP1252 -t UTF-8 2>/dev/null || tr -d '\r' <"$1"
  fi
}

rm -rf "$DEMO"
mkdir -p "$DEMO"

# The Wine prefix of the demonstration. Without a display, Wine's null
# graphics driver lets the setup's windows exist unseen.
section "Preparing Wine (the first run in a new prefix takes a few seconds)"
wine_make_prefix "$DEMO/wineprefix" || { echo "demo: Wine could not make its prefix"; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  wine_null_graphics
fi
# One server for all the runs that follow.
wine_keep_server

# The sample payload and its list, made on this machine the way a setup
# author makes one on the build machine.
PAYLOAD="$DEMO/payload"
cp -r "$ROOT/inno/examples/payload" "$PAYLOAD"
rm -f "$PAYLOAD/payload.sha256"
# One file large enough for several reads of 128 KiB, so that its progress
# reports show the progress within the file.
mkdir -p "$PAYLOAD/media"
head -c 300000 < <(seq 1 100000) >"$PAYLOAD/media/intro.dat"
section "The checksum list of the payload, made by quorvik-list"
"$LIST_MAKER" --no-progress -c "SHA-256 list of the demonstration's payload" \
  -o "$PAYLOAD/payload.sha256" "$PAYLOAD" </dev/null
show "$PAYLOAD/payload.sha256"

section "Damaging settings.ini after the list was made"
printf 'Damaged=1\r\n' >>"$PAYLOAD/settings.ini"
echo "appended the line Damaged=1 to settings.ini"

APP="$DEMO/app"
section "Compiling the example setup $(basename "$EXAMPLE") with the pinned Inno Setup compiler"
wine "$ISCC" /Q "/O$(winpath "$DEMO")\\out" /Fsetup \
  "/DQuorvikDll=$(winpath "$DLL")" "/DPayloadDir=$(winpath "$PAYLOAD")" \
  "$(winpath "$EXAMPLE")" </dev/null >"$DEMO/compile.txt" 2>&1 \
  || { show "$DEMO/compile.txt"; echo "demo: the example does not compile"; exit 1; }
echo "made $DEMO/out/setup.exe"

section "Running the setup silently: it installs the payload, then verifies it"
mkdir -p "$APP"
set +e
timeout 600 wine "$DEMO/out/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
  "/DIR=$(winpath "$APP")" "/LOG=$(winpath "$DEMO")\\setup.log" \
  "/out=$(winpath "$DEMO")\\result.txt" </dev/null >"$DEMO/run.txt" 2>&1
echo "setup exit status $?"
set -e
if [ -f "$DEMO/result.txt" ]; then
  echo "What the setup found (written by the example for unattended runs):"
  show "$DEMO/result.txt" | sed 's/^/  /'
else
  echo "demo: the setup wrote no result; its log is $DEMO/setup.log"
  exit 1
fi

section "Every report the list progress callback received in the setup"
echo "(the example logs each call of its callback; the setup ran with /LOG)"
# Log lines begin with the setup's own date and time.
show "$DEMO/setup.log" | sed -n 's/^.*\(report [0-9]*: \)/  \1/p'

section "Hashes.log, written by the DLL beside the list in the installed folder"
show "$APP/Hashes.log"
echo
echo "demo: done; everything it made is in build/demo"
