#!/usr/bin/env bash
# The guide's code works as pasted (GUIDE.md, the package's README): its quick-start snippet and its
# one-line compile-time list (QuorvikList.iss) are compiled with the pinned
# Inno Setup compiler into setups of their own, run silently under Wine, and
# what they leave behind is checked; its [Setup] section that asks for a
# 64-bit setup from Inno Setup 7 compiles with the pinned engine into a
# 32-bit setup with only Quorvik.dll beside it.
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
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$JOBS" --target quorvik-list

WORK="$ROOT/build/readme"
rm -rf "$WORK/case"
mkdir -p "$WORK/case"
CASE="$WORK/case"
# A prefix of its own, with Wine's null graphics driver: the setups create
# their (unseen) windows without a display.
wine_prefix "$WORK" null-graphics
ISCC="$ROOT/node_modules/innosetup/bin/ISCC.exe"

# Each pasted into a script that has nothing else but the [Setup] section,
# in a folder of its own with the include file, the DLL and its payload. The
# quick start is also run without its list and with a list that names no
# file.
python3 - "$ROOT/GUIDE.md" "$CASE" <<'EOF'
import os, re, sys
readme, case = sys.argv[1:3]
text = open(readme, encoding="utf-8").read()
def first_block(after):
    return re.findall(r"```pascal\n(.*?)```", text[text.index(after):], re.S)[0]
def write(name, code):
    os.makedirs(os.path.join(case, name))
    with open(os.path.join(case, name, name + ".iss"), "w", newline="\r\n") as f:
        f.write("[Setup]\nAppName=%s\nAppVersion=1\nDefaultDirName={autopf}\\%s\n"
                "OutputDir=out\nOutputBaseFilename=%s\n\n" % (name, name, name) + code)
for name in ("quick", "quick-nolist", "quick-nofiles"):
    write(name, first_block("## Quick start"))
write("recipe", first_block("### While the setup compiles"))
# Its own [Setup] section, as pasted.
os.makedirs(os.path.join(case, "arch"))
with open(os.path.join(case, "arch", "arch.iss"), "w", newline="\r\n") as f:
    f.write(first_block("**The include file picks it.**")
            + "\n[Setup]\nOutputDir=out\nOutputBaseFilename=arch\n")
EOF

# The payload the snippets install: its list made by quorvik-list, then one
# file changed.
payload="$CASE/quick/payload"
mkdir -p "$payload/docs"
printf 'abc' >"$payload/abc.txt"
printf 'guide\r\n' >"$payload/docs/guide.txt"
printf 'xyz' >"$payload/changed.txt"
"$NATIVE_BUILD/tools/quorvik-list" -q --no-progress -o "$payload/files.sha256" "$payload"
printf '!' >>"$payload/changed.txt"
cp -r "$payload" "$CASE/recipe/payload"
# The recipe makes its own list of the same folder, while it compiles.
rm "$CASE/recipe/payload/files.sha256"
cp "$ROOT/inno/QuorvikList.iss" "$ROOT/build/win64/tools/quorvik-list.exe" "$CASE/recipe/"
cp -r "$payload" "$CASE/quick-nolist/payload"
rm "$CASE/quick-nolist/payload/files.sha256"
cp -r "$payload" "$CASE/quick-nofiles/payload"
printf '; made before any file was added\r\n' >"$CASE/quick-nofiles/payload/files.sha256"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for name in quick quick-nolist quick-nofiles recipe; do
  dir="$CASE/$name"
  cp "$ROOT/inno/Quorvik.iss" "$WIN32_BUILD/Quorvik.dll" "$dir/"
  if ! wine "$ISCC" /Q "$(winpath "$dir/$name.iss")" >"$dir/compile.txt" 2>&1; then
    fail "the guide's $name code does not compile: $(tr -d '\r' <"$dir/compile.txt" | grep -v '^$' | head -n 3)"
    continue
  fi
  mkdir -p "$dir/app"
  timeout 300 wine "$dir/out/$name.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
    "/DIR=$(winpath "$dir/app")" "/LOG=$(winpath "$dir/setup.log")" >/dev/null 2>&1 || true
done

