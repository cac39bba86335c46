#!/usr/bin/env bash
# Configures (once) and builds the fuzz targets of tests/fuzz into build/fuzz (or
# $ZV_FUZZ_BUILD_DIR) with clang++, libFuzzer and the address and undefined-behaviour
# sanitizers. Prints the folder. Exits 3, saying so, when clang++ is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_BUILD="${ZV_FUZZ_BUILD_DIR:-${ZV_BUILD_DIR:-$ROOT/build}/fuzz}"
CXX_FUZZ="${ZV_FUZZ_CXX:-clang++}"
if ! command -v "$CXX_FUZZ" >/dev/null 2>&1; then
  echo "fuzz: $CXX_FUZZ not found (scripts/setup.sh installs clang): fuzz targets not built" >&2
  exit 3
fi
if [[ ! -f "$FUZZ_BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$CXX_FUZZ" -DZV_FUZZ=ON >&2
fi
cmake --build "$FUZZ_BUILD" "$@" >&2
echo "$FUZZ_BUILD"
