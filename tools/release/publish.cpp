// quelvara-publish: signs a release of the program and writes the files the update server
// publishes under /quelvarix/mysql/: update.txt (the release date), atualiza.deb (the package),
// atualiza.deb.sha256 (its digest) and atualiza.deb.sig (the Ed25519 signature of the release
// statement, see security/release_signature.h).
#include "security/owner_only.h"
#include "security/release_signature.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

using namespace quelvara;

namespace {

// Printed to stderr after bad arguments and to stdout when --help appears anywhere in the
// arguments.
const char *usage = "usage: quelvara-publish keygen SECRET_KEY_FILE\n"
                    "       quelvara-publish sign --key SECRET_KEY_FILE --date dd/mm/yyyy PACKAGE.deb SERVER_FOLDER\n"
                    "\n"
                    "keygen writes a new secret key (owner-only) and prints its public key: build the program\n"
                    "with -DQUELVARA_UPDATE_PUBLIC_KEY=<public key>, or set update/public_key in the settings.\n"
                    "sign writes SERVER_FOLDER/quelvarix/mysql/{update.txt,atualiza.deb,atualiza.deb.sha256,\n"
                    "atualiza.deb.sig}; publish SERVER_FOLDER as the update server's root.\n";

// QSaveFile writes to a temporary file and replaces path only on commit. A failed open, a short
// write or a failed commit returns false and leaves any existing file as it was.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

int keygen(const QString &path, QTextStream &out, QTextStream &err)
{
    // An existing key file is never replaced (exit 2). A write or permission failure exits 3, and
    // success prints only the public key.
    if (QFile::exists(path)) {
        err << "quelvara-publish: " << path << " exists; not overwritten\n";
        return 2;
    }
    const ReleaseKeys keys = generateReleaseKeys();
    if (!writeFile(path, keys.secretKey + '\n') || !restrictToOwner(path)) {
        err << "quelvara-publish: cannot write " << path << "\n";
        return 3;
    }
    out << keys.publicKey << "\n";
    return 0;
}

int sign(QStringList arguments, QTextStream &out, QTextStream &err)
{
    QString keyPath, date;
    // Each --key or --date takes its following argument. Removing both entries leaves i on the
    // next unread one, so ["--key", "k", "a.deb", "--date", "D", "out"] ends as ["a.deb", "out"].
    // A flag given last, with no value, stays in the list and counts as a positional argument.
    for (qsizetype i = 0; i + 1 < arguments.size();) {
        if (arguments[i] == QLatin1String("--key")) {
            keyPath = arguments[i + 1];
            arguments.remove(i, 2);
        } else if (arguments[i] == QLatin1String("--date")) {
            date = arguments[i + 1];
            arguments.remove(i, 2);
        } else {
            ++i;
        }
    }
    // The date must parse as dd/MM/yyyy, so day 31 of month 02 is rejected here with the usage
    // text.
    if (keyPath.isEmpty() || arguments.size() != 2 || !QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid()) {
        err << usage;
        return 2;
    }
    QFile key(keyPath);
    QFile package(arguments[0]);
    if (!key.open(QIODevice::ReadOnly) || !package.open(QIODevice::ReadOnly)) {
        // If the key opened, the file that failed to open must be the package.
        err << "quelvara-publish: cannot read " << (key.isOpen() ? arguments[0] : keyPath) << "\n";
        return 3;
    }
    const QString folder = QDir(arguments[1]).absoluteFilePath(QStringLiteral("quelvarix/mysql"));
    // A folder that cannot be created shows up as the failed open of the copy just below.
    QDir().mkpath(folder);
    Sha256 digest;
    QSaveFile copy(folder + QStringLiteral("/atualiza.deb"));
    if (!copy.open(QIODevice::WriteOnly)) {
        err << "quelvara-publish: cannot write into " << folder << "\n";
        return 3;
    }
    // The package is read in 1 << 20 = 1048576-byte chunks, and each chunk is both hashed and
    // copied, so the digest describes exactly the bytes written.
    while (!package.atEnd()) {
        const QByteArray chunk = package.read(1 << 20);
        digest.add(chunk);
        copy.write(chunk);
    }
    const QByteArray hex = digest.hex();
    // The release statement signs the date together with the hex digest. An empty signature is
    // taken to mean the key file holds no valid secret key.
    const QByteArray signature = signRelease(key.readAll(), date, hex);
    if (signature.isEmpty()) {
        err << "quelvara-publish: " << keyPath << " is not a secret key of quelvara-publish keygen\n";
        return 3;
    }
    // The copy is committed only after signing succeeds, so a bad key leaves any published
    // atualiza.deb untouched. The digest line has the form "hex  atualiza.deb", and update.txt is
    // written last.
    if (!copy.commit() || !writeFile(folder + QStringLiteral("/atualiza.deb.sha256"), hex + "  atualiza.deb\n") ||
        !writeFile(folder + QStringLiteral("/atualiza.deb.sig"), signature + '\n') ||
        !writeFile(folder + QStringLiteral("/update.txt"), date.toUtf8())) {
        err << "quelvara-publish: cannot write into " << folder << "\n";
        return 3;
    }
    out << "published " << date << " (sha256 " << hex << ") in " << folder << "\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program's own name, so arguments[0] is the subcommand.
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("keygen"))
        return keygen(arguments[1], out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("sign"))
        return sign(arguments.mid(1), out, err);
    (arguments.contains(QLatin1String("--help")) ? out : err) << usage;
    // --help exits 0, and every other unrecognised command line exits 2.
    return arguments.contains(QLatin1String("--help")) ? 0 : 2;
}
