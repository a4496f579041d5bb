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

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvara-test.XXXXXX")
admin="$build/bin/quelvara-admin"
export QUELVARA_CONFIG="$work/quelvara.conf"
cleanup() {
  "$admin" server stop --datadir "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$admin" server start --datadir "$work/server" --port "$port"

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
