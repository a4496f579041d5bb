#!/usr/bin/env bash
# Installs every Debian 12 package Quelvara needs to build, run and test.
# Idempotent: packages already present are left alone, and nothing is
# downloaded when all of them are installed.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # Qt 6: widgets, SQL with the MySQL/MariaDB driver, printing, charts, camera, network
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql qt6-charts-dev qt6-multimedia-dev
  # the camera of the webcam photo: capture, preview and the AVI recording through GStreamer
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # Qt's own dialogs, buttons and context menus in Brazilian Portuguese (qtbase_pt_BR.qm)
  qt6-translations-l10n
  libqt6opengl6-dev libgl-dev libvulkan-dev libxkbcommon-dev
  # mail, barcodes, hashes and secrets
  libcurl4-openssl-dev libzint-dev libsodium-dev
  # the MariaDB client library itself (the benchmark runs the bare SQL through it)
  libmariadb-dev
  # report fonts (without them PDFs lose their text)
  fonts-dejavu-core
  # the database server binaries (run privately, never as a system service) and the client/dump tool
  mariadb-server-core mariadb-client
  # test peers and checks
  python3 python3-aiosmtpd poppler-utils xvfb xauth zbar-tools enscript
  # peak memory figures of the benchmark (GNU time -v)
  time
  # the Debian package of a release (dpkg-shlibdeps finds what it links); systemd-analyze checks
  # the units of its nightly backup
  dpkg-dev file systemd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
