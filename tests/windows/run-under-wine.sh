#!/usr/bin/env bash
# Cross-builds the Qt-free libraries (document/, shell/) and their tests for
# 64-bit and 32-bit Windows with MinGW-w64, then runs the 64-bit tests through
# CTest under Wine, in a prefix of their own that is thrown away afterwards.
# The 32-bit build is only compiled: this machine's kernel cannot start
# 32-bit programs.
#
# Usage: run-under-wine.sh SOURCE_DIR WORK_DIR
# Exits with 77 (skipped) when the cross-compilers or Wine are not installed.
set -euo pipefail
source_dir=$1
work_dir=$2
jobs=${TOVRELL_CROSS_JOBS:-2}

find_tool() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return; fi
    if [ -x "/usr/lib/wine/$name" ]; then echo "/usr/lib/wine/$name"; return; fi
  done
}
for compiler in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix; do
  if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "Skipped: $compiler is not installed (see scripts/packages.txt)."
    exit 77
  fi
done
wine=$(find_tool wine64 wine)
wineserver=$(find_tool wineserver64 wineserver)
if [ -z "$wine" ] || [ -z "$wineserver" ]; then
  echo "Skipped: Wine is not installed (see scripts/packages.txt)."
  exit 77
fi

cross_build() {
  local arch=$1 dir="$work_dir/$1"
  echo "== Windows $arch build in $dir"
  cmake -S "$source_dir" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DTOVRELL_WITH_QT=OFF \
    -DTOVRELL_GTEST_FROM_SOURCE=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >"$dir.configure.log" ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
}
mkdir -p "$work_dir"
cross_build x86_64
cross_build i686

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tovrell-wine-XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix is thrown away, so its classes root may be changed.
export TOVRELL_TEST_CLASSES_ROOT=1
unset DISPLAY WAYLAND_DISPLAY

echo "== Wine prefix in $prefix"
# A lingering server keeps the many short starts quick; the first start
# creates the prefix.
"$wineserver" -p 60
"$wine" wineboot --init >/dev/null 2>&1 || true
# Wine takes the ANSI code page from the locale (it need not be installed):
# Windows-1251, as on a Russian system.
LC_ALL=ru_RU.UTF-8 ctest --test-dir "$work_dir/x86_64" --output-on-failure
