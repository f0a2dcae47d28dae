#!/usr/bin/env bash
# Runs Quorvik.dll inside the real host: every script in tests/inno/cases and
# every example in inno/examples is compiled with the pinned Inno Setup
# compiler under Wine, run silently, and what it wrote is checked.
#
#   tests/inno/run.sh DLL [WORK_DIR]
#
# ISCC chooses another compiler (and so engine) than the pinned default,
# node_modules/innosetup/bin/ISCC.exe.
#
# WORK_DIR (default build/inno) receives the fixtures, one folder per script
# and, unless WINEPREFIX is set, the Wine prefix. Either way the prefix is
# switched to Wine's null graphics driver, so use one of the tests' own.
#
# A script writes its result file through /out=: lines "ok <what>" and
# "fail <what>: expected X got Y", records of its own for a checker, and
# "done" as its last line (a result without it means the setup died on the
# way). A checker NAME.check beside the script (Python) can prepare the
# script's fixtures before the run ("prepare CASE_DIR DATA_DIR") and compare
# the records afterwards ("check CASE_DIR DATA_DIR"), printing ok/fail lines
# of its own. It may leave extra compiler and setup arguments, one a line, in
# CASE_DIR/iscc.args and CASE_DIR/setup.args. Each NAME.VARIANT.check adds
# one more run of the same script, prepared and checked by it. The checkers
# of the examples live in tests/inno/examples.
#
# A checker in tests/inno/preprocess tests what the preprocessor makes of
# the include file, for scripts that these engines cannot compile in full:
# "prepare DIR" writes scripts ROW.iss with their compiler arguments, one a
# line, in ROW.args; each is compiled with its output in ROW.compile.txt
# (the script saves its translation and stops the compiler); then
# "check DIR" prints ok/fail lines.
#
# A script with a line beginning "; PENDING:" tests something the DLL does
# not do yet: its failures are reported as "pending", not counted; once it
# passes in full it counts as failed until that line is removed.
#
# The last line of output is "N passed, M failed"; the exit status is
# non-zero when M > 0.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/test-lib.sh"
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 DLL [WORK_DIR]" >&2
  exit 2
fi
dll=$(readlink -f "$1")
work=$(mkdir -p "${2:-$root/build/inno}" && cd "${2:-$root/build/inno}" && pwd)
iscc=${ISCC:-$root/node_modules/innosetup/bin/ISCC.exe}
if [ ! -f "$iscc" ]; then
  echo "fail the compiler $iscc is missing (scripts/bootstrap.sh installs the pinned ones)"
  echo "0 passed, 1 failed"
  exit 1
fi

if [ -n "${WINEPREFIX:-}" ]; then
  # The caller's prefix, and its server if it keeps one.
  wine_make_prefix "$WINEPREFIX" && wine_null_graphics
else
  wine_prefix "$work" null-graphics
