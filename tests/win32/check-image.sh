#!/usr/bin/env bash
# What a host and a virus scanner see of Quorvik.dll or Quorvik64.dll:
# undecorated exports only, imports from the system only, ASLR (with high
# entropy for the 64-bit DLL) and DEP, a version resource; and how large it
# is.
set -euo pipefail
dll=$1
case $(x86_64-w64-mingw32-objdump -f "$dll") in
  *x86-64*) dump=$(x86_64-w64-mingw32-objdump -p "$dll"); bits=64 ;;
  *) dump=$(i686-w64-mingw32-objdump -p "$dll"); bits=32 ;;
esac
fail=0

# Every export of the library, one per line; the DLL must have each of them
# and nothing else.
expected_exports=(
  GetFileHash
  CheckFileHash
  CheckHashesFromFile
  GetFileHashW
  CheckFileHashW
  CheckHashesFromFileW
  CheckHashesFromFileExW
)

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print $NF; next} on{on=0}' <<<"$dump")
for name in "${expected_exports[@]}"; do
  grep -qx "$name" <<<"$exports" || { echo "missing export: $name"; fail=1; }
done
while read -r name; do
  [ -n "$name" ] || continue
  printf '%s\n' "${expected_exports[@]}" | grep -qx "$name" || { echo "unexpected export: $name"; fail=1; }
done <<<"$exports"

imports=$(awk '/DLL Name:/{print $3}' <<<"$dump" | sort -u)
while read -r lib; do
  case $lib in
    KERNEL32.dll | msvcrt.dll) ;;
    *) echo "unexpected import: $lib"; fail=1 ;;
  esac
done <<<"$imports"

characteristics=$(awk '/^DllCharacteristics/{print $2}' <<<"$dump")
(( 0x$characteristics & 0x40 )) || { echo "no DYNAMIC_BASE"; fail=1; }
(( 0x$characteristics & 0x100 )) || { echo "no NX_COMPAT"; fail=1; }
if [ "$bits" = 64 ]; then
  (( 0x$characteristics & 0x20 )) || { echo "no HIGH_ENTROPY_VA"; fail=1; }
fi
grep -q 'Resource Directory' <<<"$dump" || { echo "no resources"; fail=1; }

echo "exports: $(tr '\n' ' ' <<<"$exports")"
echo "imports: $(tr '\n' ' ' <<<"$imports")"
echo "$(basename "$dll"): $(stat -c %s "$dll") bytes"
exit $fail