log="$CASE/quick/app/Hashes.log"
if [ -f "$log" ]; then
  grep -q 'abc.txt\].*Status:  \[Hash OK\]' "$log" || fail "quick start: abc.txt not verified"
  grep -q 'docs\\guide.txt\].*Status:  \[Hash OK\]' "$log" || fail "quick start: docs\\guide.txt not verified"
  grep -q 'changed.txt\].*Status:  \[Bad File Hash\]' "$log" || fail "quick start: changed.txt not reported"
  grep -q 'Total Files:  3  Files Processed:  3  Ok:  2  Missing:  0  Bad:  1' "$log" \
    || fail "quick start: summary $(tail -n 1 "$log")"
  grep -q 'Not intact: changed.txt (hash mismatch)' "$CASE/quick/setup.log" \
    || fail "quick start: its callback did not log the changed file"
  grep -q 'could not be verified: 1 listed file is not intact' "$CASE/quick/setup.log" \
    || fail "quick start: no message about the changed file"
  grep -q '^ *changed.txt: hash mismatch$' <(tr -d '\r' <"$CASE/quick/setup.log") \
    || fail "quick start: its message does not name the changed file"
else
  fail "quick start: no Hashes.log in the installed folder"
fi

# Without a list the quick start tells so in words, and the setup goes on
# (no runtime error); a list that names no file is no verification either.
grep -q 'could not be verified: the checksum list cannot be opened or read' \
  "$CASE/quick-nolist/setup.log" || fail "quick start without a list: $(grep -a -m1 -i 'verif\|error' "$CASE/quick-nolist/setup.log")"
grep -q 'Installation process succeeded' "$CASE/quick-nolist/setup.log" \
  || fail "quick start without a list: the setup did not finish"
grep -q 'could not be verified: the checksum list names no file' "$CASE/quick-nofiles/setup.log" \
  || fail "quick start with a list of no files: no message about it"

# Its uninstaller removes Hashes.log too, so nothing of the setup is left.
uninstaller="$CASE/quick/app/unins000.exe"
if [ -f "$uninstaller" ]; then
  wine "$uninstaller" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART >/dev/null 2>&1 || true
  # The uninstaller runs on from a copy of itself. The folder was made
  # here, before the setup ran, so it stays.
  for _ in $(seq 1 60); do
    [ -z "$(find "$CASE/quick/app" -type f)" ] && break
    sleep 1
  done
  [ ! -e "$CASE/quick/app/Hashes.log" ] || fail "quick start: Hashes.log stays after uninstalling"
  left=$(cd "$CASE/quick/app" && find . -type f | head -n 5 | tr '\n' ' ')
  [ -z "$left" ] || fail "quick start: left after uninstalling: $left"
else
  fail "quick start: no uninstaller"
fi

# The engine before 7 builds a 32-bit setup, which needs only the 32-bit DLL.
cp "$ROOT/inno/Quorvik.iss" "$WIN32_BUILD/Quorvik.dll" "$CASE/arch/"
if wine "$ISCC" /Q "$(winpath "$CASE/arch/arch.iss")" >"$CASE/arch/compile.txt" 2>&1; then
  [ -f "$CASE/arch/out/arch.exe" ] || fail "the guide's [Setup] for 64-bit setups made no setup"
else
  fail "the guide's [Setup] for 64-bit setups does not compile: $(tr -d '\r' <"$CASE/arch/compile.txt" | grep -v '^$' | head -n 3)"
fi

list="$CASE/recipe/app/files.sha256"
if [ -f "$list" ]; then
  # The list of the folder and its subfolder, made while the setup compiled.
  grep -qx 'BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD \*abc.txt'$'\r' "$list" \
    || fail "recipe: no line with the published SHA-256 of abc.txt"
  grep -q ' \*docs\\guide.txt'$'\r$' "$list" || fail "recipe: the subfolder's file is not listed"
  [ "$(grep -c $'\r$' "$list")" = 3 ] || fail "recipe: expected 3 lines: $(cat "$list")"
  if grep -q 'files.sha256' "$list"; then fail "recipe: the list names itself"; fi
else
  fail "recipe: the setup wrote no list"
fi

[ "$failures" -eq 0 ] && echo "GUIDE.md: the quick start and the list recipe work as pasted"
[ "$failures" -eq 0 ]
