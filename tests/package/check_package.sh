#!/usr/bin/env bash
# The Debian package of a release, as a clinic gets it: built by CPack from the build tree,
# holding the program, quelvara-admin, the layers, the desktop entry and the icon, declaring
# its dependencies and the units of the nightly backup (clean for systemd-analyze verify);
# unpacked into an empty root, its quelvara-admin runs and creates a clinic database, and its
# program starts on that database and waits at the login window.
# Usage: check_package.sh BUILD_DIR (QUELVARA_CONFIG names the test server's settings).
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quelvara-package.XXXXXX")
pid=""
database="qvt_package_$$"
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -f "$work/client.cnf" ]; then
    mariadb --defaults-extra-file="$work/client.cnf" -e "DROP DATABASE IF EXISTS \`$database\`" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/quelvara_*.deb)
echo "package: $(basename "$deb")"

contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/quelvara ./usr/bin/quelvara-admin ./usr/lib/quelvara/libquelvara_app.so \
            ./usr/lib/quelvara/libquelvara_data.so ./usr/lib/quelvara/libquelvara_system.so \
            ./usr/share/applications/quelvara.desktop ./usr/share/icons/hicolor/scalable/apps/quelvara.svg \
            ./usr/lib/systemd/system/quelvara-backup@.service ./usr/lib/systemd/system/quelvara-backup@.timer; do
  grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
done
if grep -qE ' \./usr/bin/(quelvara-bench|quelvara-publish)$|tst_' <<<"$contents"; then fail "tools of the maker in the package"; fi

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for dependency in libqt6sql6-mysql qt6-qpa-plugins mariadb-client fonts-dejavu-core libqt6widgets6 libmariadb3 libsodium23; do
  grep -q "$dependency" <<<"$depends" || fail "$dependency is not declared"
done
grep -q "Package: quelvara" <<<"$(dpkg -I "$deb")" || fail "dpkg -I"

mkdir -p "$work/root" "$work/home/inst" "$work/run"
chmod 700 "$work/run"
dpkg -x "$deb" "$work/root"
grep -q '^Exec=quelvara$' "$work/root/usr/share/applications/quelvara.desktop" || fail "desktop entry"
admin="$work/root/usr/bin/quelvara-admin"

# The nightly backup's units, checked in the unpacked root (with the system's own targets and
# slices, which the units are ordered against): systemd-analyze verify says nothing.
units="$work/root/usr/lib/systemd/system"
cp -n /usr/lib/systemd/system/*.target /usr/lib/systemd/system/*.slice "$units/"
verified=$(systemd-analyze verify --root="$work/root" /usr/lib/systemd/system/quelvara-backup@.service \
  /usr/lib/systemd/system/quelvara-backup@.timer 2>&1) || { echo "$verified"; fail "systemd-analyze verify"; }
[ -z "$verified" ] || { echo "$verified"; fail "systemd-analyze verify is not clean"; }
grep -q '^ExecStart=/usr/bin/quelvara-admin backup$' "$units/quelvara-backup@.service" || fail "backup service"
grep -q '^WantedBy=timers.target$' "$units/quelvara-backup@.timer" || fail "backup timer"
grep -q "backup FILE" <<<"$("$admin" --help)" || fail "quelvara-admin --help"

# The test server's account, for the unpacked programs and for the client.
python3 - "$QUELVARA_CONFIG" "$work" "$database" <<'PY'
import configparser, os, sys
source, work, database = sys.argv[1], sys.argv[2], sys.argv[3]
c = configparser.ConfigParser(interpolation=None)
c.read(source)
db = c["database"]
os.umask(0o077)
with open(os.path.join(work, "client.cnf"), "w") as f:
    f.write('[client]\nuser="%s"\npassword="%s"\nhost=127.0.0.1\nport=%s\nprotocol=tcp\n' % (db.get("user", "root"), db.get("password", ""), db.get("port", "3306")))
c["installation"] = dict(c["installation"]) if c.has_section("installation") else {}
c["installation"]["folder"] = os.path.join(work, "home", "inst")
c["database"]["name"] = database
c["update"] = {"address": "http://127.0.0.1:9"}
with open(os.path.join(work, "quelvara.conf"), "w") as f:
    c.write(f)
PY
echo 127.0.0.1 > "$work/home/inst/Server.dat"
printf 'Senha-do-pacote-1\n' > "$work/admin.pass"
export QUELVARA_CONFIG="$work/quelvara.conf"
"$admin" --host 127.0.0.1 db create --admin-password-file "$work/admin.pass" | tail -n 1
# What the nightly timer runs: a backup into the installation's backups/ folder, recorded.
"$admin" --host 127.0.0.1 backup | tail -n 1
ls "$work"/home/inst/backups/backup\ *.sql >/dev/null 2>&1 || fail "the scheduled backup wrote no file"
recorded=$(mariadb --defaults-extra-file="$work/client.cnf" -N -e "SELECT COUNT(*) FROM \`$database\`.registro_backup WHERE Ok = 1")
[ "$recorded" = 1 ] || fail "the scheduled backup was not recorded"

# The program, unpacked, offscreen: it reads Server.dat, opens the clinic database and waits at
# the login window.
(cd "$work/home" && HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  exec "$work/root/usr/bin/quelvara" >"$work/program.log" 2>&1) &
pid=$!
for _ in $(seq 1 60); do
  connections=$(mariadb --defaults-extra-file="$work/client.cnf" -N -e \
    "SELECT COUNT(*) FROM information_schema.processlist WHERE db = '$database'")
  [ "$connections" -gt 0 ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/program.log"; fail "the program ended"; }
  sleep 0.5
done
[ "$connections" -gt 0 ] || { cat "$work/program.log"; fail "the program did not open the clinic database"; }
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$work/program.log"; fail "the program ended after opening the database"; }
echo "the unpacked program started and opened $database"
