#!/bin/bash
# Runs Palvor with demo data, from a fresh machine: installs the packages,
# builds, writes a demo data folder with its configuration file (once; delete
# build/demo for a new one), starts the simulated central server on loopback
# with the demo server's data (stopped again when the program ends), a map image
# server and a GPS receiver replaying a walk on COM7, and starts Palvor.exe under
# Wine on your display.
# Without a display it runs on a virtual one (Xvfb), saves a picture of the
# main window, ends the program and says where the picture is.
#
# For the tests' scripted use of this command: PALVOR_RUN_BUILT=1 takes the build as it is (no
# packages, no build), PALVOR_RUN_DEMO names another demo folder (its services' logs go beside
# it), PALVOR_RUN_PORT and PALVOR_MAP_PORT other ports for the central and the map server, and
# PALVOR_RUN_TOUR a Windows program run beside Palvor.exe in place of a person: the run ends
# with its exit code, failing also when a program of the run's Wine environment outlives Palvor
# by 10 s.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${PALVOR_BUILD:-$top/build}"

if [ -z "${PALVOR_RUN_BUILT:-}" ]; then
  "$top/tools/install-deps.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
        ${PALVOR_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j"$(nproc)" --target Palvor palvor_demo_data palvor_screenshot tabtip
fi

# A Wine environment of its own, kept between runs (the tests make theirs afresh).
export WINEPREFIX="${PALVOR_RUN_PREFIX:-$build/run-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# The program under the Czech locale, as its users and the tests run it (sorting, Ano/Ne, dates).
export LC_ALL=cs_CZ.UTF-8 LANG=cs_CZ.UTF-8

# The demo folder, and the services' logs beside it (build/demo-*.log for the usual one).
demo="${PALVOR_RUN_DEMO:-$build/demo}"
logs="$(dirname "$demo")"
mkdir -p "$logs"

headless=""
xvfb_pid=""
server_pid=""
map_pid=""
gps_pid=""
# Everything started here stops when the program has ended, also when the run is
# interrupted: the services, the program's Wine processes (this prefix is the run's
# own) and the virtual display.
cleanup() {
  trap - EXIT INT TERM
  for pid in $server_pid $map_pid $gps_pid; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$interrupted$headless" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  for pid in $server_pid $map_pid $gps_pid; do wait "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
interrupted=""
trap cleanup EXIT
trap 'interrupted=1; cleanup; exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  headless=1
  rm -f "$logs/.run-display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$logs/.run-display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$logs/.run-display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$logs/.run-display")"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine environment in $WINEPREFIX ..."
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Fonts with every Czech letter, and Marlett for the caption buttons.
"$top/tools/wine-fonts.sh"
if [ -n "$headless" ]; then
  # No window manager on the virtual display: Wine places the windows itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
# The touch keyboard where the program looks for it (Wine has none of its own).
ink="$WINEPREFIX/drive_c/Program Files/Common Files/microsoft shared/ink"
mkdir -p "$ink" && cp -u "$build/platform/tabtip.exe" "$ink/"
# The demo device counts as set up: no first-run welcome after the login.
wine reg add 'HKCU\Software\Dravenkol\Halverdine' /v Update /t REG_DWORD /d 0 /f >/dev/null 2>&1

if [ -f "$demo/PalvorCfg.txt" ] && [ ! -f "$demo/server/tblTables.txt" ]; then
  echo "The demo in $demo has no server data (an older demo): writing it anew."
  rm -rf "$demo"
fi
if [ ! -f "$demo/PalvorCfg.txt" ]; then
  echo "Writing the demo data into $demo ..."
  mkdir -p "$demo"
  wine "$build/tools/demodata/palvor_demo_data.exe" "$(winepath -w "$demo")" >/dev/null
fi
config="$(winepath -w "$demo/PalvorCfg.txt")"
if [ -n "${PALVOR_RUN_PORT:-}" ]; then
  # Another port for the central server: the configuration names it.
  sed -i "s/^Host;\([^;]*\);[0-9]*;/Host;\1;$PALVOR_RUN_PORT;/" "$demo/PalvorCfg.txt"
fi

# The central server of the demo, on loopback at the configuration's host port,
# with the configuration's exchange password; its log shows every command.
port="$(tr -d '\r' <"$demo/PalvorCfg.txt" | awk -F';' '$1 == "Host" { print $3 }')"
password="$(tr -d '\r' <"$demo/PalvorCfg.txt" | awk -F';' '$1 == "DataOption" { print $3 }')"
python3 "$top/tools/server/palvor_server.py" --demo "$demo/server" --password "${password:-demo}" \
        --port "${port:-11000}" >"$logs/demo-server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q "Palvor server on" "$logs/demo-server.log" 2>/dev/null && break; sleep 0.1; done
if ! kill -0 "$server_pid" 2>/dev/null; then
  echo "The demo server did not start (port ${port:-11000}):" >&2
  cat "$logs/demo-server.log" >&2
  server_pid=""
else
  echo "Demo server on 127.0.0.1:${port:-11000} (log: $logs/demo-server.log)."
  echo "Open Komunikace and press \"Spustit komunikaci\" to receive the clients, products and prices."
fi

# The map's images from a map image server on loopback (a pale map with a grid at the true
# places), cached in the demo folder; a GPS receiver on COM7 walking through Brno.
map_port="${PALVOR_MAP_PORT:-11080}"
mkdir -p "$demo/maps"
python3 "$top/tools/maps/map_server.py" --port "$map_port" >"$logs/demo-maps.log" 2>&1 &
map_pid=$!
xchg='HKCU\Software\Dravenkol\Halverdine\data_xchg'
wine reg add "$xchg" /v MapDir /d "$(winepath -w "$demo/maps")" /f >/dev/null 2>&1
wine reg add "$xchg" /v MapBaseUrl /d "http://127.0.0.1:$map_port" /f >/dev/null 2>&1
wine reg add "$xchg" /v MapApiKey /d demo /f >/dev/null 2>&1
python3 "$top/tools/gps/nmea_port.py" --link "$WINEPREFIX/dosdevices/com7" \
        --replay "$top/tools/gps/demo-track.nmea" >"$logs/demo-gps.log" 2>&1 &
gps_pid=$!
echo "Map images from 127.0.0.1:$map_port; a GPS receiver on COM7 (choose it in Nastavení -> Mapa)."

echo "Palvor: log in as Admin (password admin), Novák (novak) or Dvořák (dvorak)."
if [ -z "$headless" ]; then
  wine "$build/program/Palvor.exe" "$config" || true
  # A full initialisation restarts the program by itself: the server stays until it has ended too.
  wineserver -w 2>/dev/null || true
  exit 0
fi

shot="$build/palvor-screenshot.png"
rm -f "$shot"
wine "$build/program/Palvor.exe" "$config" &
palvor=$!
if [ -n "${PALVOR_RUN_TOUR:-}" ]; then
  # The scripted use drives the program until it quits (the tests').
  status=0
  PALVOR_TOUR_DEMO="$demo" PALVOR_TOUR_SERVER_LOG="$logs/demo-server.log" wine "$PALVOR_RUN_TOUR" || status=$?
  if [ "$status" -ne 0 ]; then kill "$palvor" 2>/dev/null || true; fi
  wait "$palvor" || true
  # Nothing of the run may outlive the program: the touch keyboard, a restarted program.
  if ! timeout 10 wineserver -w; then
    echo "Programs of the run's Wine environment still ran 10 s after Palvor ended." >&2
    [ "$status" -ne 0 ] || status=1
  fi
  exit "$status"
fi
if wine "$build/tools/screenshot/palvor_screenshot.exe" "$(winepath -w "$shot")" --close; then
  echo "No display: Palvor ran on a virtual one. Its main window: $shot"
else
  echo "No display: Palvor's main window did not appear; no picture was saved." >&2
fi
wait "$palvor" || true
