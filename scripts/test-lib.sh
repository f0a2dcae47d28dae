# Helpers shared by the test steps (sourced, not run as a step).
JOBS=$(nproc)

# build PRESET: configure and build a preset; a compiler warning is an
# error there (QUORVIK_WERROR is on in every preset).
build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$JOBS"
}

# wine_prefix BUILD_DIR: makes the build folder's Wine prefix once and keeps
# a persistent wineserver for it while the step runs. The server's output
# goes nowhere: it outlives the command that starts it and would otherwise
# hold the caller's pipes open.
wine_prefix() {
  export WINEPREFIX="$1/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  trap 'WINEPREFIX='"$WINEPREFIX"' wineserver -k 2>/dev/null || true' EXIT
}
