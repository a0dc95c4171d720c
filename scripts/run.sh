#!/usr/bin/env bash
# Installs what is missing, builds the client and the demo school server, starts the demo
# server on 127.0.0.1:8765 and then the client; the demo server stops when the client exits.
# Sign in with the school code DEMO, user admin, password admin.
#   scripts/run.sh [client arguments]
#   scripts/run.sh --check    CI's check of the same (scripts/test.sh): builds and starts both,
#                             the demo server on a free port of its own (so that it passes beside
#                             a demo school already running on 8765) and the client on a virtual
#                             display of its own; connects by typing the demo school's web
#                             address, as a user may instead of a code, signs in as admin and
#                             waits for the dashboard's requests; fails when any of it does not
#                             happen within a minute.
# The client and the demo server are those of the build that CI builds and tests (build/, the
# shared step zorvane_build in scripts/env.sh), so CI builds exactly what this command runs.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
  scripts/install-deps.sh --test
else
  scripts/install-deps.sh
fi
source scripts/env.sh

zorvane_build zorvane app zorvane-demo-server

demo_log=build/demo-server.log
port=$ZORVANE_DEMO_PORT
if ((check)); then
  # A port of its own, which the server chooses and prints, and a log of its own: the run
  # command may be open on the same machine, its demo school on the usual port.
  demo_log=build/run-check-server.log
  port=0
fi
started=()
stop_started() {  # a negative number is a process group
  local pid
  for pid in "${started[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "${pid#-}" 2>/dev/null || true; done
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

build/bin/zorvane-demo-server --port "$port" >"$demo_log" 2>&1 &
started+=($!)
# It prints its address once it listens.
for _ in $(seq 100); do
  grep -q '^Demo school server on' "$demo_log" && break
  kill -0 "${started[0]}" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^Demo school server on' "$demo_log"; then
  head -n 1 "$demo_log"
  echo "Its requests are logged in $demo_log"
elif ((check)); then
  echo "FAIL: the demo school server did not start:" >&2
  cat "$demo_log" >&2
  exit 1
else
  echo "The demo school server did not start; the client starts without it:" >&2
  cat "$demo_log" >&2
fi

if ((!check)); then
  launch=(build/bin/zorvane "$@")
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # With no desktop there is no keyring either: one of its own, unlocked, for this session
    # (otherwise D-Bus would start a keyring that asks for a new password on a display that
    # nobody sees, and the client would wait on it).
    echo "No display found: starting the client on a virtual display (Xvfb), with a keyring of its own." >&2
    launch=(xvfb-run -a scripts/with-keyring.sh "${launch[@]}")
  fi
  status=0
  "${launch[@]}" || status=$?
  exit "$status"
fi

# The check: the client on a display of its own, typed into as a user would (xdotool), with a
# session bus, keyring and home of its own (scripts/with-keyring.sh), so that it finds no saved
# session or school and asks nothing of the machine's own keyring. It runs in a process group of
# its own, which is stopped as a whole.
# The display server chooses a free display and says which once it takes connections
# (-displayfd), which on a busy machine took more than ten seconds; another display server
# starting at the same time cannot take the same one.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 600); do
  [[ -s $display_file ]] && break
  kill -0 "${started[-1]}" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n 1 "$display_file")
rm -f "$display_file"
if [[ ! $display =~ ^[0-9]+$ ]]; then
  echo "FAIL: the virtual display (Xvfb) did not start within a minute" >&2
  exit 1
fi
export DISPLAY=:$display
client_log=build/run-check-client.log
setsid scripts/with-keyring.sh build/bin/zorvane >"$client_log" 2>&1 &
client=$!
started=(-"$client" "${started[@]}")

fail() {
  echo "FAIL: $1 (the client's output: $client_log; the demo server's requests: $demo_log)" >&2
  tail -20 "$client_log" >&2
  tail -20 "$demo_log" >&2
  exit 1
}
# Waits up to a minute for a line matching $1 in the demo server's log, doing $2 at once and
# every $3 s meanwhile (typing again what the screen may not have had the focus for).
await_request() {
  local pattern=$1 action=$2 every=$3 i
  for i in $(seq 0 599); do
    grep -qE "$pattern" "$demo_log" && return 0
    kill -0 "$client" 2>/dev/null || fail "the client exited"
    ((i % (every * 10) == 0)) && eval "$action"
    sleep 0.1
  done
  return 1
}
window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '.' 2>/dev/null | head -1 || true)
  [[ -n $window ]] && break
  kill -0 "$client" 2>/dev/null || fail "the client exited before its window showed"
  sleep 0.1
done
[[ -n $window ]] || fail "the client's window did not show within a minute"
# The demo school's address as it printed it ("Demo school server on http://127.0.0.1:PORT ...").
address=$(sed -n '1s/^Demo school server on \([^ ]*\).*/\1/p' "$demo_log")
[[ -n $address ]] || fail "the demo school server did not say its address"
echo "The client's window is up: connecting with the school's address $address"
type_into() { xdotool windowfocus "$window" key --clearmodifiers ctrl+a type --delay 20 "$1"; xdotool key Return; }
lines=$(wc -l <"$demo_log")
# Asked by its own address, the school's server answers its school (the code DEMO goes to the
# school directory that the build names, the usual port, which may be another demo school's).
await_request "^GET /api/mobile/tenant-info[^ ]* -> 200" "type_into $address" 3 \
  || fail "the client did not look up the school at $address"
echo "It found the demo school: signing in as admin"
# The sign-in screen shows once the school's answer is applied (typing is tried again every 15 s
# until it signs in); the user name has the focus, and Return moves on to the password.
sleep 2
await_request "^POST /api/admin/login -> 200" "type_into admin; sleep 0.5; type_into admin" 15 \
  || fail "the client did not sign in as admin"
await_request "^GET /api/admin/me -> 200" true 60 || fail "the client did not go on after signing in"
echo "run: the client connected to the demo school at $address and signed in as admin" \
  "($(( $(wc -l <"$demo_log") - lines )) requests)"
