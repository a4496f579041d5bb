# Sourced by the test and benchmark commands: starts a private MariaDB on a free loopback port
# with a data folder of its own under a new temporary folder ($work), points QUELVARA_CONFIG at
# a settings file there, and stops the server and removes the folder when the script ends
# (also on failure or interruption). Needs $build (the build folder) set.
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvara.XXXXXX")
admin="$build/bin/quelvara-admin"
export QUELVARA_CONFIG="$work/quelvara.conf"
stop_private_server() {
  "$admin" server stop --datadir "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop_private_server EXIT INT TERM
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$admin" server start --datadir "$work/server" --port "$port"
