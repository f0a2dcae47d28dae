#!/usr/bin/env bash
# The test suite: installs what is missing, then runs the steps in
# scripts/test-steps in order (native, sanitizers, Wine, static analysis,
# the real host, ...). Exits non-zero when any step fails.
#
#   bash scripts/test.sh               every step (what CI runs)
#   bash scripts/test.sh STEP...       the steps named, in the order given:
#                                      "30-win32", "30" or "win32"
#   bash scripts/test.sh --fast        the quick loop: 10-native and 30-win32
#   bash scripts/test.sh --list        the steps' names
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
export ROOT

usage() {
  sed -n '6,10s/^# \{0,1\}//p' "$0"
}

all_steps=()
for step in scripts/test-steps/*.sh; do
  all_steps+=("$(basename "$step" .sh)")
done

# step_named NAME: the one step NAME stands for, by its whole name, its
# number or the name after the number.
step_named() {
  local step match=()
  for step in "${all_steps[@]}"; do
    if [ "$1" = "$step" ] || [ "$1" = "${step%%-*}" ] || [ "$1" = "${step#*-}" ]; then
      match+=("$step")
    fi
  done
  [ "${#match[@]}" -eq 1 ] || return 1
  echo "${match[0]}"
}

steps=()
if [ "$#" -eq 0 ]; then
  steps=("${all_steps[@]}")
fi
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    --list) printf '%s\n' "${all_steps[@]}"; exit 0 ;;
    --fast) steps+=(10-native 30-win32) ;;
    -*) echo "unknown option: $arg" >&2; usage >&2; exit 2 ;;
    *)
      if ! step=$(step_named "$arg"); then
        echo "no step \"$arg\"; the steps: ${all_steps[*]}" >&2
        exit 2
      fi
      steps+=("$step")
      ;;
  esac
done

bash scripts/bootstrap.sh || { echo "bootstrap failed"; exit 1; }

passed=0
failed=0
failed_steps=()
for name in "${steps[@]}"; do
  echo "=== step $name"
  start=$(date +%s)
  if bash "scripts/test-steps/$name.sh"; then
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
