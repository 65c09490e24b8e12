#!/usr/bin/env bash
# Lists every include that reaches from a folder to a layer above it, and exits 1 when there is
# one. The layers, lowest first; a folder may include its own headers and those of the folders
# it names. The build enforces the same rule through each target's include roots; this check
# says it in one table that anyone can read and run.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [platform]=""
  [data]="platform"
  [resources]="platform"
  [league]="data platform"
  [app]="league data resources platform"
  [pages]="app league data resources platform"
  [update]="app league data resources platform"
  [program]="pages update app league data resources platform"
  [sampledata]="update app league data resources platform"
  [tools]="program sampledata pages update app league data resources platform"
  [testing]="platform"
)

status=0
for folder in "${!allowed[@]}"; do
  ok=" $folder ${allowed[$folder]} "
  while IFS=: read -r file line text; do
    layer=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/' <<<"$text")
    if [[ "$ok" != *" $layer "* ]]; then
      echo "$file:$line: $folder may not include $layer: $text"
      status=1
    fi
  done < <(find "$folder" -type f \( -name "*.h" -o -name "*.cpp" \) -print0 |
           xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' || true)
done
exit $status
