#!/usr/bin/env bash
# A private Firebird 3 server for the tests, on loopback only.
#
#   firebird-test-server.sh start     installs the server when missing, starts it, waits until it answers
#   firebird-test-server.sh stop      stops the server that `start` started, nothing else, and removes
#                                     what `start` wrote (the state folder too when nothing else is in it)
#   firebird-test-server.sh env-file  prints the path of a shell file exporting ZV_FB_HOST, ZV_FB_PORT,
#                                     ZV_FB_USER and ZV_FB_PASSWORD for the tests
#
# Debian's server binaries run with a configuration, security database, lock folder and port of their
# own (under $ZV_FB_STATE_DIR, default ${TMPDIR:-/tmp}/zorvant-fbtest-<uid>), so a system Firebird
# service, when there is one, is neither used nor touched. The port is $ZV_FB_PORT, or else the first
# free one from 3057, chosen and taken under a lock so that servers started at the same time never
# pick the same port. The server runs under fbguard
# (`fbguard -daemon -forever`) as the calling user, so it can create databases in the tests' private
# work folders. SYSDBA gets a random password for the run; it is written only to the env file (0600)
# and never printed.
set -euo pipefail

# The server and its tools convert file names (databases, the security database in the state
# folder) to their own character type: under the C locale (no LANG, as in cron or a container)
# a name with accented letters is refused. C.UTF-8 is always there on Debian 12.
export LC_ALL=C.UTF-8

FB_ROOT_DIST=/usr/lib/x86_64-linux-gnu/firebird/3.0
FBGUARD=/usr/sbin/fbguard
ISQL=/usr/bin/isql-fb

STATE="${ZV_FB_STATE_DIR:-${TMPDIR:-/tmp}/zorvant-fbtest-$(id -u)}"
ENV_FILE="$STATE/env.sh"
GUARD_PID="$STATE/fbguard.pid"
SERVER_PID="$STATE/firebird.pid"

say() { echo "firebird-test-server: $*" >&2; }
die() { say "$*"; exit 1; }

# The state folder is ours alone: no symbolic link, owned by us, closed to others.
prepare_state() {
  if [[ -L "$STATE" ]]; then die "$STATE is a symbolic link; refusing to use it"; fi
  if [[ ! -d "$STATE" ]]; then (umask 077 && mkdir -p "$STATE"); fi
  if [[ "$(stat -c %u "$STATE")" != "$(id -u)" ]]; then die "$STATE belongs to another user"; fi
  chmod 0700 "$STATE"
}

install_when_missing() {
  if [[ -x "$FBGUARD" && -x "$ISQL" && -f "$FB_ROOT_DIST/intl/libfbintl.so" ]]; then return; fi
  local sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  say "installing firebird3.0-server and firebird3.0-utils"
  # The package must not start Debian's own service: this script runs its own instance.
  local policy=/usr/sbin/policy-rc.d added_policy=0
  if [[ ! -e "$policy" ]]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 0755 "$policy"
    added_policy=1
  fi
  export DEBIAN_FRONTEND=noninteractive
  local rc=0
  { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends \
      firebird3.0-server firebird3.0-utils >/dev/null; } || rc=$?
  if ((added_policy)); then $sudo rm -f "$policy"; fi
  ((rc == 0)) || die "installing the Firebird server failed"
}

pid_alive() { [[ -n "${1:-}" ]] && kill -0 "$1" 2>/dev/null; }

# The pid of a process we recorded, only when it still runs the named program.
recorded_pid() {
  local file="$1" name="$2" pid
  [[ -f "$file" ]] || return 1
  pid="$(tr -dc 0-9 <"$file")"
  pid_alive "$pid" || return 1
  [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == "$name" ]] || return 1
  echo "$pid"
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Holds the port lock on descriptor 9 until release_port_lock (or the end of this script). The lock
# is taken on the server program file, which every user can read, so it leaves no file behind and
# holds across users. The server is started with descriptor 9 closed, so it never keeps the lock.
take_port_lock() {
  exec 9<"$FBGUARD"
  flock -w 120 9 || die "waited too long for the port lock on $FBGUARD"
}
release_port_lock() { exec 9<&-; }

free_port() {
  local p
  for ((p = ${ZV_FB_PORT_FIRST:-3057}; p < ${ZV_FB_PORT_FIRST:-3057} + 200; p++)); do
    if ! port_open "$p"; then echo "$p"; return; fi
  done
  die "no free port found for the test server"
}

# Runs isql-fb against the private server; credentials travel in the environment, not the command line.
server_answers() {
  local port="$1" password="$2"
  echo "SELECT 1 FROM RDB\$DATABASE;" | ISC_USER=SYSDBA ISC_PASSWORD="$password" \
    timeout 10 "$ISQL" -q "127.0.0.1/$port:$STATE/security3.fdb" >/dev/null 2>&1
}

env_value() { sed -n "s/^export $1='\\(.*\\)'\$/\\1/p" "$ENV_FILE" 2>/dev/null; }

