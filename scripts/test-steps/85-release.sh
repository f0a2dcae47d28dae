#!/usr/bin/env bash
# The release package: made twice, from clean builds in different folders,
# it is the same zip byte for byte; it holds what a setup author needs (both
# DLLs at its top, each the image for its machine), with the commit's time on
# every entry; and its SHA-256 list verifies the
# unpacked files with the packaged Quorvik.dll itself (under Wine, through
# verify-host); SHA256SUMS checks the zip and the list with GNU sha256sum,
# the package's README is the guide, naming only what the package holds,
# and its commands for checking a download work as written; the
# packaged examples compile without any define, with the packaged DLL, and
# made a 64-bit setup they take the packaged Quorvik64.dll; and every place
# that names the version names the build's.
#
# WIN32_BUILD chooses another build folder than the win32 preset's for
# verify-host.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-release.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
version=$(sed -n 's/^project(Quorvik VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
name="quorvik-$version"
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)

DIST="$WORK/one" RELEASE_BUILD="$WORK/build-one" bash scripts/release.sh >/dev/null
# A different umask, zone and build folder must not change a byte.
(umask 077 && TZ=Asia/Tokyo DIST="$WORK/two" RELEASE_BUILD="$WORK/build-number-two" \
  bash scripts/release.sh >/dev/null)

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for f in "$name.zip" "$name.sha256" SHA256SUMS; do
  cmp -s "$WORK/one/$f" "$WORK/two/$f" || fail "$f differs between two runs"
done

unzip -Z1 "$WORK/one/$name.zip" >"$WORK/entries"
LC_ALL=C sort -c "$WORK/entries" 2>/dev/null || fail "the zip's entries are not sorted"
for f in Quorvik.dll Quorvik64.dll inno/Quorvik.iss inno/examples/VerifyInstall.iss linux-x86_64/quorvik-list \
         windows-x86_64/quorvik-list.exe inno/QuorvikList.iss \
         README.md LICENSE CHANGELOG.md; do
  grep -qx "$name/$f" "$WORK/entries" || fail "the zip has no $f"
done
# The package's README is the guide for setup authors, and every path and
# link it names is one that the package holds.
unzip -p "$WORK/one/$name.zip" "$name/README.md" | cmp -s - "$ROOT/GUIDE.md" \
  || fail "the zip's README.md is not GUIDE.md"
python3 scripts/guide-paths.py "$ROOT/GUIDE.md" "$WORK/entries" "$name" "$ROOT" \
  || fail "the guide names what the package does not hold"

# A 32-bit setup loads only an i386 image and a 64-bit one only an x86-64
# image: each DLL must be the one its name promises.
mkdir -p "$WORK/images"
unzip -q -j "$WORK/one/$name.zip" "$name/Quorvik.dll" "$name/Quorvik64.dll" -d "$WORK/images"
for image in Quorvik.dll:pei-i386 Quorvik64.dll:pei-x86-64; do
  format=$(x86_64-w64-mingw32-objdump -f "$WORK/images/${image%%:*}" | sed -n 's/.*file format //p')
  [ "$format" = "${image#*:}" ] || fail "the zip's ${image%%:*} is $format, not ${image#*:}"
done
for f in Quorvik.dll Quorvik64.dll; do
  grep -q " \*$name\\\\$f"$'\r''$' "$WORK/one/$name.sha256" || fail "the list has no line for $f"
done

# Zip keeps times to two seconds, an odd second going up or down.
even=$((SOURCE_DATE_EPOCH / 2 * 2))
accepted=$(for t in "$even" "$((even + 2))"; do TZ=UTC date -d "@$t" +%Y%m%d.%H%M%S; done)
unzip -Z -T "$WORK/one/$name.zip" | awk '/^[-d]/ {print $7}' | sort -u >"$WORK/times"
if [ "$(wc -l <"$WORK/times")" != 1 ] || ! grep -qxF -f "$WORK/times" <<<"$accepted"; then
  fail "entry times $(tr '\n' ' ' <"$WORK/times")are not the commit's ($(date -u -d "@$SOURCE_DATE_EPOCH"))"
fi

# One version everywhere: the build's, in the zip's name and folder, both
# DLLs' version resources, the list maker and the changelog.
mkdir -p "$WORK/versions"
unzip -q "$WORK/one/$name.zip" -d "$WORK/versions"
python3 scripts/release-version.py "$version" "$WORK/versions" "$WORK/versions/$name/CHANGELOG.md" \
  || fail "the package does not say one version"

