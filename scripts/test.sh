#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs every test.
# BUILD_DIR and SCORELANE_CMAKE_ARGS choose another build folder and configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build="${BUILD_DIR:-build}"
# shellcheck disable=SC2206
args=(${SCORELANE_CMAKE_ARGS:-})
cmake -S . -B "$build" "${args[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
