#!/usr/bin/env bash
# The real host: Inno Setup scripts that load build/win32/Quorvik.dll,
# compiled and run silently under Wine, once with every engine that
# package.json pins. The engines run side by side, each in a work folder and
# Wine prefix of its own (build/win32/inno/ENGINE); the step prints each
# engine's output, then one line per engine, and fails when any engine
# fails.
#
# INNO_ENGINES (for instance "6.4.1 5.5.6") runs only those engines.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
source "$ROOT/scripts/test-lib.sh"
cd "$ROOT"
build win32
# The compile-time list case runs the 64-bit list maker from the compiler.
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$JOBS" --target quorvik-list
export QUORVIK_LIST_EXE="$ROOT/build/win64/tools/quorvik-list.exe"
unset WINEPREFIX

WORK="$ROOT/build/win32/inno"
mkdir -p "$WORK"
declare -A pid iscc
engines=()
while read -r engine compiler; do
  if [ -n "${INNO_ENGINES:-}" ] && ! grep -qw -- "$engine" <<<"$INNO_ENGINES"; then
    continue
  fi
  engines+=("$engine")
  iscc[$engine]=$compiler
  ISCC="$compiler" bash "$ROOT/tests/inno/run.sh" "$ROOT/build/win32/Quorvik.dll" "$WORK/$engine" \
    >"$WORK/$engine.txt" 2>&1 </dev/null &
  pid[$engine]=$!
done < <(inno_engines)
[ ${#engines[@]} -gt 0 ] || { echo "no Inno Setup engine to run (INNO_ENGINES=${INNO_ENGINES:-})"; exit 1; }

failed_engines=0
summary=()
for engine in "${engines[@]}"; do
  status=0
  wait "${pid[$engine]}" || status=$?
  echo "=== Inno Setup $engine (${iscc[$engine]#"$ROOT/"})"
  sed "s/^/[$engine] /" "$WORK/$engine.txt"
  counts=$(tail -n 1 "$WORK/$engine.txt")
  if [ "$status" != 0 ]; then
    failed_engines=$((failed_engines + 1))
    summary+=("Inno Setup $engine: FAILED ($counts)")
  else
    summary+=("Inno Setup $engine: $counts")
  fi
done
echo
printf '%s\n' "${summary[@]}"
echo "engines: $((${#engines[@]} - failed_engines)) passed, $failed_engines failed"
[ "$failed_engines" -eq 0 ]
