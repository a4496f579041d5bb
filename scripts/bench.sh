#!/usr/bin/env bash
# The benchmark command: installs, builds, starts a private MariaDB on a free loopback port,
# creates one clinic database per size and fills it with a generated clinic (size 1: about 50,000
# patients, 1,000,000 agenda rows, 1,000,000 cash-book entries, 3,000,000 audit lines; size 2
# twice that), runs quelvara-bench on them side by side (also the time from "Acessar" to a usable
# main window, logged in as the databases' admin) and writes the table into BENCHMARKS.md
# (between its bench markers) and build/bench.csv. Usage: scripts/bench.sh [SIZE...] (default: 1 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 2)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

source "$root/scripts/private-server.sh"
umask 077
head -c 24 /dev/urandom | base64 > "$work/admin.pass"
clinics=()
for size in "${sizes[@]}"; do
  database="quelvarix_bench_${size//./_}"
  "$admin" --host 127.0.0.1 --database "$database" db create --admin-password-file "$work/admin.pass" | tail -n 1
  "$admin" --host 127.0.0.1 --database "$database" seed --size "$size" --seed 1 --users-password-file "$work/admin.pass" | tail -n 2
  clinics+=(--clinic "$database=N=$size")
done
"$build/bin/quelvara-bench" --host 127.0.0.1 --database "quelvarix_bench_${sizes[0]//./_}" "${clinics[@]}" \
  --login admin --login-password-file "$work/admin.pass" --csv "$build/bench.csv" --markdown "$work/table.md"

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
