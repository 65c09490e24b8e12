#!/usr/bin/env bash
# Lists every project include ("platform/...", "data/...", any header of this tree) that nothing
# in its file uses, and exits 1 when there is one. include-what-you-use reads each source of the
# build's compilation database, and with it the header of the same name, as the compiler sees
# them; only its removals of the tree's own headers count here, not its advice on system headers
# or on includes to add. An include kept on purpose (a header that passes others on) says so with
# an "IWYU pragma: keep" or "export" comment. Needs a configured build folder, clang's by
# preference (CMAKE_EXPORT_COMPILE_COMMANDS is on).
#
#   scripts/check_includes.sh [BUILD_DIR]     # default build-clang
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${1:-build-clang}"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "check_includes: no $database; configure the build folder first" >&2
  exit 2
fi
for tool in include-what-you-use iwyu_tool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check_includes: $tool is not installed (Debian: iwyu)" >&2
    exit 2
  fi
done
buildPath=$(realpath "$build")

# The tree's own sources in the database; what the build folder generates is not ours to fix.
mapfile -t sources < <(sed -nE 's/^ *"file": "(.*)",?$/\1/p' "$database" |
                       grep -v "^$buildPath/" | grep "^$root/" | sort -u)
if [ ${#sources[@]} -eq 0 ]; then
  echo "check_includes: $database names no source of this tree" >&2
  exit 2
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# The tool exits non-zero whenever it has advice, so its status says nothing here; a source it
# could not compile does, and fails the check rather than passing it unread. Warnings are the
# build's business (the lock probes are made to draw some), not this check's.
iwyu_tool -j "$(nproc)" -p "$build" "${sources[@]}" -- -Xiwyu --no_fwd_decls -w \
  >"$report" 2>&1 || true
if grep -qE '^[^ ]+:[0-9]+:[0-9]+: (fatal )?error:' "$report"; then
  echo "check_includes: include-what-you-use could not compile every source:" >&2
  grep -E '^[^ ]+:[0-9]+:[0-9]+: (fatal )?error:' "$report" >&2
  exit 2
fi

# Every source must have been read: one the tool gave up on (a crash, say) has no verdict at
# all, and would otherwise pass unseen.
verdicts='s/^\((.*) has correct #includes\/fwd-decls\)$/\1/p; s/^(.*) should add these lines:$/\1/p'
mapfile -t read < <(sed -nE "$verdicts" "$report" | sort -u)
unread=$(comm -23 <(printf '%s\n' "${sources[@]}") <(printf '%s\n' "${read[@]}"))
if [ -n "$unread" ]; then
  echo "check_includes: include-what-you-use gave no verdict on:" >&2
  echo "$unread" >&2
  exit 2
fi

# Blocks of the form
#   FILE should remove these lines:
#   - #include "data/lookups.h"  // lines 10-10
# Headers are named by their path under the build's include roots, which link to the tree.
status=0
while IFS=$'\t' read -r file header line; do
  path=$(realpath "$file")
  path=${path#"$root/"}
  echo "$path:$line: #include \"$header\" is used by nothing in the file"
  status=1
done < <(awk '
  / should remove these lines:$/ { file = $1; removing = 1; next }
  /^$/ { removing = 0 }
  removing && /^- #include "/ {
    header = $3; gsub(/"/, "", header)
    line = $0; sub(/.*\/\/ lines /, "", line); sub(/-.*/, "", line)
    print file "\t" header "\t" line
  }' "$report" | sort -u)
exit $status
