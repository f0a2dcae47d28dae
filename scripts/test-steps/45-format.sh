#!/usr/bin/env bash
# The layout of the project's C and C++ sources is the one .clang-format
# fixes; a file that clang-format would change fails the step.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$ROOT"
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- \
  '*.cpp' '*.h' '*.c' '*.inc' | sort)
clang-format --dry-run -Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files laid out as .clang-format says"
