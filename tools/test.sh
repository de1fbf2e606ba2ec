#!/bin/bash
# The whole test run: packages, build, a fresh Wine prefix, one persistent
# wineserver, an Xvfb display, every test through CTest; everything started
# here is stopped at the end, also when a test fails or the run is interrupted.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${PALVOR_BUILD:-$top/build}"

"$top/tools/install-deps.sh"

# The link graph is written for the layering guard.
mkdir -p "$build/graph"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
      ${PALVOR_CMAKE_ARGS:-} --graphviz="$build/graph/palvor.dot" >/dev/null
cmake --build "$build" -j"$(nproc)"

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display number itself and tells it through a file.
rm -f "$build/.display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$build/.display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$build/.display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$build/.display")"

# The prefix is thrown away and made anew for every run.
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p
# The desktop process starts here, with no handle on CTest's output pipes:
# started by the first test that makes a window, it would hold that test's
# pipes open and the test would never be seen to end.
(wine 'C:\windows\system32\explorer.exe' /desktop >/dev/null 2>&1 &)
# No window manager runs on the test display: Wine places the windows itself
# (a managed window waits two seconds for a window manager at every hide).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# One Windows process lives for the whole run, so Wine's service processes
# start once, here, with no handle on CTest's output pipes (a test whose pipes
# a service inherited would never be seen to end).
coproc KEEPALIVE { exec wine cmd.exe >/dev/null 2>&1; }
# The desktop process likewise: user32 would otherwise start it from the first
# test that touches a window or the cursor, and it would hold that test's pipes.
# rundll32 without arguments only opens the desktop and ends.
wine rundll32.exe </dev/null >/dev/null 2>&1 || true
echo "Wine prefix ready in $WINEPREFIX, display $DISPLAY"

cd "$build"
ctest --output-on-failure -j"${PALVOR_TEST_JOBS:-2}" -LE bench "$@"
