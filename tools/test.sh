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
cmake --build "$build" -j"${PALVOR_BUILD_JOBS:-$(nproc)}"

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

xvfb_pid=""
cupsd_pid=""
cups_pdf_conf=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null || true
  [ -n "$cups_pdf_conf" ] && rm -f "$cups_pdf_conf" || true
  [ -n "${cups:-}" ] && rm -rf "$cups" || true
}
trap cleanup EXIT INT TERM

# A print server of this run's own, with one PDF queue, so that printing tests
# print for real and read the PDF back. Its configuration, spool and socket
# live in the build tree, so parallel runs on one machine never meet; Wine's
# spooler reaches it through CUPS_SERVER. The cups-pdf backend reads its
# configuration only from /etc/cups, chosen by the queue's URI: each run names
# its own file there (removed again at the end) with its own output folder.
# The print server's filters run as another user: its folders live where that
# user can reach them even when the build tree sits below a private folder.
cups="$(mktemp -d /tmp/palvor-cups.XXXXXX)"
chmod 755 "$cups"
mkdir -p "$cups/spool" "$cups/cache" "$cups/state" "$cups/log" "$cups/tmp" "$cups/pdf"
chmod 1777 "$cups/tmp" "$cups/pdf"
cat >"$cups/cups-files.conf" <<EOF
SystemGroup root lpadmin
ServerRoot $cups
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
cat >"$cups/cupsd.conf" <<EOF
Listen $cups/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
cups_queue="palvor-$(printf '%s' "$build" | md5sum | cut -c1-12)"
cups_pdf_conf="/etc/cups/cups-pdf-$cups_queue.conf"
cat >"$cups_pdf_conf" <<EOF
Out $cups/pdf
AnonDirName $cups/pdf
Spool $cups/tmp/cups-pdf
Grp root
UserUMask 0000
EOF
cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER="$cups/cups.sock"
for _ in $(seq 100); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
lpadmin -p PDF -v "cups-pdf:/$cups_queue" -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
# Printing tests find the printed PDFs here.
export PALVOR_PDF_DIR="$cups/pdf"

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
# Fonts with every Czech letter, and Marlett for the caption buttons.
"$top/tools/wine-fonts.sh"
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
ctest --output-on-failure -j"${PALVOR_TEST_JOBS:-2}" -LE "bench|soak" "$@"
