#!/usr/bin/env bash
# Proves that the product links without a cycle: no unit (object file)
# needs, through the symbols it leaves undefined, a unit that needs it back,
# directly or around a longer loop, and no layer needs a layer above it.
#
#   check-link-graph.sh NM [--opaque] LAYER [[--opaque] LAYER ...]
#
# LAYERs come bottom first, each a static library or object files joined by
# ';' (as CMake lists them). --opaque takes the next layer as one unit, for a
# layer whose inner structure this check does not judge. A symbol defined in
# more than one unit (an inline function's copy in each) links to none in
# particular and makes no edge.
set -euo pipefail
nm=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per symbol: LAYER UNIT KIND NAME, KIND D (defined) or U (needed).
layer=0
opaque=0
for arg in "$@"; do
  if [ "$arg" = --opaque ]; then
    opaque=1
    continue
  fi
  layer=$((layer + 1))
  IFS=';' read -r -a files <<<"$arg"
  for file in "${files[@]}"; do
    [ -f "$file" ] || { echo "no such file: $file"; exit 1; }
    # -A -P: "unit: name kind ...", the unit "lib.a[member.o]" or "file.o".
    "$nm" -A -P "$file" 2>/dev/null | awk -v layer="$layer" -v opaque="$opaque" -v whole="$(basename "$file")" '
      {
        unit = $1; sub(/:$/, "", unit)
        if (opaque) unit = whole
        else if (match(unit, /\[[^]]*\]$/)) unit = substr(unit, RSTART + 1, RLENGTH - 2)
        else { n = split(unit, parts, "/"); unit = parts[n] }
        if ($3 == "U") print layer, layer ":" unit, "U", $2
        else if ($3 ~ /^[A-TV-Z]$/) print layer, layer ":" unit, "D", $2
      }'
  done >>"$work/symbols"
  opaque=0
done
[ -s "$work/symbols" ] || { echo "no symbols read: nothing was checked"; exit 1; }

# Each needed symbol with the one unit that defines it.
awk '
  $3 == "D" { if ($4 in unitOf && unitOf[$4] != $2) shared[$4] = 1; unitOf[$4] = $2; layerOf[$4] = $1; next }
  { need[++n] = $0 }
  END {
    for (i = 1; i <= n; i++) {
      split(need[i], f, " ")
      s = f[4]
      if (!(s in unitOf) || (s in shared) || unitOf[s] == f[2]) continue
      print f[1], f[2], layerOf[s], unitOf[s], s
    }
  }' "$work/symbols" | sort -u >"$work/edges"

fail=0
# A layer below must never need one above: the static libraries are linked
# in this order, each resolving only what the ones before it left open.
if awk '$3 > $1' "$work/edges" | grep -q .; then
  echo "a layer needs a layer above it:"
  awk '$3 > $1 { print "  " $2 " needs " $5 " from " $4 }' "$work/edges"
  fail=1
fi
# tsort names the units of a loop when there is one.
if ! awk '{ print $2, $4 }' "$work/edges" | tsort >/dev/null 2>"$work/loop"; then
  echo "a cycle between units:"
  awk '!seen[$0]++ { print "  " $0 }' "$work/loop"
  fail=1
fi

units=$(awk '{ print $2 }' "$work/symbols" | sort -u | wc -l)
edges=$(awk '{ print $2, $4 }' "$work/edges" | sort -u | wc -l)
echo "link graph: $units units in $layer layers, $edges dependencies$([ "$fail" = 0 ] && echo ', no cycle')"
exit $fail
