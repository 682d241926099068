#!/usr/bin/env bash
# The installed desktop entry starts the installed program by its full path
# and shows our icon, also under a prefix with a blank in it.
#   install_test.sh <build folder>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for prefix in "$tmp/plain" "$tmp/with blank"; do
  cmake --install "$build" --prefix "$prefix" >/dev/null
  entry="$prefix/share/applications/kalto5.desktop"
  [ -f "$entry" ] || fail "no desktop entry under $prefix"
  exec_line=$(grep '^Exec=' "$entry") || fail "no Exec line"
  icon_line=$(grep '^Icon=' "$entry") || fail "no Icon line"
  case "$prefix" in
    *" "*) [ "$exec_line" = "Exec=\"$prefix/bin/kalto5\"" ] || fail "$exec_line" ;;
    *) [ "$exec_line" = "Exec=$prefix/bin/kalto5" ] || fail "$exec_line" ;;
  esac
  [ -x "$prefix/bin/kalto5" ] || fail "the program is not installed where Exec names it"
  [ -x "$prefix/bin/kalto5-reader" ] || fail "the reader of .xls and older files is not installed beside the program"
  icon=${icon_line#Icon=}
  [ "${icon#/}" != "$icon" ] || fail "the icon is not named by its full path: $icon"
  [ -s "$icon" ] || fail "no icon at $icon"
  grep -q '<svg' "$icon" || fail "the icon is not a picture"
  # The folder the README names for the code lists and the compaction's backup.
  for file in system.mdb template.mdb; do
    [ -s "$prefix/share/kalto5/system/$file" ] || fail "no $file in $prefix/share/kalto5/system/"
  done
done
echo "desktop entry ok"
