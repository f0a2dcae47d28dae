#!/usr/bin/env bash
# Static analysis of the project's own sources; any report fails the step.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT"
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- \
  'hashes/*.cpp' 'library/*.cpp' 'tools/*.cpp' | sort)
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
  --enable=warning,portability,performance \
  --inline-suppr --suppress=missingIncludeSystem \
  -I hashes -I library/logic -I library/win32 \
  "${sources[@]}"
echo "cppcheck: ${#sources[@]} files, no findings"
