#!/usr/bin/env bash
# Example (1) as shipped says on its Finished page what its verification
# found, by looking: scripts/screenshot.sh runs it under Xvfb and captures
# its progress page and its Finished page (the pictures that docs/ shows,
# made the same way), and the summary's place, which the example logs, must
# lie on the page and hold drawn text, where the same area just below it is
# blank. What it found: all four files of its payload intact.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT"
PICTURES="$ROOT/build/screenshot/pictures"
rm -rf "$PICTURES"
mkdir -p "$ROOT/build/screenshot"
bash scripts/screenshot.sh "$PICTURES" >"$ROOT/build/screenshot/run-step.txt" 2>&1 \
  || { tail -n 5 "$ROOT/build/screenshot/run-step.txt"; exit 1; }

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for picture in progress-page finished-page; do
  [ -s "$PICTURES/$picture.png" ] || fail "no picture of the $picture"
done
result=$(tr -d '\r' <"$ROOT/build/screenshot/result.txt" 2>/dev/null || true)
for line in "listed 4" "checked 4" "stopped no"; do
  grep -qx "$line" <<<"$result" || fail "the example's result has no line \"$line\": $result"
done
if grep -q '^failed' <<<"$result"; then fail "the example found failures: $result"; fi

place=$(tr -d '\r' <"$ROOT/build/screenshot/setup.log" | sed -n 's/.*Finished page: the summary at \([0-9]*\),\([0-9]*\), \([0-9]*\) x \([0-9]*\), on a page of \([0-9]*\) x \([0-9]*\).*/\1 \2 \3 \4 \5 \6/p')
if [ -z "$place" ]; then
  fail "the setup's log does not say where the Finished page's summary stands"
elif [ -s "$PICTURES/finished-page.png" ]; then
  read -r x y w h page_w page_h <<<"$place"
  [ $((x + w)) -le "$page_w" ] && [ $((y + h)) -le "$page_h" ] && [ "$h" -gt 0 ] \
    || fail "the summary ($w x $h at $x,$y) does not lie on the page ($page_w x $page_h)"
  # The share of dark pixels: some where the summary stands, none below it.
  dark() {
    convert "$PICTURES/finished-page.png" -crop "$1" +repage -colorspace gray -threshold 50% \
      -negate -format '%[fx:mean]' info:
  }
  text=$(dark "${w}x${h}+${x}+${y}")
  below=$(dark "${w}x${h}+${x}+$((y + h))")
  python3 -c "import sys; sys.exit(0 if float('$text') > 0.01 and float('$below') == 0 else 1)" \
    || fail "the Finished page shows no summary: dark share $text where it stands, $below below it"
fi

[ "$failures" -eq 0 ] && echo "Finished page: example (1) shows what it found ($PICTURES/finished-page.png)"
[ "$failures" -eq 0 ]
