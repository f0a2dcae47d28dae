#!/usr/bin/env bash
# Pictures of example setup (1), inno/examples/VerifyInstall.iss, as shipped
# (its own payload and list): it runs under Wine on a virtual X display
# (Xvfb), not silently, in English; the wizard is stepped through with the
# keyboard, and the screen is captured while the progress page verifies the
# installed files and again on the Finished page, which says what the
# verification found.
#
# The verification of the four small files takes a few milliseconds, so the
# example holds each report for a while (/reportdelay).
#
#   bash scripts/screenshot.sh [FOLDER]     (default docs/)
#
# LANGUAGE (a name of QuorvikLanguages.iss: german, japanese, ...) runs the
# setup in that language instead of English, for a look at its texts.
#
# FOLDER receives progress-page.png and finished-page.png; build/screenshot/
# result.txt (what the example found, as its /out= writes it) and setup.log,
# the setup's log, whose line "Finished page: the summary at X,Y, W x H, on
# a page of ..." says where the Finished page's summary stands.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source "$ROOT/scripts/test-lib.sh"
OUT=$(readlink -m "${1:-docs}")

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Quorvik

WORK="$ROOT/build/screenshot"
rm -rf "$WORK/out" "$WORK"/step-*.png "$WORK/result.txt" "$WORK/setup.log"
mkdir -p "$WORK" "$OUT"

# A prefix of its own, with Wine's ordinary X11 driver (the test prefixes
# use the null driver, which draws nothing). The setup installs where a
# 32-bit setup installs by default, so that the pictures show that path;
# the folder must not exist yet, or the wizard asks about it.
wine_make_prefix "$WORK/wineprefix"
APP_WINDOWS='C:\Program Files (x86)\Quorvik Verify Example'
APP="$WINEPREFIX/drive_c/Program Files (x86)/Quorvik Verify Example"
rm -rf "$APP"
export APP APP_WINDOWS

wine "$ROOT/node_modules/innosetup/bin/ISCC.exe" /Q "/O$(winpath "$WORK")\\out" /Fsetup \
  "/DQuorvikDll=$(winpath "$ROOT/build/win32/Quorvik.dll")" \
  "$(winpath "$ROOT/inno/examples/VerifyInstall.iss")" </dev/null >"$WORK/compile.txt" 2>&1 \
  || { tr -d '\r' <"$WORK/compile.txt"; exit 1; }
# The prefix's processes started without a display must be gone before the
# setup starts on one, or its windows go to nowhere.
wineserver -k 2>/dev/null || true
wineserver -w

cat >"$WORK/capture.sh" <<'EOF'
#!/usr/bin/env bash
# Runs on the virtual display: ROOT, WORK, OUT, APP, APP_WINDOWS and
# LANGUAGE come from the environment.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
# The folder must not exist yet, or the wizard asks about it.
wine "$WORK/out/setup.exe" "/LANG=${LANGUAGE:-english}" /reportdelay=1500 "/DIR=$APP_WINDOWS" "/out=$(winpath "$WORK/result.txt")" \
  "/LOG=$(winpath "$WORK/setup.log")" </dev/null >"$WORK/run.txt" 2>&1 &
setup_pid=$!

window=""
# The first run on a display in a new prefix takes a while.
for _ in $(seq 1 360); do
  window=$(xdotool search --name 'Quorvik Verify Example' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "screenshot: the setup's window did not appear"; exit 1; }
sleep 2

# Destination page, then Ready to Install: Return until the files are
# being installed (a screen of each step is kept for a look when this fails).
step=0
while [ ! -d "$APP" ] && [ "$step" -lt 10 ]; do
  step=$((step + 1))
  xdotool mousemove --window "$window" 20 20 windowfocus --sync "$window" key Return || true
  sleep 2
  import -window root "$WORK/step-$step.png"
done
[ -d "$APP" ] || { echo "screenshot: the wizard did not start installing"; exit 1; }

# The page while the DLL verifies the third file of the list, settings.ini
# (the example's 5th report), the two before it done: each report is held
# for a while (/reportdelay), and its line in the setup's log says when.
for _ in $(seq 1 600); do
  grep -qa 'report 5: settings.ini' "$WORK/setup.log" 2>/dev/null && break
  sleep 0.1
done
grep -qa 'report 5: settings.ini' "$WORK/setup.log" || { echo "screenshot: the verification was not seen"; exit 1; }
sleep 0.5
geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
import -window root "$WORK/screen.png"
convert "$WORK/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/progress-page.png"

# The Finished page, captured, then Finish.
for _ in $(seq 1 60); do
  grep -qa 'Finished page: the summary' "$WORK/setup.log" 2>/dev/null && break
  sleep 0.5
done
sleep 2
import -window root "$WORK/screen.png"
convert "$WORK/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/finished-page.png"
xdotool mousemove --window "$window" 20 20 windowfocus --sync "$window" key Return || true
for _ in $(seq 1 20); do
  kill -0 "$setup_pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$setup_pid" 2>/dev/null; then kill "$setup_pid"; fi
EOF

echo "screenshot: running the setup on a virtual display"
ROOT="$ROOT" WORK="$WORK" OUT="$OUT" LANGUAGE="${LANGUAGE:-english}" timeout 600 xvfb-run -a -s '-screen 0 1024x768x24' bash "$WORK/capture.sh"
WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
echo "screenshot: $OUT/progress-page.png, $OUT/finished-page.png"
