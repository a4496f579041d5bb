#!/usr/bin/env bash
# Configures (once) and builds everything into build/: programs in build/bin, tests in build/tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"
