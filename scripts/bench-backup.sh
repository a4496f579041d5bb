#!/usr/bin/env bash
# Benchmark of the backup and the restore on a generated clinic of size N (default 1), next to
# the database's own tools: mariadb-dump with the same options, and the mariadb client loading
# the same file into emptied tables (what a plain restore does, without checks or safety copy).
# Writes the table into BENCHMARKS.md between its backup markers. Usage: scripts/bench-backup.sh [N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELVARA_BUILD_DIR:-$root/build}
size=${1:-1}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" quelvara-admin

source "$root/scripts/private-server.sh"
umask 077
db=quelvarix_bench
head -c 24 /dev/urandom | base64 > "$work/admin.pass"
"$admin" --host 127.0.0.1 --database $db db create --admin-password-file "$work/admin.pass" | tail -n 1
"$admin" --host 127.0.0.1 --database $db seed --size "$size" --seed 1 --users-password-file "$work/admin.pass" | tail -n 1
python3 - "$QUELVARA_CONFIG" "$work/client.cnf" <<'PY'
import configparser, sys
c = configparser.ConfigParser(interpolation=None); c.read(sys.argv[1]); d = c["database"]
open(sys.argv[2], "w").write('[client]\nuser="%s"\npassword="%s"\nhost=127.0.0.1\nport=%s\nprotocol=tcp\n' % (d.get("user", "root"), d.get("password", ""), d.get("port")))
PY
mysql() { mariadb --defaults-extra-file="$work/client.cnf" "$@"; }
sed -i "s|^folder=.*|folder=$work/inst|" "$QUELVARA_CONFIG"; grep -q '^folder=' "$QUELVARA_CONFIG" || printf '[installation]\nfolder=%s\n' "$work/inst" >> "$QUELVARA_CONFIG"
mkdir -p "$work/inst"

# seconds and peak memory (MB) of a command
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  read -r seconds kb < "$work/time"
  echo "$seconds $((kb / 1024))"
}
checksums() {
  mysql -N -e "SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM information_schema.tables WHERE table_schema='$db' AND table_name <> 'versao_esquema'" |
    tr ',' '\n' | while read -r t; do mysql -N -e "CHECKSUM TABLE \`$db\`.\`$t\`"; done | md5sum | cut -c1-12
}
truncate_all() {
  mysql -N -e "SELECT CONCAT('TRUNCATE TABLE \`', table_name, '\`;') FROM information_schema.tables WHERE table_schema='$db' AND table_name <> 'versao_esquema'" |
    mysql "$db"
}

rows=$(mysql -N -e "SELECT SUM(table_rows) FROM information_schema.tables WHERE table_schema='$db'")
before=$(checksums)
# The three backups in turn, three times; the median of each.
median() { sort -n | sed -n 2p; }
: > "$work/dumps"
for _ in 1 2 3; do
  echo "plain $(measure sh -c "mariadb-dump --defaults-extra-file='$work/client.cnf' -c -t -e --databases $db > '$work/plain.sql'")" >> "$work/dumps"
  echo "sync $(measure sh -c "mariadb-dump --defaults-extra-file='$work/client.cnf' -c -t -e --databases $db > '$work/plain2.sql' && sync '$work/plain2.sql'")" >> "$work/dumps"
  rm -f "$work/plain2.sql"
  echo "program $(measure "$admin" --host 127.0.0.1 --database $db backup "$work/backup.sql")" >> "$work/dumps"
done
plain_dump=$(awk '$1 == "plain" {print $2}' "$work/dumps" | median)
plain_sync=$(awk '$1 == "sync" {print $2}' "$work/dumps" | median)
prog_dump=$(awk '$1 == "program" {print $2}' "$work/dumps" | median)
prog_dump_mb=$(awk '$1 == "program" {print $3}' "$work/dumps" | sort -n | tail -n 1)
size_mb=$(( $(stat -c %s "$work/backup.sql") / 1048576 ))
read -r plain_load plain_load_mb < <(measure sh -c "$(declare -f truncate_all mysql); work='$work' db='$db'; truncate_all; mariadb --defaults-extra-file='$work/client.cnf' < '$work/plain.sql'")
after_plain=$(checksums)
mysql $db -e "DELETE FROM pacientes WHERE Codigo % 2 = 0"
read -r prog_load prog_load_mb < <(measure "$admin" --host 127.0.0.1 --database $db restore "$work/backup.sql")
after_prog=$(checksums)
[ "$before" = "$after_plain" ] && [ "$before" = "$after_prog" ] || { echo "checksums differ: $before $after_plain $after_prog" >&2; exit 1; }
safety_mb=$(( $(stat -c %s "$work"/inst/backup/*.sql | head -n 1) / 1048576 ))

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
cat > "$work/table.md" <<MD
Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) logical cores, $(free -g | awk '/Mem:/ {print $2}') GB RAM; $(mariadb --version | sed 's/,.*//')  
Date: $(date '+%d/%m/%Y %H:%M'); backups: medians of three runs, restores: one run; clinic N=$size: about $rows rows, dump of ${size_mb} MB; every table's checksum equal before and after each restore.

| operation | program (s) | database's own tool (s) | ratio | program's peak memory (MB) |
|---|---:|---:|---:|---:|
| backup (\`quelvara-admin backup\` / \`mariadb-dump -c -t -e\`) | $prog_dump | $plain_dump | $(ratio "$prog_dump" "$plain_dump") | $prog_dump_mb |
| backup, the dump's file flushed to disk as the program does (\`… && sync FILE\`) | $prog_dump | $plain_sync | $(ratio "$prog_dump" "$plain_sync") | $prog_dump_mb |
| restore (\`quelvara-admin restore\` / TRUNCATE + \`mariadb < file\`) | $prog_load | $plain_load | $(ratio "$prog_load" "$plain_load") | $prog_load_mb |

The restore's figure includes its safety copy of the data as it was (${safety_mb} MB, written first).
MD
cat "$work/table.md"
python3 - "$root/BENCHMARKS.md" "$work/table.md" <<'PY'
import sys, pathlib
doc, table = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).read_text()
begin, end = "<!-- backup:begin -->", "<!-- backup:end -->"
text = doc.read_text()
if begin not in text:
    text += f"\n## Backup and restore\n\n{begin}\n{end}\n"
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
doc.write_text(f"{head}{begin}\n{table}{end}{tail}")
PY
echo "BENCHMARKS.md updated (backup and restore, N=$size)"
