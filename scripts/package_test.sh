#!/usr/bin/env bash
# package_test.sh [BUILD_FOLDER]: makes the Debian package from a finished build (cpack -G DEB),
# checks it with lintian (no error), installs it system-wide, and then, as an unprivileged user
# with a home of their own, as anybody but root meets the installed program:
#  - the desktop program, started on a virtual screen, copies the read-only sample database to
#    the user's data folder and shows its window;
#  - scorelane-tool sql works on a copy of the sample database, and drive shows the overview from
#    the user's copy;
#  - the installed template is unchanged, and nothing was written beside it.
# Last it removes the package and checks that nothing of it is left. Needs root (or sudo): it
# installs and removes a system package and a user. It is not a ctest test for that reason; CI
# runs it after the normal build and tests.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "package_test: needs root or sudo" >&2; exit 1; }
  exec sudo "$0" "$build"
fi

user=scorelane-check
folder=/usr/lib/scorelane
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/scorelane-package-XXXXXX")
created_user=0
xvfb=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  if dpkg-query -W -f='${Status}' scorelane 2>/dev/null | grep -q "ok installed"; then
    dpkg -P scorelane >/dev/null 2>&1 || true
  fi
  if [ "$created_user" = 1 ]; then
    userdel "$user" 2>/dev/null || echo "package_test: could not remove the user $user" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== making the package"
(cd "$build" && rm -f scorelane_*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$build"/scorelane_*.deb)
echo "$deb"

echo "== lintian"
# Warnings are shown; an error fails the package.
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" || fail "lintian found an error"

echo "== appstream"
appstreamcli validate --no-net "$source/resources/net.ordwyn.scorelane.metainfo.xml" ||
  fail "the metainfo does not validate"

echo "== installing"
if dpkg-query -W -f='${Status}' scorelane 2>/dev/null | grep -q "ok installed"; then
  echo "package_test: scorelane is installed already; it is replaced and removed at the end"
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
for file in /usr/bin/scorelane /usr/bin/scorelane-tool "$folder/maindb.sdf" \
  /usr/share/man/man1/scorelane.1.gz /usr/share/man/man1/scorelane-tool.1.gz \
  /usr/share/doc/scorelane/copyright /usr/share/doc/scorelane/changelog.Debian.gz \
  /usr/share/applications/scorelane.desktop /usr/share/icons/hicolor/128x128/apps/scorelane.png \
  /usr/share/metainfo/net.ordwyn.scorelane.metainfo.xml; do
  [ -e "$file" ] || fail "$file is not installed"
done
cmp -s "$build/maindb.sdf" "$folder/maindb.sdf" || fail "$folder/maindb.sdf is not the sample database"
template_sum=$(md5sum <"$folder/maindb.sdf")

if ! id "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  created_user=1
fi
home=$work/home
mkdir -p "$home"
chown "$user": "$home"
chmod 755 "$work"
# Only what a login would give: no XDG folders, so the defaults under the home count. setpriv and
# env each execute the next in their own place, so a command started in the background with
# "${as_user[@]}" has $! as its own process id (a shell function would put a subshell between).
as_user=(setpriv --reuid="$user" --regid="$user" --init-groups --reset-env --
  env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8)
user_database=$home/.local/share/scorelane/maindb.sdf

echo "== the desktop program as $user"
"${as_user[@]}" sh -c 'exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$0" 2>/dev/null' \
  "$home/display" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$home/display" ] && break
  sleep 0.1
done
display=:$(cat "$home/display" 2>/dev/null)
if [ "$display" = ":" ]; then
  fail "Xvfb did not start"
else
  "${as_user[@]}" env DISPLAY="$display" NO_AT_BRIDGE=1 scorelane >"$work/program.log" 2>&1 &
  program=$!
  shown=0
  for _ in $(seq 300); do
    if [ -f "$user_database" ] && "${as_user[@]}" env DISPLAY="$display" xwininfo -root -tree \
      2>/dev/null | grep -q '"Scorelane"'; then
      shown=1
      break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  [ -f "$user_database" ] || fail "the program made no database in the user's data folder"
  [ "$shown" = 1 ] || fail "the program showed no window"
  kill -0 "$program" 2>/dev/null || { fail "the program ended at once:"; cat "$work/program.log"; }
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null || true
  program=
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null || true
xvfb=
[ "$(stat -c %U "$user_database" 2>/dev/null)" = "$user" ] || fail "$user_database is not the user's"

echo "== the tool as $user"
"${as_user[@]}" cp "$folder/maindb.sdf" "$home/copy.sdf"
leagues=$("${as_user[@]}" scorelane-tool sql --db "$home/copy.sdf" "SELECT COUNT(*) AS n FROM leagues") ||
  fail "scorelane-tool sql failed on a copy"
echo "$leagues"
[ "$(echo "$leagues" | sed -n 2p)" -gt 0 ] 2>/dev/null || fail "no leagues in the copy"
page=$(printf 'print\nopen games?league=1\nprint\n' |
  "${as_user[@]}" scorelane-tool drive --db "$user_database" --today 2007-4-1) ||
  fail "drive failed on the user's database"
echo "$page" | grep -q 'team?id=' || fail "drive shows no standings from the user's database"
echo "$page" | grep -q 'game?id=' || fail "drive shows no games from the user's database"

echo "== the template"
[ "$(md5sum <"$folder/maindb.sdf")" = "$template_sum" ] || fail "the installed template was changed"
extra=$(ls -A "$folder" | grep -v -x -e maindb.sdf -e images -e scorelane -e scorelane-tool || true)
[ -z "$extra" ] || fail "written beside the template: $extra"

echo "== removing"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq scorelane >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get purge failed"; }
[ ! -e "$folder" ] || fail "$folder is left: $(ls -A "$folder")"
for file in /usr/bin/scorelane /usr/bin/scorelane-tool /usr/share/doc/scorelane; do
  [ ! -e "$file" ] || fail "$file is left"
done
# The user's own database is theirs, and stays.
[ -f "$user_database" ] || fail "removing the package took the user's database"

if [ "$failures" -gt 0 ]; then
  echo "package_test: $failures failures"
  exit 1
fi
echo "package_test: the package installs, works for a user of its own and leaves nothing behind"
