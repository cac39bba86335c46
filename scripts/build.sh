#!/usr/bin/env bash
# Configures (once) and builds everything into build/ (or $ZV_BUILD_DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZV_BUILD_DIR:-$ROOT/build}"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${ZV_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$BUILD" "$@"
