#!/usr/bin/env bash
# Takes the pictures of docs/screenshots: builds, starts a private MariaDB, fills a database
# with the demonstration clinic and runs build/tests/screenshots on a 1366×768 Xvfb screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" quelvara-admin screenshots

source "$root/scripts/private-server.sh"

database=quelvara_screenshots
printf 'senha-das-fotos\n' >"$work/admin-password"
"$admin" db create --database "$database" --admin-password-file "$work/admin-password"
"$admin" seed --demo --database "$database" --users-password-file "$work/admin-password" >/dev/null
xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb \
  "$build/tests/screenshots" "$database" "${1:-$root/docs/screenshots}"
