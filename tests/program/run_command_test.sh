#!/bin/bash
# The run command as a new user meets it: tools/run.sh on a virtual display of its own, with a Wine
# prefix, a demo folder and server ports of its own, the built tree taken as it is, and the scripted
# use (program_run_tour) in place of a person for the given minutes. run.sh itself fails when a
# program of its prefix outlives Palvor by 10 s; afterwards nothing it started may be left: no
# process of the run's folder, the central and the map server no longer answer.
#
#   run_command_test.sh <build folder> <tour program> <minutes>
set -uo pipefail
build="$1"
tour="$2"
minutes="$3"
top="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/palvor-run-command.XXXXXX)"
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# Two free loopback ports, so that runs of other trees on the machine never meet this one.
read -r server_port map_port < <(python3 - <<'EOF'
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))
EOF
)
answers() { python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', int(sys.argv[1])), 1)" "$1" 2>/dev/null; }

env -u DISPLAY -u WINEPREFIX -u WINESERVER PALVOR_BUILD="$build" PALVOR_RUN_BUILT=1 \
  PALVOR_RUN_PREFIX="$work/prefix" PALVOR_RUN_DEMO="$work/run/demo" PALVOR_RUN_PORT="$server_port" \
  PALVOR_MAP_PORT="$map_port" PALVOR_RUN_TOUR="$tour" PALVOR_TOUR_MINUTES="$minutes" \
  "$top/tools/run.sh" >"$work/run.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "run.sh ended with $status"
grep -q "Demo server on 127.0.0.1:$server_port" "$work/run.log" || fail "the demo server did not start on its port"

left="$(pgrep -af -- "$work" | grep -v -- "run_command_test.sh" || true)"
if [ -n "$left" ]; then
  fail "still running after the run: $left"
  for pid in $(pgrep -f -- "$work/"); do kill "$pid" 2>/dev/null || true; done
fi
if answers "$server_port"; then fail "the demo server still answers on $server_port"; fi
if answers "$map_port"; then fail "the map server still answers on $map_port"; fi

# What the scripted use printed: its test results and rounds.
grep -aE "^\[ *(OK|FAILED|PASSED) *\]|Failure|rounds:|Expected|Which is|Value of|Actual|^  " "$work/run.log" | head -n 80
if [ "$failed" -ne 0 ]; then
  echo "--- run.sh"
  tail -n 60 "$work/run.log"
  echo "--- demo server"
  tail -n 20 "$work/run/demo-server.log" 2>/dev/null
  # The tour's pictures stay for a person to look at.
  echo "pictures: $(dirname "$tour")/artifacts"
fi
WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
rm -rf "$work"
exit "$failed"
