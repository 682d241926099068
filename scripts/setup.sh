#!/usr/bin/env bash
# Sets up Kalto 5 on a Debian 12 machine.
#   scripts/setup.sh run    install what is missing, build, install for this user, start the program
#   scripts/setup.sh test   install what is missing, build, run every test
#   scripts/setup.sh sanitize
#                           the same as test, built with AddressSanitizer and
#                           UndefinedBehaviorSanitizer in a folder of its own
set -euo pipefail

mode=${1:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KALTO5_BUILD_DIR:-$root/build}
prefix=${KALTO5_PREFIX:-$HOME/.local}
jobs=${KALTO5_JOBS:-$(nproc 2>/dev/null || echo 2)}

case "$mode" in
  run|test) ;;
  sanitize) build=${KALTO5_BUILD_DIR:-$root/build-sanitize} ;;
  *) echo "usage: $0 run|test|sanitize" >&2; exit 2 ;;
esac

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2
          libsqlite3-dev sqlite3 libxlsxwriter-dev mdbtools-dev
          libzip-dev libfreexl-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libxml2-utils python3-openpyxl python3-xlrd poppler-utils)
. "$root/scripts/packages.sh"
install_missing "${packages[@]}"

if [ "$mode" = sanitize ]; then
  # Qt and the libraries it loads leak a little at exit by design; leaks are
  # not what this run looks for.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALTO5_SANITIZE=ON \
        -DKALTO5_BUILD_BENCH=OFF
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

if [ "$mode" = test ] || [ "$mode" = sanitize ]; then
  cmake --build "$build" -j "$jobs"
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
  exit 0
fi

# The program and what its installation holds; the tests and benchmarks are
# built by "test".
cmake --build "$build" -j "$jobs" --target kalto5 kalto5-setup kalto5-databases

cmake --install "$build" --prefix "$prefix"
# The install folder must be writable: the program writes into its system folder.
"$prefix/bin/kalto5-setup" "$prefix/share/kalto5/"
exec "$prefix/bin/kalto5"
