#!/usr/bin/env bash
# Compiles the locales the tests run Wine under into a folder of the build,
# handed to Wine through LOCPATH: a fresh machine has no UTF-8 locale but
# C.UTF-8, and the system's own locale files stay untouched.
# Usage: make-locales.sh DIR
set -euo pipefail
dir=${1:?usage: make-locales.sh DIR}
mkdir -p "$dir"
for locale in ru_RU ja_JP en_US de_DE; do
  if [ ! -f "$dir/$locale.UTF-8/LC_CTYPE" ]; then
    # Exit code 1 only reports warnings in the locale sources.
    localedef -i "$locale" -f UTF-8 "$dir/$locale.UTF-8" || [ $? -eq 1 ]
  fi
done
