#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZV_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"

# Tests that need Firebird use the server this script starts on loopback.
if [[ -x "$ROOT/scripts/firebird-test-server.sh" ]]; then
  "$ROOT/scripts/firebird-test-server.sh" start
  trap '"$ROOT/scripts/firebird-test-server.sh" stop' EXIT
  # shellcheck disable=SC1090
  source "$("$ROOT/scripts/firebird-test-server.sh" env-file)"
fi

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
