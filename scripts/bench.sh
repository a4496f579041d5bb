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

# Replace the measured section of BENCHMARKS.md, keeping the text around it. A run limited by
# QUELVARA_BENCH_ONLY replaces only the rows it measured (a new operation goes after the row whose
# name begins its own, or at the end of the first table) and, in a row, only the cells it filled (a
# blank, "?" or zero cell is a figure it did not take); the
# rest of the table stays as it was.
/usr/bin/python3 - "$root/BENCHMARKS.md" "$work/table.md" "${QUELVARA_BENCH_ONLY:-}" <<'PY'
import sys, pathlib
doc, table, only = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).read_text(), sys.argv[3]
begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
text = doc.read_text() if doc.exists() else f"# Benchmarks\n\n{begin}\n{end}\n"
head, rest = text.split(begin, 1)
old, tail = rest.split(end, 1)

def key(line):
    cells = line.split("|")
    return cells[1].strip() if line.startswith("|") and len(cells) > 2 and not set(cells[1].strip()) <= set("-: ") else None

if only and old.strip():
    lines = old.strip("\n").split("\n")
    rows = table.strip("\n").split("\n")
    for n, row in enumerate(rows):
        name = key(row)
        if name is None or (n + 1 < len(rows) and rows[n + 1].startswith("|") and key(rows[n + 1]) is None):
            continue  # a separator, or the header above one
        places = [i for i, line in enumerate(lines) if key(line) == name]
        if places:
            # Cell by cell: what this run measured replaces, what it left blank stays.
            before, now = lines[places[0]].split("|"), row.split("|")
            if len(before) == len(now):
                row = "|".join(b if not n.strip() or set(n.strip()) <= set("?0.() ") else n for b, n in zip(before, now))
            lines[places[0]] = row
            continue
        related = [i for i, line in enumerate(lines) if key(line) and name.startswith(key(line))]
        if related:
            at = related[-1] + 1
        else:
            at = next((i for i, line in enumerate(lines) if i > 0 and not line.strip() and key(lines[i - 1])), len(lines))
        lines.insert(at, row)
    table = "\n".join(lines) + "\n"
doc.write_text(f"{head}{begin}\n{table}{end}{tail}")
PY
echo "BENCHMARKS.md updated (N=${sizes[*]})"
