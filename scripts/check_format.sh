#!/usr/bin/env bash
# Checks that every tracked C++ source is formatted as .clang-format says (clang-format 14, the
# one Debian 12 has); names each file that is not and fails. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed: scripts/install-deps.sh installs it" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  # A copy without its history: every source outside the build folders.
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print | sort)
fi
clang-format --dry-run --Werror "${files[@]}"
