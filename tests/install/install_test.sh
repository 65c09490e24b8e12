#!/bin/sh
# install_test.sh BUILD_FOLDER HAS_DESKTOP_PROGRAM LIBDIR: installs the build into a fresh
# prefix and checks that every file is in place; then installs again over a changed database and
# a removed picture, and checks that both come back: the installed database is only the template
# of the users' own, which live in their data folders.
# Exits 77 (skipped) after the other checks when the build made no sample database.
set -u
build=$1
desktop=$2
libdir=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/scorelane-install-XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
folder=$prefix/$libdir/scorelane
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
install_build() {
  cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
    cat "$prefix.log"
    rm -f "$prefix.log"
    echo "FAIL: cmake --install failed"
    exit 1
  }
  rm -f "$prefix.log"
}
same_file() {
  cmp -s "$1" "$2" || fail "$2 is not a copy of $1"
}

install_build

pictures="scorelane.png"
for stem in head head_league_1 head_league_2 head_league_3 head_league_4; do
  pictures="$pictures ${stem}_lo.gif ${stem}_hi.gif"
done
for picture in $pictures; do
  same_file "$build/images/$picture" "$folder/images/$picture"
done

programs=scorelane-tool
[ "$desktop" = 1 ] && programs="scorelane $programs"
for program in $programs; do
  [ -x "$folder/$program" ] || fail "$folder/$program is missing or not executable"
  link=$prefix/bin/$program
  [ -L "$link" ] || fail "$link is not a symbolic link"
  [ "$(readlink -f "$link")" = "$(readlink -f "$folder/$program")" ] ||
    fail "$link does not lead to $folder/$program"
  case $(readlink "$link") in
    /*) fail "$link is an absolute link: the installed tree could not be moved" ;;
  esac
done

if [ "$desktop" = 1 ]; then
  entry=$prefix/share/applications/scorelane.desktop
  for line in "Type=Application" "Name=Scorelane" "Exec=scorelane" "Icon=scorelane"; do
    grep -qx "$line" "$entry" || fail "$entry lacks the line $line"
  done
  grep -q "^Comment=." "$entry" || fail "$entry has no comment"
  grep -q "^Categories=.*Sports;" "$entry" || fail "$entry is not in the Sports category"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "$entry does not validate"
  fi
  same_file "$build/images/scorelane.png" "$prefix/share/icons/hicolor/128x128/apps/scorelane.png"
  metainfo=$prefix/share/metainfo/net.ordwyn.scorelane.metainfo.xml
  [ -f "$metainfo" ] || fail "$metainfo is missing"
  grep -q "<launchable type=\"desktop-id\">scorelane.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not name the desktop entry"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >/dev/null || fail "$metainfo does not validate"
  fi
fi

# Compressed with gzip -9n: no name and no time stamp in the header (bytes 4 to 7 are zero).
compressed() {
  [ -f "$1" ] || { fail "$1 is missing"; return; }
  gzip -t "$1" 2>/dev/null || fail "$1 is not gzip data"
  [ "$(od -An -tu4 -j4 -N4 "$1" | tr -d ' ')" = 0 ] || fail "$1 carries a time stamp"
}
for program in $programs; do
  page=$prefix/share/man/man1/$program.1.gz
  compressed "$page"
  gzip -dc "$page" 2>/dev/null | grep -q "^\.TH $(echo "$program" | tr a-z A-Z) 1" ||
    fail "$page is not the manual page of $program"
done
docs=$prefix/share/doc/scorelane
compressed "$docs/changelog.Debian.gz"
grep -q "^License: CC0-1.0" "$docs/copyright" 2>/dev/null ||
  fail "$docs/copyright does not give the sample data's licence"

# A second install puts back what is missing or changed, the database too.
database=$folder/maindb.sdf
sample=$build/maindb.sdf
if [ -f "$sample" ]; then
  same_file "$sample" "$database"
else
  [ -e "$database" ] && fail "a database was installed although the build made none"
fi
printf 'entered by the user' >"$database"
rm "$folder/images/head_lo.gif"
install_build
[ -f "$sample" ] && same_file "$sample" "$database"
same_file "$build/images/head_lo.gif" "$folder/images/head_lo.gif"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
if [ ! -f "$sample" ]; then
  echo "SKIPPED: the build made no sample database, so its first install is not checked"
  exit 77
fi
echo "all files in place"