# The packaged DLL verifies the unpacked package against the list.
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
cmake --preset win32 -B "$WIN32_BUILD" >/dev/null
cmake --build "$WIN32_BUILD" -j "$JOBS" --target verify-host >/dev/null
wine_prefix "$WIN32_BUILD"
trap 'rm -rf "$WORK"; WINEPREFIX='"$WINEPREFIX"' wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$WORK/unpacked"
unzip -q "$WORK/one/$name.zip" -d "$WORK/unpacked"
cp "$WORK/one/$name.sha256" "$WORK/unpacked/"
files=$(grep -c ' \*' "$WORK/unpacked/$name.sha256")
set +e
wine "$WIN32_BUILD/tools/verify-host.exe" --dll "$(winpath "$WORK/unpacked/$name/Quorvik.dll")" \
  --outcomes-only "$(winpath "$WORK/unpacked/$name.sha256")" "$(winpath "$WORK/unpacked")" \
  >"$WORK/report" 2>&1
status=$?
set -e
[ "$status" = 0 ] || fail "the package does not verify against its list (exit $status): $(tr -d '\r' <"$WORK/report")"
grep -q "^files $files, not verified 0" <(tr -d '\r' <"$WORK/report") \
  || fail "expected $files files verified: $(tr -d '\r' <"$WORK/report")"

(cd "$WORK/one" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not check with sha256sum -c"
grep -q "  $name.zip\$" "$WORK/one/SHA256SUMS" || fail "SHA256SUMS has no line for $name.zip"

# The guide's commands for checking a download, in a copy of the download.
mkdir -p "$WORK/download"
cp "$WORK/one/$name.zip" "$WORK/one/$name.sha256" "$WORK/one/SHA256SUMS" "$WORK/download/"
python3 - "$ROOT/GUIDE.md" >"$WORK/download/check.sh" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
print(re.findall(r"```sh\n(.*?)```", text[text.index("## Checking a download"):], re.S)[0])
EOF
if (cd "$WORK/download" && bash -e check.sh) >"$WORK/download/report" 2>&1; then
  oks=$(grep -c ': OK$' "$WORK/download/report" || true)
  [ "$oks" = $((files + 2)) ] || fail "the guide's download check: expected $((files + 2)) files OK got $oks"
else
  fail "the guide's download check fails: $(tail -n 3 "$WORK/download/report")"
fi

# In the package the examples find its DLL by themselves (in a source tree
# they would look for build\win32\Quorvik.dll, which the package lacks).
ISCC="$ROOT/node_modules/innosetup/bin/ISCC.exe"
for example in "$WORK/unpacked/$name/inno/examples/"*.iss; do
  grep -q '^\[Setup\]' "$example" || continue
  if ! wine "$ISCC" /Q "/O$(winpath "$WORK/examples-out")" "$(winpath "$example")" \
      >"$WORK/compile.txt" 2>&1 </dev/null; then
    fail "the packaged $(basename "$example") does not compile without a define: $(tr -d '\r' <"$WORK/compile.txt" | grep -v '^$' | head -n 2)"
  fi
done

# And a 64-bit setup made from them carries the package's Quorvik64.dll. No
# engine here builds one, so the compiler is stopped once the preprocessor
# has put the include file's [Files] entry into the translation.
examples="$WORK/unpacked/$name/inno/examples"
printf '%s\r\n' '[Setup]' 'SetupArchitecture=x64' '#include "VerifyInstall.iss"' \
  '#expr SaveToFile(AddBackslash(SourcePath) + "As64Bit.translation")' '#error preprocessed' \
  >"$examples/As64Bit.iss"
wine "$ISCC" /Q "$(winpath "$examples/As64Bit.iss")" >"$WORK/compile.txt" 2>&1 </dev/null || true
tr -d '\r' <"$examples/As64Bit.translation" 2>/dev/null | grep -qF 'Source: "..\..\Quorvik64.dll";' \
  || fail "a 64-bit setup of the packaged VerifyInstall.iss does not carry the package's Quorvik64.dll: $(tr -d '\r' <"$WORK/compile.txt" | grep -v '^$' | head -n 2)"

[ "$failures" -eq 0 ] && echo "release: $name.zip is reproducible and verifies against its list ($files files)"
[ "$failures" -eq 0 ]
