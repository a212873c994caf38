#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it. Other major versions of
# clang-format lay out some constructs differently, so the check runs only with the version the
# code is formatted with; with another one it says so and passes.
set -euo pipefail
cd -- "$(dirname -- "$0")/.."
formatted_with=14

found=$(clang-format --version)
if [[ $found =~ version\ ([0-9]+)\. ]] && [ "${BASH_REMATCH[1]}" != "$formatted_with" ]; then
  echo "Formatting not checked: this is clang-format ${BASH_REMATCH[1]}, the code is formatted with clang-format $formatted_with."
  exit 0
fi

# Names as they are, one per NUL: blanks, non-ASCII letters and leading dashes included.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -gt 0 ] || exit 0
clang-format --dry-run --Werror -- "${files[@]}"
