#!/usr/bin/env bash
# `cmake --install` from the build directory that a script of scripts/
# makes: a fresh directory configured with the script's configure line and
# built for the script's target only, then installed and checked as a
# host's build sees it (install_and_build_hosts.sh).  The build directories
# of scripts/test (build/plain and build/sanitize) are those of the tests
# themselves, which run install_and_build_hosts.sh on their own tree.
#
#   install_from_script_builds.sh <example|bench> <test build dir> <source dir> <C compiler>
#
# The configure line and the target below must stand in the script as they
# stand here; when a script changes them, this test fails until they are
# brought over.  The bench build needs Google Benchmark and KLU: without
# them the test is skipped (status 77).  JOBS sets the parallel build jobs
# (default 4).
set -euo pipefail
which=$1 build=$(cd "$2" && pwd) src=$(cd "$3" && pwd) cc=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$which" in
  example)
    script=scripts/example
    flags=(-DQOR_TESTS=OFF -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror)
    target_line='name=${1:-plant_host}' target=plant_host type=RelWithDebInfo ;;
  bench)
    script=scripts/bench
    flags=(-DCMAKE_BUILD_TYPE=Release -DQOR_BENCH=ON -DQOR_TESTS=OFF)
    target_line='--target lu_bench' target=lu_bench type=Release ;;
  *) fail "unknown script build: $which" ;;
esac
grep -qF -- "cmake -S . -B build/$which ${flags[*]}" "$src/$script" ||
  fail "$script no longer configures build/$which with: ${flags[*]}"
grep -qF -- "$target_line" "$src/$script" || fail "$script no longer builds $target"

dir=$build/install-from-$which
rm -rf "$dir"
mkdir -p "$dir"
if ! cmake -S "$src" -B "$dir/build" "${flags[@]}" >"$dir/configure.log" 2>&1; then
  if [ "$which" = bench ] && grep -qiE "benchmark|klu" "$dir/configure.log"; then
    echo "SKIP: the bench build needs Google Benchmark and KLU (scripts/bench installs them)"
    exit 77
  fi
  cat "$dir/configure.log"
  fail "configure as $script does"
fi
cmake --build "$dir/build" -j "${JOBS:-4}" --target "$target" >"$dir/build.log" 2>&1 ||
  { tail -n 40 "$dir/build.log"; fail "build $target as $script does"; }
bash "$src/tests/install/install_and_build_hosts.sh" "$dir/build" "$src" "$cc" "$type"
rm -rf "$dir"
echo "the build directory of $script installs"
