#!/usr/bin/env bash
# "scripts/setup.sh run" builds only the program and what its installation
# needs (the tests and benchmarks are left to "setup.sh test"), installs it
# and starts the installed program. Run with stand-ins for cmake, the package
# query and the installed programs, so that nothing is built or started.
#   setup_test.sh <source folder>
set -euo pipefail
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$tmp/log" >&2 || true; exit 1; }
mkdir -p "$tmp/bin"
export KALTO5_TEST_LOG="$tmp/log"

cat > "$tmp/bin/cmake" <<'STANDIN'
#!/usr/bin/env bash
echo "cmake $*" >> "$KALTO5_TEST_LOG"
if [ "${1:-}" = --install ]; then
  while [ $# -gt 0 ]; do
    if [ "$1" = --prefix ]; then prefix=$2; fi
    shift
  done
  mkdir -p "$prefix/bin"
  for program in kalto5 kalto5-setup; do
    printf '#!/bin/sh\necho "%s $*" >> "$KALTO5_TEST_LOG"\n' "$program" > "$prefix/bin/$program"
    chmod +x "$prefix/bin/$program"
  done
fi
STANDIN
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$tmp/bin/dpkg-query"
chmod +x "$tmp/bin/cmake" "$tmp/bin/dpkg-query"

PATH="$tmp/bin:$PATH" KALTO5_BUILD_DIR="$tmp/build" KALTO5_PREFIX="$tmp/prefix" \
  "$root/scripts/setup.sh" run

builds=$(grep -c '^cmake --build' "$tmp/log") || fail "nothing was built"
[ "$builds" = 1 ] || fail "built $builds times"
grep -qE "^cmake --build $tmp/build .*--target kalto5 kalto5-setup kalto5-databases$" "$tmp/log" \
  || fail "the build is not limited to the program and its installation"
grep -q "^cmake --install $tmp/build --prefix $tmp/prefix" "$tmp/log" || fail "not installed"
[ "$(tail -n 1 "$tmp/log")" = "kalto5 " ] || fail "the installed program was not started last"
echo "setup run ok"
