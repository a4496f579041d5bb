#!/usr/bin/env bash
# Builds the release a Linux clinic installs: build/package/quelvara_<version>_<arch>.deb, made
# by CPack from the install rules (the program, quelvara-admin, the layers, the desktop entry and
# the icon, with its package dependencies). Install it with: sudo apt install ./quelvara_….deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" quelvara quelvara-admin
cd "$build"
cpack -G DEB --config "$build/CPackConfig.cmake"
ls -1 "$build"/package/*.deb
