# Helpers shared by the test steps and the scripts that run Windows
# programs (sourced, not run as a step).
JOBS=$(nproc)

# build PRESET: configure and build a preset; a compiler warning is an
# error there (QUORVIK_WERROR is on in every preset).
build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$JOBS"
}

# winpath PATH: the Windows name of a Linux path. Every prefix maps drive Z:
# to the root, and Windows programs want backslashes. The path is made
# absolute first; it need not exist.
winpath() {
  local p
  p=$(readlink -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}

# wine_make_prefix PREFIX: selects the Wine prefix PREFIX for the commands
# that follow (quiet, without the .NET and HTML engines that a new prefix
# would offer to download) and makes it when it does not exist. Wine makes
# the prefix's own folder but not the folders above it. wineboot's exit
# status says little without a display; the prefix's registry says whether
# it was made.
wine_make_prefix() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wine_copy_template "$WINEPREFIX" || return 1
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Wine could not make the prefix $WINEPREFIX" >&2; return 1; }
}

# The checkout's template prefix: made once with wineboot, never run
# afterwards. A new prefix costs about 1.3 GB (Wine 8 puts real program
# images into system32 and syswow64) and 15 s of wineboot; a copy of the
# template that shares those images by hard links costs about 11 MB and a
# fraction of a second, which keeps the suite's dozen prefixes (and
# several checkouts on one machine) within a modest disk.
QUORVIK_WINE_TEMPLATE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wine-template"

# wine_copy_template PREFIX: makes PREFIX from the template (making the
# template first when needed; a lock keeps two makers apart). Only program
# images are shared: Wine and the programs it runs open them for reading
# only. Every other file (registry, .ini, manifests, ...) is a copy of its
# own, since some of them are rewritten in place, which would change the
# template and every other copy through a shared link. A prefix that must
# belong to another user (chown) is made with wineboot instead, since
# changing the owner of a shared image would change it everywhere.
wine_copy_template() {
  local prefix=$1 template=$QUORVIK_WINE_TEMPLATE
  mkdir -p "$(dirname "$template")"
  (
    flock 9
    if [ ! -f "$template/system.reg" ]; then
      rm -rf "$template" "$template.making"
      WINEPREFIX="$template.making" wineboot -i </dev/null >/dev/null 2>&1 || true
      WINEPREFIX="$template.making" wineserver -w
      [ -f "$template.making/system.reg" ] && mv "$template.making" "$template"
    fi
  ) 9>"$template.lock"
  [ -f "$template/system.reg" ] || { echo "Wine could not make the template prefix $template" >&2; return 1; }
  # Made under another name and renamed when whole, so that an interrupted
  # copy is never taken for a prefix (its registry may be copied first).
  local making="$prefix.making.$$"
  rm -rf "$prefix" "$making"
  cp -al "$template" "$making" || return 1
  (cd "$template" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' \
      -o -iname '*.sys' -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.tlb' \
      -o -iname '*.nls' -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.vxd' -o -iname '*.com' \
      -o -iname '*.ttf' -o -iname '*.fon' \) -print0) |
    while IFS= read -r -d '' file; do
      cp -a --remove-destination "$template/$file" "$making/$file" || return 1
    done || { rm -rf "$making"; return 1; }
  mv "$making" "$prefix"
}

# wine_null_graphics: the selected prefix uses Wine's null graphics driver.
# Setups create their wizard windows even when silent; without a display
# Wine fails that ("A call to an OS function failed") unless the driver is
# the null one. The desktop process reads the driver when it starts, so
# after setting it every process of the prefix (a kept server included) is
# ended: the next one starts its desktop with it. Nothing is done when the
# prefix's registry already holds the setting.
wine_null_graphics() {
  grep -qx '"Graphics"="null"' "$WINEPREFIX/user.reg" 2>/dev/null && return 0
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
}

# wine_keep_server: one persistent wineserver for every Wine run of the
# selected prefix until the script exits, which makes each run fast. The
# server's output goes nowhere: it outlives the command that starts it and
# would otherwise hold the caller's pipes open. When a server already runs
# for the prefix, that one stays.
wine_keep_server() {
  wineserver -p </dev/null >/dev/null 2>&1 || true
  trap 'WINEPREFIX='"$WINEPREFIX"' wineserver -k 2>/dev/null || true' EXIT
}

# wine_prefix DIR [null-graphics]: the prefix DIR/wineprefix, made once,
# with a persistent server while the script runs; with null-graphics it
# uses Wine's null graphics driver (for setups, which open windows).
wine_prefix() {
  wine_make_prefix "$1/wineprefix" || return 1
  if [ "${2:-}" = null-graphics ]; then
    wine_null_graphics
  fi
  wine_keep_server
}

# inno_engines: one line "ENGINE ISCC" for every Inno Setup engine that
# package.json pins, oldest first: the compiler "innosetup" (the default one,
# which every other script uses) and each "innosetup-engine-<ENGINE>", an
# npm alias of whichever package carries that engine. Adding an engine is
# one line there (and npm install).
inno_engines() {
  python3 - "$ROOT" <<'PY'
import json, os, sys
root = sys.argv[1]
deps = json.load(open(os.path.join(root, "package.json")))["devDependencies"]
engines = {}
for name, pin in deps.items():
    if name == "innosetup":
        engines[pin] = name
    elif name.startswith("innosetup-engine-"):
        engines[name[len("innosetup-engine-"):]] = name
for engine in sorted(engines, key=lambda v: [int(p) for p in v.split(".")]):
    print(engine, os.path.join(root, "node_modules", engines[engine], "bin", "ISCC.exe"))
PY
}

# check_case_tests BUILD: the build's tests per case under Wine, which the
# presets leave out (CONTRIBUTING.md): there are some, and the first of them
# runs alone when picked by its name, as `ctest -R` picks it.
check_case_tests() {
  local listed first count
  listed=$(cd "$1" && ctest -N -L case) || return 1
  first=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listed" | sed -n 1p)
  count=$(sed -n 's/^Total Tests: //p' <<<"$listed")
  if [ -z "$first" ]; then
    echo "no test per case in $1"
    return 1
  fi
  (cd "$1" && ctest -L case -R "^$(printf '%s' "$first" | sed 's/[][\\.*^$+?(){}|]/\\&/g')\$" |
    grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|failed out of') || return 1
  echo "tests per case in $1: $count"
}