cmd_start() {
  prepare_state
  if recorded_pid "$GUARD_PID" fbguard >/dev/null && [[ -f "$ENV_FILE" ]]; then
    if server_answers "$(env_value ZV_FB_PORT)" "$(env_value ZV_FB_PASSWORD)"; then
      say "already running on 127.0.0.1:$(env_value ZV_FB_PORT)"
      return 0
    fi
    say "the recorded server does not answer; restarting it"
    cmd_stop
  fi
  install_when_missing

  local root="$STATE/root" port password
  rm -rf "$root" "$STATE/lock" "$STATE/tmp" "$ENV_FILE"
  mkdir -p "$root" "$STATE/lock" "$STATE/tmp"
  local item
  for item in UDF lib plugins firebird.msg plugins.conf databases.conf fbtrace.conf; do
    ln -s "$FB_ROOT_DIST/$item" "$root/$item"
  done
  # The character-set module is not found through a linked folder: it gets real copies.
  mkdir -p "$root/intl"
  cp "$FB_ROOT_DIST/intl/libfbintl.so" "$FB_ROOT_DIST/intl/fbintl.conf" "$root/intl/"
  # From choosing a port until the server listens on it, no other start of ours chooses one.
  take_port_lock
  port="${ZV_FB_PORT:-$(free_port)}"
  if port_open "$port"; then die "port $port is taken"; fi
  cat >"$root/firebird.conf" <<EOF
# Test server of Zorvant: loopback only, own security database and port.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $STATE/security3.fdb
AuthServer = Srp256, Srp
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
ExternalFileAccess = None
EOF
  rm -f "$STATE/security3.fdb"

  export FIREBIRD="$root" FIREBIRD_LOCK="$STATE/lock" FIREBIRD_TMP="$STATE/tmp"
  password="$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
  # A fresh, empty security database of our own (the Srp plugin adds its table on
  # first use); embedded access to it sets the run's SYSDBA password.
  echo "CREATE DATABASE '$STATE/security3.fdb' USER 'SYSDBA';" |
    timeout 30 "$ISQL" -q >/dev/null 2>"$STATE/isql.err" ||
    { cat "$STATE/isql.err" >&2; die "creating the security database failed"; }
  chmod 0600 "$STATE/security3.fdb"
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$password" |
    ISC_USER=SYSDBA timeout 30 "$ISQL" -q "$STATE/security3.fdb" >/dev/null 2>"$STATE/isql.err" ||
    { cat "$STATE/isql.err" >&2; die "setting the SYSDBA password failed"; }

  rm -f "$SERVER_PID" "$GUARD_PID"
  "$FBGUARD" -daemon -forever -pidfile "$SERVER_PID" 9<&-
  unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP
  # Debian's server writes its log to the system log file; keep that file usable by
  # the system service when this script created it as root.
  local log=/var/log/firebird/firebird3.0.log
  if [[ $(id -u) -eq 0 && -f "$log" ]] && id firebird >/dev/null 2>&1; then
    chown firebird:firebird "$log" 2>/dev/null || true
  fi

  local i server_pid="" guard_pid=""
  for ((i = 0; i < 300; i++)); do
    server_pid="$(recorded_pid "$SERVER_PID" firebird || true)"
    if [[ -n "$server_pid" ]]; then
      guard_pid="$(ps -o ppid= -p "$server_pid" | tr -dc 0-9)"
      [[ -n "$guard_pid" ]] && echo "$guard_pid" >"$GUARD_PID"
      if port_open "$port" && server_answers "$port" "$password"; then break; fi
    fi
    sleep 0.1
  done
  if ! server_answers "$port" "$password"; then
    cmd_stop || true
    die "the server did not answer on 127.0.0.1:$port"
  fi
  release_port_lock

  (
    umask 077
    cat >"$ENV_FILE" <<EOF
# Test Firebird server of this run (written by firebird-test-server.sh).
export ZV_FB_HOST='127.0.0.1'
export ZV_FB_PORT='$port'
export ZV_FB_USER='SYSDBA'
export ZV_FB_PASSWORD='$password'
EOF
  )
  chmod 0600 "$ENV_FILE"
  say "running on 127.0.0.1:$port (fbguard pid $guard_pid)"
}

cmd_stop() {
  local guard server i
  guard="$(recorded_pid "$GUARD_PID" fbguard || true)"
  server="$(recorded_pid "$SERVER_PID" firebird || true)"
  if [[ -z "$guard" && -z "$server" ]]; then
    remove_state
    say "no server of ours is running"
    return 0
  fi
  # fbguard stops its server when it is told to stop.
  if [[ -n "$guard" ]]; then kill -TERM "$guard" 2>/dev/null || true; fi
  for ((i = 0; i < 100; i++)); do
    pid_alive "$server" || break
    sleep 0.1
  done
  if pid_alive "$server" && [[ "$(cat "/proc/$server/comm" 2>/dev/null)" == firebird ]]; then
    kill -TERM "$server" 2>/dev/null || true
    sleep 1
    pid_alive "$server" && kill -KILL "$server" 2>/dev/null || true
  fi
  remove_state
  say "stopped"
}

# Removes what `start` wrote, then the state folder itself when nothing else is left in it.
remove_state() {
  [[ -d "$STATE" && ! -L "$STATE" ]] || return 0
  rm -rf "$STATE/root" "$STATE/lock" "$STATE/tmp"
  rm -f "$GUARD_PID" "$SERVER_PID" "$ENV_FILE" "$STATE/security3.fdb" "$STATE/isql.err"
  rmdir "$STATE" 2>/dev/null || true
}

cmd_env_file() {
  [[ -f "$ENV_FILE" ]] || die "no test server is running (run: $0 start)"
  echo "$ENV_FILE"
}

case "${1:-}" in
  start) cmd_start ;;
  stop) cmd_stop ;;
  env-file) cmd_env_file ;;
  *) echo "usage: $0 start|stop|env-file" >&2; exit 2 ;;
esac
