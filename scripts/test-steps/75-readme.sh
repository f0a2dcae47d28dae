#!/usr/bin/env bash
# The README's code works as pasted: its quick-start snippet and its
# ISPP/[Code] recipe for writing a checksum list are compiled with the pinned
# Inno Setup compiler into setups of their own, run silently under Wine, and
# what they leave behind is checked.
#
# NATIVE_BUILD and WIN32_BUILD choose other build folders than the presets'.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"

NATIVE_BUILD=${NATIVE_BUILD:-$ROOT/build/native}
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
cmake --preset native -B "$NATIVE_BUILD" >/dev/null
cmake --build "$NATIVE_BUILD" -j "$JOBS" --target quorvik-list
cmake --preset win32 -B "$WIN32_BUILD" >/dev/null
cmake --build "$WIN32_BUILD" -j "$JOBS" --target Quorvik

WORK="$ROOT/build/readme"
rm -rf "$WORK/case"
mkdir -p "$WORK/case"
CASE="$WORK/case"
# A prefix of its own, with Wine's null graphics driver: the setups create
# their (unseen) windows without a display.
wine_prefix "$WORK" null-graphics
ISCC="$ROOT/node_modules/innosetup/bin/ISCC.exe"

# Each pasted into a script that has nothing else but the [Setup] section.
python3 - "$ROOT/README.md" "$CASE" <<'EOF'
import re, sys
readme, case = sys.argv[1:3]
text = open(readme, encoding="utf-8").read()
def first_block(after):
    return re.findall(r"```pascal\n(.*?)```", text[text.index(after):], re.S)[0]
def setup(name):
    return ("[Setup]\nAppName=%s\nAppVersion=1\nDefaultDirName={autopf}\\%s\n"
            "OutputDir=out\nOutputBaseFilename=%s\n\n" % (name, name, name))
with open(case + "/quick.iss", "w", newline="\r\n") as f:
    f.write(setup("quick") + first_block("## Quick start"))
with open(case + "/recipe.iss", "w", newline="\r\n") as f:
    f.write(setup("recipe") + first_block("### Without leaving the setup script")
            + "\nprocedure CurStepChanged(CurStep: TSetupStep);\nbegin\n"
              "  if CurStep = ssPostInstall then WriteChecksumList;\nend;\n")
EOF
cp "$ROOT/inno/Quorvik.iss" "$WIN32_BUILD/Quorvik.dll" "$CASE/"

# The payload the snippet installs: its list made by quorvik-list, then one
# file changed.
mkdir -p "$CASE/payload/docs"
printf 'abc' >"$CASE/payload/abc.txt"
printf 'guide\r\n' >"$CASE/payload/docs/guide.txt"
printf 'xyz' >"$CASE/payload/changed.txt"
"$NATIVE_BUILD/tools/quorvik-list" -q --no-progress -o "$CASE/payload/files.sha256" "$CASE/payload"
printf '!' >>"$CASE/payload/changed.txt"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for name in quick recipe; do
  if ! wine "$ISCC" /Q "$(winpath "$CASE/$name.iss")" >"$CASE/$name-compile.txt" 2>&1; then
    fail "the README's $name code does not compile: $(tr -d '\r' <"$CASE/$name-compile.txt" | grep -v '^$' | head -n 3)"
    continue
  fi
  mkdir -p "$CASE/$name-app"
  timeout 300 wine "$CASE/out/$name.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
    "/DIR=$(winpath "$CASE/$name-app")" "/LOG=$(winpath "$CASE")\\$name.log" >/dev/null 2>&1 || true
done

log="$CASE/quick-app/Hashes.log"
if [ -f "$log" ]; then
  grep -q 'abc.txt\].*Status:  \[Hash OK\]' "$log" || fail "quick start: abc.txt not verified"
  grep -q 'docs\\guide.txt\].*Status:  \[Hash OK\]' "$log" || fail "quick start: docs\\guide.txt not verified"
  grep -q 'changed.txt\].*Status:  \[Bad File Hash\]' "$log" || fail "quick start: changed.txt not reported"
  grep -q 'Total Files:  3  Files Processed:  3  Ok:  2  Missing:  0  Bad:  1' "$log" \
    || fail "quick start: summary $(tail -n 1 "$log")"
  grep -q 'Not intact: changed.txt (hash mismatch)' "$CASE/quick.log" \
    || fail "quick start: its callback did not log the changed file"
else
  fail "quick start: no Hashes.log in the installed folder"
fi

list="$CASE/recipe-app/files.sha256"
if [ -f "$list" ]; then
  # The recipe's folder holds no subfolders' files and not its own list.
  grep -qx 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad \*abc.txt'$'\r' "$list" \
    || fail "recipe: no line with the published SHA-256 of abc.txt"
  [ "$(grep -c $'\r$' "$list")" = 2 ] || fail "recipe: expected 2 lines: $(cat "$list")"
  if grep -q 'files.sha256' "$list"; then fail "recipe: the list names itself"; fi
else
  fail "recipe: the setup wrote no list"
fi

[ "$failures" -eq 0 ] && echo "README: the quick start and the list recipe work as pasted"
[ "$failures" -eq 0 ]
