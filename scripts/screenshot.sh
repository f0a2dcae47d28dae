#!/usr/bin/env bash
# Remakes docs/progress-page.png: example setup (1), inno/examples/
# VerifyInstall.iss, runs under Wine on a virtual X display (Xvfb), not
# silently; the wizard is stepped through with the keyboard, and the screen
# is captured while the setup's progress page verifies the installed files.
#
# Verification is fast, so the payload gets one larger file (zeros, cheap to
# compress) and the setup's process is paused for the capture once the DLL
# has read some of that file, then resumed and finished.
#
#   bash scripts/screenshot.sh [OUTPUT.png]     (default docs/progress-page.png)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source "$ROOT/scripts/test-lib.sh"
OUT=$(readlink -f "${1:-docs/progress-page.png}")

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Quorvik
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target quorvik-list

WORK="$ROOT/build/screenshot"
rm -rf "$WORK/payload" "$WORK/app" "$WORK/out"
mkdir -p "$WORK"

cp -r "$ROOT/inno/examples/payload" "$WORK/payload"
rm -f "$WORK/payload/payload.sha256"
head -c 96M /dev/zero >"$WORK/payload/media.pak"
"$ROOT/build/native/tools/quorvik-list" -q --no-progress \
  -o "$WORK/payload/payload.sha256" "$WORK/payload" </dev/null

# A prefix of its own, with Wine's ordinary X11 driver (the test prefixes
# use the null driver, which draws nothing).
wine_make_prefix "$WORK/wineprefix"

echo "screenshot: compiling the example with a larger payload (about half a minute)"
wine "$ROOT/node_modules/innosetup/bin/ISCC.exe" /Q "/O$(winpath "$WORK")\\out" /Fsetup \
  "/DQuorvikDll=$(winpath "$ROOT/build/win32/Quorvik.dll")" \
  "/DPayloadDir=$(winpath "$WORK/payload")" \
  "$(winpath "$ROOT/inno/examples/VerifyInstall.iss")" </dev/null >"$WORK/compile.txt" 2>&1 \
  || { tr -d '\r' <"$WORK/compile.txt"; exit 1; }
# The prefix's processes started without a display must be gone before the
# setup starts on one, or its windows go to nowhere.
wineserver -k 2>/dev/null || true
wineserver -w

cat >"$WORK/capture.sh" <<'EOF'
#!/usr/bin/env bash
# Runs on the virtual display: ROOT, WORK and OUT come from the environment.
set -euo pipefail
source "$ROOT/scripts/test-lib.sh"
# The folder must not exist yet, or the wizard asks about it.
wine "$WORK/out/setup.exe" "/DIR=$(winpath "$WORK/app")" </dev/null >"$WORK/run.txt" 2>&1 &
setup_pid=$!

window=""
# The first run on a display in a new prefix takes a while.
for _ in $(seq 1 360); do
  window=$(xdotool search --name '^Setup - ' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "screenshot: the setup's window did not appear"; exit 1; }
sleep 2

# Destination page, then Ready to Install: Return until the files are
# being installed (a screen of each step is kept for a look when this fails).
step=0
while [ ! -d "$WORK/app" ] && [ "$step" -lt 10 ]; do
  step=$((step + 1))
  xdotool mousemove --window "$window" 20 20 windowfocus --sync "$window" key Return || true
  sleep 2
  import -window root "$WORK/step-$step.png"
done
[ -d "$WORK/app" ] || { echo "screenshot: the wizard did not start installing"; exit 1; }

# Pause the process that has the larger file open for reading: that is the
# DLL verifying it, on the progress page. Only processes of this prefix
# are looked at.
paused=$(python3 - "$WORK/app/media.pak" "$WINEPREFIX" <<'PY'
import os, signal, sys, time
target, prefix = sys.argv[1], ("WINEPREFIX=" + sys.argv[2]).encode()
deadline = time.time() + 300
def read_bytes(pid):
    for line in open("/proc/%s/io" % pid):
        if line.startswith("rchar:"):
            return int(line.split()[1])
    return 0
def ours(pid):
    try:
        return prefix in open("/proc/%s/environ" % pid, "rb").read().split(b"\0")
    except OSError:
        return False
# The whole of /proc is looked through only now and then: the file is open
# for a fraction of a second, and the few processes of the prefix are
# watched closely in between.
pids, listed = [], 0
while time.time() < deadline:
    if time.time() - listed > 0.5:
        pids = [p for p in os.listdir("/proc") if p.isdigit() and ours(p)]
        listed = time.time()
    for pid in pids:
        try:
            fds = os.listdir("/proc/%s/fd" % pid)
        except OSError:
            continue
        for fd in fds:
            try:
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) != target:
                    continue
                flags = open("/proc/%s/fdinfo/%s" % (pid, fd)).read().split("flags:")[1].split()[0]
            except (OSError, IndexError):
                continue
            if int(flags, 8) & 3 == 0:  # open for reading only: being verified
                # The DLL reads the file in well under a second: pause the
                # process once it has read about 40 % of it more (what it
                # reads of anything else is small beside that), so that the
                # page shows a file under way.
                start, want = read_bytes(pid), os.path.getsize(target) * 0.4
                while read_bytes(pid) - start < want and time.time() < deadline:
                    time.sleep(0.0005)
                os.kill(int(pid), signal.SIGSTOP)
                print(pid)
                sys.exit(0)
    time.sleep(0.001)
sys.exit(1)
PY
) || { echo "screenshot: the verification was not seen"; exit 1; }
sleep 1
geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
import -window root "$WORK/screen.png"
kill -CONT "$paused"
convert "$WORK/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT"

# Let the setup finish: the Finished page, then Finish.
for _ in $(seq 1 60); do
  [ -f "$WORK/app/Hashes.log" ] && break
  sleep 0.5
done
sleep 2
xdotool mousemove --window "$window" 20 20 windowfocus --sync "$window" key Return || true
for _ in $(seq 1 20); do
  kill -0 "$setup_pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$setup_pid" 2>/dev/null; then kill "$setup_pid"; fi
EOF

echo "screenshot: running the setup on a virtual display"
mkdir -p "$(dirname "$OUT")"
ROOT="$ROOT" WORK="$WORK" OUT="$OUT" timeout 600 xvfb-run -a -s '-screen 0 1024x768x24' bash "$WORK/capture.sh"
WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
echo "screenshot: $OUT"
