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
  cd "$FUZZ_BUILD"
  ctest --output-on-failure -j "$(nproc)"
fi