fi || { echo "fail Wine could not make the prefix $WINEPREFIX"; echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
pending=0

# The shared fixtures and their digests, computed by the system's tools.
data=$work/data
rm -rf "$data"
mkdir -p "$data/folder"
: >"$data/empty.bin"
printf 'abc' >"$data/abc.txt"
for size in 131072 300000 307200; do
  seq 1 1000000 | head -c "$size" >"$data/$size.bin"
done
for f in empty.bin abc.txt 131072.bin 300000.bin 307200.bin; do
  for t in 1:md5sum 2:sha1sum 4:sha256sum 8:sha512sum; do
    printf '%s %s %s\n' "$f" "${t%%:*}" \
      "$("${t#*:}" "$data/$f" | cut -d' ' -f1 | tr a-f A-F)"
  done
done >"$data/digests.txt"

# run_script SCRIPT CHECKER: compiles, runs and checks one script; the run
# is named after the checker (NAME.check or NAME.VARIANT.check).
run_script() {
  local script=$1 checker=$2 name cdir result
  name=$(basename "$checker" .check)
  cdir=$work/cases/$name
  rm -rf "$cdir"
  mkdir -p "$cdir"
  local is_pending=0 problems=() lines=()
  grep -q '^; PENDING:' "$script" && is_pending=1

  if [ -f "$checker" ] && ! python3 "$checker" prepare "$cdir" "$data" >"$cdir/prepare.txt" 2>&1; then
    problems+=("$name: fixtures could not be prepared: $(tail -n 1 "$cdir/prepare.txt")")
  fi
  local iscc_args=() setup_args=()
  [ -f "$cdir/iscc.args" ] && mapfile -t iscc_args <"$cdir/iscc.args"
  [ -f "$cdir/setup.args" ] && mapfile -t setup_args <"$cdir/setup.args"

  if [ ${#problems[@]} -eq 0 ] &&
     ! wine "$iscc" /Q "/O$(winpath "$cdir")\\out" /Fsetup \
         "/I$(winpath "$root/inno");$(winpath "$here/cases")" \
         "/DQuorvikDll=$(winpath "$dll")" "${iscc_args[@]}" "$(winpath "$script")" \
         >"$cdir/compile.txt" 2>&1; then
    problems+=("$name: does not compile: $(tr -d '\r' <"$cdir/compile.txt" | grep -v '^$' | head -n 3 | tr '\n' ' ')")
  fi

  result=$cdir/result.txt
  if [ ${#problems[@]} -eq 0 ]; then
    # Setup exits with 1 when InitializeSetup answers False, as the cases
    # do once they have written their result: the exit status says nothing.
    timeout 600 wine "$cdir/out/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
      "/LOG=$(winpath "$cdir")\\setup.log" "/out=$(winpath "$cdir")\\result.txt" \
      "/data=$(winpath "$data")" "/work=$(winpath "$cdir")" "${setup_args[@]}" \
      >"$cdir/run.txt" 2>&1
    local rc=$?
    if [ ! -f "$result" ]; then
      problems+=("$name: the setup wrote no result (exit status $rc)")
    else
      tr -d '\r' <"$result" >"$cdir/result.lf"
      while IFS= read -r line; do
        case $line in
          ok\ *|fail\ *) lines+=("$line") ;;
        esac
      done <"$cdir/result.lf"
      if [ "$(tail -n 1 "$cdir/result.lf")" != done ]; then
        problems+=("$name: the setup stopped before its end (exit status $rc)")
      fi
    fi
    if [ -f "$checker" ] && [ -f "$result" ]; then
      while IFS= read -r line; do
        lines+=("$line")
      done < <(python3 "$checker" check "$cdir" "$data" 2>&1)
    fi
  fi

  local case_failed=0
  for line in "${lines[@]}"; do
    case $line in
      ok\ *)
        [ $is_pending = 1 ] || passed=$((passed + 1))
        echo "ok $name: ${line#ok }" ;;
      fail\ *)
        case_failed=1
        problems+=("$name: ${line#fail }") ;;
      *)
        case_failed=1
        problems+=("$name: checker said: $line") ;;
    esac
  done
  [ ${#lines[@]} -eq 0 ] && [ ${#problems[@]} -eq 0 ] && problems+=("$name: made no check at all")

  if [ $is_pending = 1 ]; then
    if [ ${#problems[@]} -eq 0 ] && [ $case_failed = 0 ]; then
      failed=$((failed + 1))
      echo "fail $name: passes in full but is still marked PENDING; remove that line from $(basename "$script")"
    else
      pending=$((pending + 1))
      echo "pending $name ($(grep -m1 '^; PENDING:' "$script" | cut -c12-)): ${problems[0]#"$name: "}"
    fi
    return
  fi
  for p in "${problems[@]}"; do
    failed=$((failed + 1))
    echo "fail $p"
  done
}

# run_all SCRIPT CHECKER_STEM: one run for NAME.check (or without a
# checker when there is none) and one for each NAME.VARIANT.check.
run_all() {
  local script=$1 stem=$2 variant
  run_script "$script" "$stem.check"
  for variant in "$stem".*.check; do
    [ -f "$variant" ] && run_script "$script" "$variant"
  done
}

for script in "$here"/cases/*.iss; do
  [ "$(basename "$script")" = TestLib.iss ] && continue
  run_all "$script" "${script%.iss}"
done
for script in "$root"/inno/examples/*.iss; do
  # An include of the examples has no [Setup] section of its own.
  grep -q '^\[Setup\]' "$script" || continue
  run_all "$script" "$here/examples/$(basename "$script" .iss)"
done

# run_preprocess CHECKER: the preprocessing rows of one checker.
run_preprocess() {
  local checker=$1 name pdir script line
  name=$(basename "$checker" .check)
  pdir=$work/preprocess/$name
  rm -rf "$pdir"
  mkdir -p "$pdir"
  if ! python3 "$checker" prepare "$pdir" >"$pdir/prepare.txt" 2>&1; then
    failed=$((failed + 1))
    echo "fail $name: the scripts could not be written: $(tail -n 1 "$pdir/prepare.txt")"
    return
  fi
  for script in "$pdir"/*.iss; do
    local args=()
    mapfile -t args <"${script%.iss}.args"
    # Every row stops the compiler on purpose: its status says nothing.
    wine "$iscc" /Q "/I$(winpath "$root/inno")" "${args[@]}" "$(winpath "$script")" \
      >"${script%.iss}.compile.txt" 2>&1 </dev/null
  done
  local checked=0
  while IFS= read -r line; do
    checked=1
    case $line in
      ok\ *) passed=$((passed + 1)); echo "ok $name: ${line#ok }" ;;
      fail\ *) failed=$((failed + 1)); echo "fail $name: ${line#fail }" ;;
      *) failed=$((failed + 1)); echo "fail $name: checker said: $line" ;;
    esac
  done < <(python3 "$checker" check "$pdir" 2>&1)
  if [ $checked = 0 ]; then
    failed=$((failed + 1))
    echo "fail $name: made no check at all"
  fi
}

for checker in "$here"/preprocess/*.check; do
  run_preprocess "$checker"
done

[ $pending -gt 0 ] && echo "$pending pending"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
