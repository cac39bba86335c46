#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZV_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"

# Tests that need Firebird use a server of this run alone: its own state folder (unless
# ZV_FB_STATE_DIR names one) and port, stopped and removed at the end, so runs started at
# the same time never touch each other's server.
if [[ -x "$ROOT/scripts/firebird-test-server.sh" ]]; then
  if [[ -z "${ZV_FB_STATE_DIR:-}" ]]; then
    ZV_FB_STATE_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zorvant-fbtest-run-XXXXXX")"
    export ZV_FB_STATE_DIR
  fi
  trap '"$ROOT/scripts/firebird-test-server.sh" stop' EXIT
  trap 'exit 130' INT TERM HUP
  "$ROOT/scripts/firebird-test-server.sh" start
  # shellcheck disable=SC1090
  source "$("$ROOT/scripts/firebird-test-server.sh" env-file)"
fi

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
