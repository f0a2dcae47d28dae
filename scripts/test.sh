#!/usr/bin/env bash
# The whole test suite: installs what is missing, then runs every step in
# scripts/test-steps in order (native, sanitizers, Wine, static analysis,
# the real host, ...). Exits non-zero when any step fails.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
export ROOT

bash scripts/bootstrap.sh || { echo "bootstrap failed"; exit 1; }

passed=0
failed=0
failed_steps=()
for step in scripts/test-steps/*.sh; do
  name=$(basename "$step" .sh)
  echo "=== step $name"
  start=$(date +%s)
  if bash "$step"; then
    passed=$((passed + 1))
    echo "=== step $name: passed ($(( $(date +%s) - start )) s)"
  else
    failed=$((failed + 1))
    failed_steps+=("$name")
    echo "=== step $name: FAILED ($(( $(date +%s) - start )) s)"
  fi
done

echo
if [ "$failed" -gt 0 ]; then
  echo "failed steps: ${failed_steps[*]}"
fi
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
