#!/usr/bin/env bash
# Runs every benchmark of a build once, as briefly as each allows, so that one that no longer
# starts, skips a case or fails shows in CI; the figures are not the point. Google Benchmark
# programs run each case for at least 0.01 s, and fail here when a case reports an error (a
# skipped case counts as one); desktop_startup_bench makes one start-up of the program and one of
# the bare WebKit window it is measured against, and leagues_popup_bench opens the Leagues popup
# once at each of its sizes.
#   scripts/run_benchmarks_once.sh [BUILD_DIR]   (default build/, after a build of all targets)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${BUILD_DIR:-build}}"
bench="$build/bench"

mapfile -t programs < <(find "$bench" -maxdepth 1 -type f -name '*_bench' -perm -u+x 2>/dev/null | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmarks in $bench: is Google Benchmark (libbenchmark-dev) installed?" >&2
  exit 1
fi

# The benchmarks make their own folders; this keeps anything they miss out of the user's.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"

# Cases whose every size would take minutes run at their smallest: one size shows as well that
# the benchmark still works.
declare -A smallest=(
  [update_memory_bench]='--benchmark_filter=/1/'
  [serve_bench]='--benchmark_filter=-(AgainstNginx/50000|KeepAliveAgainstNginx/[0-9]+/10/)'
)

failed=()
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  echo "== $name"
  start=$SECONDS
  if [ "$name" = desktop_startup_bench ]; then
    "$program" 1 || failed+=("$name")
  elif [ "$name" = leagues_popup_bench ]; then
    "$program" || failed+=("$name")
  else
    # Google Benchmark 1.7 takes the minimum time as plain seconds (1.8 adds a unit suffix).
    report="$scratch/$name.json"
    # shellcheck disable=SC2086
    if ! "$program" --benchmark_min_time=0.01 --benchmark_out="$report" \
      --benchmark_out_format=json ${smallest[$name]:-}; then
      failed+=("$name")
    elif grep -q '"error_occurred": true' "$report"; then
      echo "$name: a case reported an error (above)" >&2
      failed+=("$name")
    fi
  fi
  echo "== $name: $((SECONDS - start)) s"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that failed: ${failed[*]}" >&2
  exit 1
fi
