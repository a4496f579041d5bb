#!/usr/bin/env bash
# Configures (once) and builds into build/: programs in build/bin, tests in build/tests.
# With target names (e.g. quelvara quelvara-admin) builds only those and what they need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${QUELVARA_JOBS:-$(nproc)}" "${targets[@]}"
