#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a private MariaDB on a free
# loopback port with its own data folder, runs every test through CTest against it, and stops
# and removes the server afterwards, also when tests fail. Extra arguments go to ctest
# (e.g. -R tst_schema).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

source "$root/scripts/private-server.sh"

cd "$build"
ctest --output-on-failure --parallel "${QUELVARA_JOBS:-$(nproc)}" "$@"
