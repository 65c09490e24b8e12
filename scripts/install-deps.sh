#!/usr/bin/env bash
# Installs the Debian packages that building and testing Scorelane need, when they are missing.
# Runs apt-get directly as root, through sudo otherwise, and says so when it can do neither.
# With --clang it also installs clang and include-what-you-use, for CI's clang build and include
# check; with --fuzz, clang and its runtime for the fuzz targets.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsqlite3-dev libfmt-dev libcurl4-openssl-dev
  libcpp-httplib-dev  # the tests' file server for the update from the open data
  libssl-dev  # the tests' own certificate authority, for the update from the open data over HTTPS
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev fonts-dejavu-core
  libgtk-3-dev libwebkit2gtk-4.1-dev
  xvfb libx11-dev libxtst-dev  # the desktop program's tests: a virtual screen, input and screenshots
  nlohmann-json3-dev  # parse --json, and the open data's JSON form read by import-openfootball
  libgif-dev  # the GIF writer of the picture maker
  libgtest-dev libgmock-dev
  libbenchmark-dev  # bench/, built with the tests
  sqlite3  # the command-line program, compared against in bench/apply_bench and page_bench
  clang-format  # scripts/check_format.sh
  nginx  # tests/tools/serve_nginx_test and bench/serve_bench: the update server behind nginx, and its yardstick
  apache2-utils  # ab, the load of bench/serve_bench with a new connection per request
  wrk  # the load of bench/serve_bench with connections kept open
  dpkg-dev lintian appstream file x11-utils  # scripts/package_test.sh: cpack -G DEB and its checks
)
case "${1:-}" in
  --clang) packages+=(clang iwyu) ;;
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available to install them:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq || true
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
