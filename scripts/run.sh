#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it on a local database, the way
# the business system starts it:
#
#   bash scripts/run.sh [switches]     e.g. bash scripts/run.sh /silent /bMNB
#
# The demo lives in ${TMPDIR:-/tmp}/zorvant-demo-<uid>/ (0700): the project's Firebird
# server on loopback (state in firebird/, left running for the program), and the database
# 2026/zorvant.fdb with the business tables and a few currencies. vrel<year>.ini is
# written beside the program with credentials enciphered under the program's key.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZV_BUILD_DIR:-$ROOT/build}"
DEMO="${TMPDIR:-/tmp}/zorvant-demo-$(id -u)"

say() { echo "run: $*" >&2; }

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh" --target zorvant zorvant-demo-setup

# The demo folder is ours alone: no symbolic link, owned by us, closed to others.
if [[ -L "$DEMO" ]]; then say "$DEMO is a symbolic link; refusing to use it"; exit 1; fi
(umask 077 && mkdir -p "$DEMO")
if [[ "$(stat -c %u "$DEMO")" != "$(id -u)" ]]; then say "$DEMO belongs to another user"; exit 1; fi
chmod 0700 "$DEMO"

export ZV_FB_STATE_DIR="$DEMO/firebird"
bash "$ROOT/scripts/firebird-test-server.sh" start
DATABASE="$DEMO/2026/zorvant.fdb"
# The server's administrator password reaches the set-up tool only, never the program.
(
  # shellcheck disable=SC1090
  source "$(bash "$ROOT/scripts/firebird-test-server.sh" env-file)"
  exec "$BUILD/zorvant-demo-setup" "$BUILD" "$DATABASE"
)
unset ZV_FB_STATE_DIR
# The commands the script prints work from any folder.
STOP_SERVER="ZV_FB_STATE_DIR=$(printf %q "$DEMO/firebird") bash $(printf %q "$ROOT/scripts/firebird-test-server.sh") stop"

silent=0
for arg in "$@"; do
  if [[ "${arg,,}" == "/silent" ]]; then silent=1; fi
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && $silent -eq 0 ]]; then
  say "there is no display. To see the wizard window, run it under a virtual display:"
  say "    apt-get install -y xvfb xauth && xvfb-run -a bash $(printf %q "$ROOT/scripts/run.sh")"
  say "or run it silently (no window; exit code 0 finished, 1 error page or failed step, 2 could not start):"
  say "    bash $(printf %q "$ROOT/scripts/run.sh") /silent /bMNB"
  say "the Firebird server keeps running; stop it with:"
  say "    $STOP_SERVER"
  exit 2
fi

say "starting $BUILD/zorvant /d$DATABASE $*"
rc=0
"$BUILD/zorvant" "/d$DATABASE" "$@" || rc=$?
say "zorvant ended with exit code $rc"
say "the Firebird server keeps running; stop it with:"
say "    $STOP_SERVER"
exit "$rc"
