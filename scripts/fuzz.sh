#!/usr/bin/env bash
# Runs one fuzz target for a while, in a build folder of its own made with
# clang and the sanitizers (installs clang 16 and the libraries when missing).
#   scripts/fuzz.sh TARGET SECONDS
# TARGET: xlsx, xls, jet, result, env2, env4, veg (or fuzz_<name>).
# The corpus grows in build-fuzz/corpus/TARGET, seeded from the test data and
# ../shared/fixtures when present; crashes land in build-fuzz/crashes/TARGET.
set -euo pipefail
target=${1:?usage: $0 TARGET SECONDS}
seconds=${2:?usage: $0 TARGET SECONDS}
target=${target#fuzz_}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KALTO5_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${KALTO5_JOBS:-4}
[ "$jobs" -le 4 ] || jobs=4

# What the library needs to build, and clang 16: the code captures
# structured bindings in lambdas, which the system's default clang 14 refuses.
packages=(cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libsqlite3-dev libxlsxwriter-dev mdbtools-dev libzip-dev libfreexl-dev
          clang-16 libclang-rt-16-dev)
. "$root/scripts/packages.sh"
install_missing "${packages[@]}"

# Qt and the libraries it loads leak a little at exit by design.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# -O1 and line tables only: the whole library is built with the sanitizers,
# and a quicker build leaves more of the time for fuzzing.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 "${launcher[@]}" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
      -DKALTO5_FUZZ=ON -DKALTO5_BUILD_TESTS=OFF -DKALTO5_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "fuzz_$target"

corpus=$build/corpus/$target
crashes=$build/crashes/$target
mkdir -p "$corpus" "$crashes"
shared=$root/../shared/fixtures
case "$target" in
  xlsx|xls) seeds=("$root/fuzz/seeds" "$root/tests/data/workbook" "$root/tests/data/hostile" "$shared") ;;
  jet) seeds=("$root/tests/data/jet" "$root/tests/data/hostile" "$shared") ;;
  *) seeds=("$root/fuzz/seeds" "$root/tests/data/siteindex") ;;
esac
seed=$build/seeds/$target
rm -rf "$seed"
mkdir -p "$seed"
for dir in "${seeds[@]}"; do
  [ -d "$dir" ] || continue
  case "$target" in
    # The two hostile workbooks that make the .xlsx reader allocate without
    # bound are left out until that reader is bounded.
    xlsx) find "$dir" -type f -name '*.xlsx' -size -4M ! -name xlsx-huge-cell-reference.xlsx \
               ! -name xlsx-sheet-unpacks-to-2GB.xlsx -exec cp -t "$seed" {} + ;;
    xls) find "$dir" -type f -name '*.xls' -size -4M -exec cp -t "$seed" {} + ;;
    jet) find "$dir" -type f -name '*.mdb' -size -4M -exec cp -t "$seed" {} + ;;
    # Every fixed-column kind seeds the others: their cards share columns.
    *) find "$dir" -type f \( -name '*.txt' -o -name '*.in' \) -size -4M -exec cp -t "$seed" {} + ;;
  esac
done

# Over 1 GB allocated at once, or 2 GB held, is a finding.
cd "$crashes"
"$build/fuzz_$target" -max_total_time="$seconds" -malloc_limit_mb=1024 -rss_limit_mb=2048 \
  -timeout=120 -max_len=1048576 -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$seed"
