#!/usr/bin/env bash
# The run command: installs what is missing, builds, makes sure the clinic database answers
# (starting this machine's private MariaDB when Server.dat names this machine and nothing
# answers; creating Server.dat and the database on first use) and opens the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" quelvara quelvara-admin
"$build/bin/quelvara-admin" setup
exec "$build/bin/quelvara" "$@"
