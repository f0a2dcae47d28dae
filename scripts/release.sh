#!/usr/bin/env bash
# Makes the release package:
#   dist/quorvik-<version>.zip     Quorvik.dll and Quorvik64.dll, the
#                                  include file and the examples, the list
#                                  maker for Linux and for 64-bit Windows,
#                                  the guide (GUIDE.md) as README.md,
#                                  LICENSE, CHANGELOG
#   dist/quorvik-<version>.sha256  a SHA-256 list of the zip's files, in the
#                                  library's own list format
#   dist/SHA256SUMS                the SHA-256 of the zip and of that list, in
#                                  the format of GNU sha256sum -c
# From clean builds in build/release/, so the package depends only on the
# sources. The zip is deterministic: every entry carries the time of the
# last commit (SOURCE_DATE_EPOCH), fixed permissions, no owner, and the
# entries are sorted.
#
# DIST and RELEASE_BUILD choose other folders than dist/ and build/release/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)

version=$(sed -n 's/^project(Quorvik VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt"; exit 1; }
if [ "$(sed -n 's/^## \([^ ]*\).*/\1/p' CHANGELOG.md | head -n 1)" = Unreleased ]; then
  echo "release: warning: CHANGELOG.md has changes above $version that are not released;" \
       "the package holds them under the version $version"
fi
name="quorvik-$version"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
# Zip keeps times as local time; one zone for everybody.
export TZ=UTC

if [ -n "$(git status --porcelain --untracked-files=no -- . 2>/dev/null)" ]; then
  echo "release: warning: the working tree has changes that are not committed;" \
       "the package holds them but cannot be made again from the commit"
fi

# Clean builds of just what the package carries.
BUILD=${RELEASE_BUILD:-$ROOT/build/release}
DIST=${DIST:-$ROOT/dist}
mkdir -p "$DIST"
DIST=$(cd "$DIST" && pwd)
rm -rf "$BUILD"
cmake --preset win32 -B "$BUILD/win32" >/dev/null
cmake --build "$BUILD/win32" -j "$JOBS" --target Quorvik
cmake --preset native -B "$BUILD/native" -DQUORVIK_BENCH=OFF >/dev/null
cmake --build "$BUILD/native" -j "$JOBS" --target quorvik-list
LIST_MAKER="$BUILD/native/tools/quorvik-list"
cmake --preset win64 -B "$BUILD/win64" >/dev/null
cmake --build "$BUILD/win64" -j "$JOBS" --target Quorvik quorvik-list

# The package's tree, from the files that git knows (no compiled setups or
# other leftovers from the examples' folders).
STAGE="$DIST/stage"
rm -rf "$STAGE" "$DIST/$name.zip" "$DIST/$name.sha256" "$DIST/SHA256SUMS"
mkdir -p "$STAGE/$name"
mapfile -t shipped < <(git ls-files -- inno/Quorvik.iss inno/QuorvikList.iss inno/QuorvikLanguages.iss inno/Languages \
  inno/examples docs GUIDE.md LICENSE CHANGELOG.md)
for f in inno/Quorvik.iss GUIDE.md LICENSE CHANGELOG.md; do
  printf '%s\n' "${shipped[@]}" | grep -qx "$f" || { echo "release: $f is not in git"; exit 1; }
done
for f in "${shipped[@]}"; do
  [ -f "$f" ] || continue  # removed in the working tree
  mkdir -p "$STAGE/$name/$(dirname "$f")"
  cp "$f" "$STAGE/$name/$f"
done
# The guide for setup authors is the package's README; the repository's
# README, for those who build Quorvik, stays out.
mv "$STAGE/$name/GUIDE.md" "$STAGE/$name/README.md"
# Both DLLs at the top: the include file takes the one that fits the setup
# from beside the script, and the examples from two folders up.
cp "$BUILD/win32/Quorvik.dll" "$STAGE/$name/Quorvik.dll"
cp "$BUILD/win64/Quorvik64.dll" "$STAGE/$name/Quorvik64.dll"
mkdir -p "$STAGE/$name/linux-x86_64"
cp "$LIST_MAKER" "$STAGE/$name/linux-x86_64/quorvik-list"
mkdir -p "$STAGE/$name/windows-x86_64"
cp "$BUILD/win64/tools/quorvik-list.exe" "$STAGE/$name/windows-x86_64/quorvik-list.exe"

find "$STAGE/$name" -type d -exec chmod 755 {} +
find "$STAGE/$name" -type f -exec chmod 644 {} +
chmod 755 "$STAGE/$name/linux-x86_64/quorvik-list"
find "$STAGE/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# -X leaves out owners and the extra time fields; entries in byte order.
(cd "$STAGE" && find "$name" -print | LC_ALL=C sort | zip -X -q -@ "$DIST/$name.zip")

# The list names the files as they lie after unpacking the zip: give the
# folder you unpacked it into as the base folder.
"$LIST_MAKER" -q --no-progress \
  -c "SHA-256 of the files of $name.zip, relative to the folder it is unpacked into" \
  -o "$DIST/$name.sha256" "$STAGE"

# The package checks out: what unpacks from the zip gives the same list.
CHECK=$(mktemp -d)
trap 'rm -rf "$CHECK"' EXIT
unzip -q "$DIST/$name.zip" -d "$CHECK/unpacked"
"$LIST_MAKER" -q --no-progress \
  -c "SHA-256 of the files of $name.zip, relative to the folder it is unpacked into" \
  -o "$CHECK/again.sha256" "$CHECK/unpacked"
cmp -s "$CHECK/again.sha256" "$DIST/$name.sha256" \
  || { echo "release: the unpacked zip does not match its list"; exit 1; }
rm -rf "$STAGE"

# What was downloaded, checkable on any machine with GNU coreutils.
(cd "$DIST" && sha256sum "$name.zip" "$name.sha256" >SHA256SUMS)

echo "release: $DIST/$name.zip ($(stat -c %s "$DIST/$name.zip") bytes, $(grep -c ' \*' "$DIST/$name.sha256") files)"
echo "release: $DIST/$name.sha256"
echo "release: $DIST/SHA256SUMS"
