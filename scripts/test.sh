#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs every test, then builds and
# runs them again with AddressSanitizer and UndefinedBehaviorSanitizer. Both runs have an X server
# of their own (Xvfb) for the tests that need a real display.
set -euo pipefail
cd -- "$(dirname -- "$0")/.."
scripts/setup.sh
jobs=$(nproc)

scripts/check-format.sh

# The X server's cookie and log; removed, and the server ended, however this script ends.
xdir=$(mktemp -d)
xserver=""
stop_x() {
  if [ -n "$xserver" ]; then
    kill "$xserver" 2>/dev/null || true
    wait "$xserver" 2>/dev/null || true
  fi
  rm -rf -- "$xdir"
}
trap stop_x EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Not the desktop's display, if there is one: the tests set the selection clipboard. The server
# picks a free display number itself and admits only clients that hold the cookie.
start_x() {
  local cookie display
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  export XAUTHORITY=$xdir/Xauthority
  : >"$XAUTHORITY"
  # The server takes every cookie in the file; clients look theirs up by the display number.
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
  exec {xfd}< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset \
    -auth "$XAUTHORITY" 2>"$xdir/log")
  xserver=$!
  if ! read -r -t 60 display <&"$xfd" || [ -z "$display" ]; then
    cat -- "$xdir/log" >&2
    echo "Xvfb did not start." >&2
    exit 1
  fi
  xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
  export DISPLAY=:$display
}
start_x

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPHONEGEN_SANITIZE=ON -DPHONEGEN_BENCH=OFF
cmake --build build-asan -j"$jobs"
# The sanitizers split their options at blanks, colons and commas; a value in single or double
# quotes is taken whole (without escapes), so the path goes in quotes that it does not hold.
suppressions=$PWD/scripts/lsan.supp
case $suppressions in
  *\'*\"* | *\"*\'*)
    echo "The sanitizers cannot be given a path that holds both kinds of quotes: $suppressions" >&2
    exit 1
    ;;
  *\'*) quoted="\"$suppressions\"" ;;
  *) quoted="'$suppressions'" ;;
esac
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$quoted:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
