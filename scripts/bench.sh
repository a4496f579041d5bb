#!/usr/bin/env bash
# The benchmark command: installs, builds, starts a private MariaDB on a free loopback port,
# creates one clinic database per size and fills it with a generated clinic (size 1: about 50,000
# patients, 1,000,000 agenda rows, 1,000,000 cash-book entries, 3,000,000 audit lines; size 2
# twice that), runs quelvara-bench on them side by side (also the time from "Acessar" to a usable
# main window, logged in as the databases' admin) and writes the table into BENCHMARKS.md
# (between its bench markers) and build/bench.csv. Usage: scripts/bench.sh [SIZE...] (default: 1 2)
# With QUELVARA_BENCH_DATADIR=DIR the server's data folder is kept in DIR: a later run starts it
# again and measures the clinics already filled there without seeding them anew.
# QUELVARA_BENCH_ONLY=REGEX measures only the operations whose names it matches (--only).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 2)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

keep=${QUELVARA_BENCH_DATADIR:-}
if [ -n "$keep" ]; then
  mkdir -p "$keep" && keep=$(cd "$keep" && pwd)
  work=$(mktemp -d "${TMPDIR:-/tmp}/quelvara.XXXXXX")
  admin="$build/bin/quelvara-admin"
  export QUELVARA_CONFIG="$keep/quelvara.conf"
  trap '"$admin" server stop --datadir "$keep/server" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT INT TERM
  port=$(cat "$keep/server/port" 2>/dev/null ||
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$admin" server start --datadir "$keep/server" --port "$port"
  password="$keep/admin.pass"
else
  source "$root/scripts/private-server.sh"
  password="$work/admin.pass"
fi
umask 077
[ -s "$password" ] || head -c 24 /dev/urandom | base64 > "$password"
clinics=()
for size in "${sizes[@]}"; do
  database="quelvarix_bench_${size//./_}"
  "$admin" --host 127.0.0.1 --database "$database" db create --admin-password-file "$password" | tail -n 1
  if [ -z "$keep" ] || [ ! -e "$keep/seeded-$database" ]; then
    "$admin" --host 127.0.0.1 --database "$database" seed --size "$size" --seed 1 --users-password-file "$password" | tail -n 2
    [ -z "$keep" ] || touch "$keep/seeded-$database"
  fi
  clinics+=(--clinic "$database=N=$size")
done
"$build/bin/quelvara-bench" --host 127.0.0.1 --database "quelvarix_bench_${sizes[0]//./_}" "${clinics[@]}" \
  --login admin --login-password-file "$password" --only "${QUELVARA_BENCH_ONLY:-.}" --csv "$build/bench.csv" --markdown "$work/table.md"

# Replace the measured section of BENCHMARKS.md, keeping the text around it.
/usr/bin/python3 - "$root/BENCHMARKS.md" "$work/table.md" <<'PY'
import sys, pathlib
doc, table = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).read_text()
begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
text = doc.read_text() if doc.exists() else f"# Benchmarks\n\n{begin}\n{end}\n"
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
doc.write_text(f"{head}{begin}\n{table}{end}{tail}")
PY
echo "BENCHMARKS.md updated (N=${sizes[*]})"
