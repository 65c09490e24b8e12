#!/usr/bin/env bash
# Lists every include that reaches from a folder to a layer above it, and exits 1 when there is
# one. The layers, lowest first; a folder may include its own headers and those of the folders
# it names. The build enforces the same rule through each target's include roots; this check
# says it in one table that anyone can read and run. The update documents' format
# (update/data_table.*) sits in update/ but is a layer of its own, data_table, right above
# platform/: what writes documents (sampledata/) reads them without the update run.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [platform]=""
  [data_table]="platform"
  [data]="platform"
  [resources]="platform"
  [league]="data platform"
  [app]="league data resources platform"
  [pages]="app league data resources platform"
  [update]="sampledata data_table app league data resources platform"
  [program]="pages update data_table app league data resources platform"
  [sampledata]="data_table league data resources platform"
  [tools]="program sampledata pages update data_table app league data resources platform"
  [testing]="platform"
)

# The layer of a file or an included header: its folder, but data_table for the format's files.
layer_of() {
  case "$1" in
    update/data_table.*) echo data_table ;;
    *) echo "${1%%/*}" ;;
  esac
}

status=0
for folder in "${!allowed[@]}"; do
  [[ -d "$folder" ]] || continue
  while IFS=: read -r file line text; do
    own=$(layer_of "$file")
    ok=" $own ${allowed[$own]} "
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    layer=$(layer_of "$included")
    if [[ "$ok" != *" $layer "* ]]; then
      echo "$file:$line: $own may not include $layer: $text"
      status=1
    fi
  done < <(find "$folder" -type f \( -name "*.h" -o -name "*.cpp" \) -print0 |
           xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' || true)
done
exit $status
