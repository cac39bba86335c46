#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZV_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"

# The fuzz targets (tests/fuzz): each seed corpus replayed under the address and
# undefined-behaviour sanitizers, in a second build folder made with clang++.
set +e
FUZZ_BUILD="$(bash "$ROOT/scripts/fuzz-build.sh")"
rc=$?
set -e
if ((rc == 3)); then
  echo "test: fuzz corpora not replayed: clang++ is missing" >&2
elif ((rc != 0)); then
  exit "$rc"
else
  (cd "$FUZZ_BUILD" && ctest --output-on-failure -j "$(nproc)")
fi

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

# The program's own tests last, so their summary closes the output.
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
