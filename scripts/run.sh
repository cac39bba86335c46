#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it on a local database.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZV_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"

if [[ ! -x "$BUILD/zorvant" ]]; then
  echo "The wizard is not built yet: there is no program to run."
  echo "Running the tests of what exists instead (with the private Firebird test server)."
  exec bash "$ROOT/scripts/test.sh"
fi
exec "$BUILD/zorvant" "$@"
