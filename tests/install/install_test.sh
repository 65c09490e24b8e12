#!/bin/sh
# install_test.sh BUILD_FOLDER HAS_DESKTOP_PROGRAM LIBDIR: installs the build into a fresh
# prefix and checks that every file is in place; then installs again over a changed database and
# a removed picture, and checks that the database is kept and the picture comes back.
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
fi

# A second install keeps the user's database and puts back what is missing.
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
[ "$(cat "$database")" = "entered by the user" ] || fail "the second install replaced $database"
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
