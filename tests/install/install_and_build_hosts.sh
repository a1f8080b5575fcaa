#!/usr/bin/env bash
# The installed library as a host's build sees it.
#
#   install_and_build_hosts.sh <build dir> <source dir> <C compiler> <build type>
#
# Installs the build into a prefix of its own under the build tree, then
# builds the example hosts against that prefix only, every way a host's
# build finds the library: through the CMake package (find_package(qor):
# the shared library and the archive), through pkg-config (the shared
# library with its run-time path, and a fully static program with --static)
# and by the plain compile and link lines of the README.  Each program must
# run from its own empty directory with nothing but its run-time path to
# find libqor.so and exit with status 0; the solving host leaves there the
# solver and active-bounds reports of its problems.  A program linked to the
# shared library must name it by its soname; one linked to the archive must
# not need it at all.
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd) cc=$3 type=$4
work=$build/install-test
rm -rf "$work"
mkdir -p "$work"
unset LD_LIBRARY_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install"
pcfile=$(find "$work/prefix" -name qor.pc -path '*/pkgconfig/*' | head -n 1)
[ -n "$pcfile" ] || fail "no qor.pc installed"
libdir=$(dirname "$(dirname "$pcfile")")
for f in "$work/prefix/include/qor.h" "$libdir/libqor.a" "$libdir/cmake/qor/qorConfig.cmake" \
         "$libdir/cmake/qor/qorConfigVersion.cmake"; do
  [ -f "$f" ] || fail "not installed: ${f#"$work/prefix/"}"
done
soname=$(readelf -d "$libdir/libqor.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ "$soname" == libqor.so.[0-9]* ]] || fail "libqor.so has soname '$soname'"
[ -f "$libdir/$soname" ] || fail "no $soname beside libqor.so"

# The CMake package.
cmake -S "$src/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE="$type" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "configure examples with find_package(qor)"; }
cmake --build "$work/cmake" >"$work/cmake-build.log" 2>&1 ||
  { cat "$work/cmake-build.log"; fail "build examples with find_package(qor)"; }

# pkg-config.
export PKG_CONFIG_PATH=$(dirname "$pcfile")
mkdir -p "$work/pkg-config"
cflags=$(pkg-config --cflags qor) libs=$(pkg-config --libs qor) static=$(pkg-config --static --libs qor)
pclibdir=$(pkg-config --variable=libdir qor)
for c in "$src"/examples/*.c; do
  name=$(basename "$c" .c)
  # shellcheck disable=SC2086
  "$cc" -o "$work/pkg-config/$name" "$c" $cflags $libs -Wl,-rpath,"$pclibdir" ||
    fail "pkg-config link of $name"
  # A fully static program; the sanitizer run time exists only as a shared
  # library, so a sanitizer build has none.
  if [[ "$libs" != *-fsanitize* ]]; then
    # shellcheck disable=SC2086
    "$cc" -static -o "$work/pkg-config/${name}_static" "$c" $cflags $static ||
      fail "pkg-config --static link of $name"
  fi
done

# The plain lines: the prefix's folders, libqor.a with the C++ run time and
# libm; a sanitizer build's library needs the sanitizer run time as well.
extra=$(pkg-config --libs-only-other qor)
mkdir -p "$work/plain"
for c in "$src"/examples/*.c; do
  name=$(basename "$c" .c)
  # shellcheck disable=SC2086
  "$cc" -o "$work/plain/$name" "$c" -I"$work/prefix/include" -L"$libdir" -lqor -Wl,-rpath,"$libdir" \
        $extra || fail "plain link of $name"
  # shellcheck disable=SC2086
  "$cc" -o "$work/plain/${name}_static" "$c" -I"$work/prefix/include" "$libdir/libqor.a" -lstdc++ -lm \
        $extra || fail "plain static link of $name"
done

# Run every program built.
count=0
for exe in "$work"/cmake/*_host "$work"/cmake/*_host_static "$work"/pkg-config/* "$work"/plain/*; do
  [ -x "$exe" ] || continue
  how=$(basename "$(dirname "$exe")")
  needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(libqor[^]]*\)\]/\1/p')
  case "$exe" in
    *_static) [ -z "$needed" ] || fail "$how/$(basename "$exe") linked to the archive needs $needed" ;;
    *) [ "$needed" = "$soname" ] || fail "$how/$(basename "$exe") needs '$needed', not $soname" ;;
  esac
  run=$work/run/$how/$(basename "$exe")
  mkdir -p "$run"
  if ! (cd "$run" && "$exe" >output.txt 2>&1); then
    cat "$run/output.txt"
    fail "$how/$(basename "$exe") failed"
  fi
  # The solving host leaves the two reports of each of its problems.
  if [[ "$(basename "$exe")" == plant_host* ]]; then
    for f in loads tank flows; do
      for ext in qzslv qzact; do
        [ -s "$run/$f.$ext" ] || fail "$how/$(basename "$exe") left no $f.$ext"
      done
    done
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no example host was built"
echo "example hosts built against $work/prefix and run"
