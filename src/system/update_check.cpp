/*
 * Fetches files from the update server over HTTP or HTTPS. The date, signature and digest are read
 * whole into memory under a size cap. The package streams into a temporary file and is hashed as
 * it arrives. Each request runs a local event loop until its reply finishes, so callers block
 * while events keep flowing. download fetches signature and digest first, then the package, and
 * checks length, published digest and signature in turn before renaming the file into place;
 * RefusedRelease records a rejected package in an INI file.
 */
#include "system/update_check.h"

#include "security/release_signature.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace quelvara {

namespace {
// Byte cap for fetchSmall; a reply larger than this is treated as an error, since the files it
// reads are a date, a signature and a digest line.
constexpr qint64 SmallFileLimit = 4096;

QNetworkRequest request(const QUrl &url, int timeoutSeconds)
{
    QNetworkRequest r(url);
    // The transfer timeout counts time without data, so a slow but steady download is not cut off;
    // 8 seconds gives 8000 ms.
    r.setTransferTimeout(timeoutSeconds * 1000);
    // Redirects are followed, except from https to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Always asks the network, so a freshly published date or digest is never hidden by a cached
    // copy.
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return r;
}

bool succeeded(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status at all and counts as success when Qt reports no error; an
    // unfollowed 3xx counts as failure.
    return reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
}

QString describe(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 300 or more is reported with its number and address, which says more than Qt's
    // generic error text.
    if (status >= 300)
        return QStringLiteral("o servidor de atualizações respondeu %1 para %2").arg(status).arg(reply->url().toString());
    return reply->errorString();
}
} // namespace

UpdateCheck::UpdateCheck(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_network(new QNetworkAccessManager(this))
{
}

UpdateCheck::~UpdateCheck() = default;

QUrl UpdateCheck::url(const QString &file) const
{
    QString base = m_settings.address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/quelvarix/mysql/") + file);
}

std::optional<QByteArray> UpdateCheck::fetchSmall(const QString &file, QString *error)
{
    const QUrl address = url(file);
    // Only http and https are accepted, so an empty or mistyped address fails here with a clear
    // message instead of a network error.
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        if (error)
            *error = QStringLiteral("endereço do servidor de atualizações inválido: %1").arg(m_settings.address);
        return std::nullopt;
    }
    QNetworkReply *reply = m_network->get(request(address, m_settings.timeoutSeconds));
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        // The cap is checked as data arrives; the flag makes the abort be reported as an oversized
        // file rather than as a network error.
        if (body.size() > SmallFileLimit) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    body += reply->readAll();
    const bool ok = succeeded(reply) && !tooLarge;
    if (!ok && error)
        *error = tooLarge ? QStringLiteral("%1 é grande demais").arg(file) : describe(reply);
    // The reply is freed later by the event loop, after its status and error have been read.
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return body;
}

std::optional<QDate> UpdateCheck::publishedDate()
{
    // No error text is needed: any failure simply means no date.
    const auto body = fetchSmall(QStringLiteral("update.txt"), nullptr);
    if (!body)
        return std::nullopt;
    // Checked after trimming, so surrounding whitespace is allowed, but a single-digit day or
    // month or any extra text gives nothing; fromString then rejects impossible days such as the
    // 31st of February.
    static const QRegularExpression shape(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString text = QString::fromUtf8(*body).trimmed();
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool UpdateCheck::isNewer(const QDate &published, const QDate &recorded, const QDate &build)
{
    if (!published.isValid())
        return false;
    // A never-recorded (invalid) date makes any valid published date newer; an invalid build date
    // is ignored. A published date equal to the recorded one but later than the build still counts
    // as newer.
    return !recorded.isValid() || published > recorded || (build.isValid() && published > build);
}

QString UpdateCheck::fingerprintOf(const std::optional<QByteArray> &signature, const std::optional<QByteArray> &digest)
{
    // With neither file there is nothing to identify; the empty string becomes nothing in
    // publishedFingerprint.
    if (!signature && !digest)
        return {};
    Sha256 both;
    both.add(signature.value_or(QByteArray()));
    // The separator keeps the two parts apart, so moving bytes from the signature to the digest
    // changes the hash; a missing part is hashed as empty.
    both.add("\n--\n");
    both.add(digest.value_or(QByteArray()));
    return QString::fromLatin1(both.hex());
}

std::optional<QString> UpdateCheck::publishedFingerprint()
{
    // Fetched without error text; a missing file only drops out of the fingerprint.
    const auto signature = fetchSmall(QStringLiteral("%1.sig").arg(QLatin1String(PackageFile)), nullptr);
    const auto published256 = fetchSmall(QStringLiteral("%1.sha256").arg(QLatin1String(PackageFile)), nullptr);
    const QString fingerprint = fingerprintOf(signature, published256);
    if (fingerprint.isEmpty())
        return std::nullopt;
    return fingerprint;
}

UpdateCheck::Download UpdateCheck::download(const QDate &published, const std::function<void(qint64, qint64)> &progress)
{
    Download result;
    const QString date = published.toString(QStringLiteral("dd/MM/yyyy"));
    QString error;
    // The signature (and digest) first: without them nothing is worth downloading.
    const auto signature = fetchSmall(QStringLiteral("%1.sig").arg(QLatin1String(PackageFile)), &error);
    const auto published256 = fetchSmall(QStringLiteral("%1.sha256").arg(QLatin1String(PackageFile)), nullptr);
    // A key in the settings makes the signature mandatory; without one, the published digest is
    // the only check.
    const bool signatureRequired = !m_settings.publicKey.trimmed().isEmpty();
    result.fingerprint = fingerprintOf(signature, published256);
    if (signatureRequired && !signature) {
        result.error = QStringLiteral("o pacote da atualização não está assinado (%1)").arg(error);
        // Refused only when the digest did arrive, showing that the server answered but has no
        // signature; if both fetches failed, it is a transfer failure and may be tried again.
        result.refused = !published256.has_value(); // published without a signature, not a failed transfer
        return result;
    }
    if (!signatureRequired && !published256) {
        result.error = QStringLiteral("o servidor de atualizações não publica o resumo SHA-256 do pacote");
        // Likewise, a signature that arrived shows the server answered, so a missing digest counts
        // as a refusal.
        result.refused = signature.has_value();
        return result;
    }

    if (!QDir().mkpath(m_settings.downloadFolder)) {
        result.error = QStringLiteral("não foi possível criar a pasta %1").arg(m_settings.downloadFolder);
        return result;
    }
    const QString target = QDir(m_settings.downloadFolder).absoluteFilePath(QLatin1String(PackageFile));
    // XXXXXX becomes a unique suffix; keeping the partial file in the target folder means the
    // final name never holds an incomplete package.
    QTemporaryFile partial(target + QStringLiteral(".XXXXXX.parcial"));
    if (!partial.open()) {
        result.error = partial.errorString();
        return result;
    }
    QNetworkReply *reply = m_network->get(request(url(QLatin1String(PackageFile)), m_settings.timeoutSeconds));
    Sha256 digest;
    qint64 received = 0;
    bool writeFailed = false;
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        digest.add(chunk);
        received += chunk.size();
        // The first short write aborts the transfer; the flag keeps later chunks from aborting
        // again.
        if (partial.write(chunk) != chunk.size() && !writeFailed) {
            writeFailed = true;
            reply->abort();
        }
    });
    if (progress)
        connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 bytes, qint64 total) { progress(bytes, total); });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray rest = reply->readAll();
    digest.add(rest);
    received += rest.size();
    if (partial.write(rest) != rest.size())
        writeFailed = true;
    // Content-Length, read before the reply is freed; when the server sends none, only the digest
    // and signature can catch a short download.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool transferred = succeeded(reply);
    const QString transferError = describe(reply);
    reply->deleteLater();

    // Checked before the transfer result, because an abort caused by a failed write would
    // otherwise be reported as a network failure.
    if (writeFailed || !partial.flush()) {
        result.error = partial.errorString();
        return result;
    }
    if (!transferred) {
        result.error = QStringLiteral("o download não terminou: %1").arg(transferError);
        return result;
    }
    // A declared 1,048,576 bytes with 1,000,000 received is reported as incomplete, not as a
    // digest mismatch.
    if (declared.isValid() && declared.toLongLong() != received) {
        result.error = QStringLiteral("o download veio incompleto (%1 de %2 bytes)").arg(received).arg(declared.toLongLong());
        return result;
    }
    const QByteArray hex = digest.hex();
    result.digest = QString::fromLatin1(hex);
    if (published256) {
        // A sha256sum-style line "hex  name" is accepted: only its first space-separated word,
        // lowercased, is compared with the computed hex.
        const QByteArray expected = published256->trimmed().split(' ').value(0).toLower();
        if (expected != hex) {
            result.error = QStringLiteral("o pacote baixado não confere com o resumo SHA-256 publicado");
            result.refused = true;
            return result;
        }
    }
    // The release date and the computed digest go to the check with the signature, so the result
    // depends on both; signature holds a value here because a required but missing signature
    // returned earlier.
    if (signatureRequired && !verifyRelease(m_settings.publicKey, date, hex, *signature)) {
        result.error = QStringLiteral("a assinatura do pacote baixado não confere: ele não foi instalado");
        result.refused = true;
        return result;
    }
    // Any older package is removed first, since QFile::rename does not overwrite an existing file.
    QFile::remove(target);
    if (!partial.rename(target)) {
        result.error = partial.errorString();
        return result;
    }
    // After the rename the file is the final package and must outlive partial's destructor.
    partial.setAutoRemove(false);
    QFile::setPermissions(target,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    result.ok = true;
    result.file = target;
    return result;
}

QString RefusedRelease::path(const QString &installationFolder)
{
    return QDir(installationFolder).absoluteFilePath(QStringLiteral("atualizacao-recusada.ini"));
}

RefusedRelease RefusedRelease::load(const QString &installationFolder)
{
    RefusedRelease refused;
    // A missing file gives an empty record, whose matches() is false because its date is invalid.
    if (!QFileInfo::exists(path(installationFolder)))
        return refused;
    QSettings file(path(installationFolder), QSettings::IniFormat);
    // Stored as ISO text; an unreadable value gives an invalid date, which again makes matches()
    // false.
    refused.date = QDate::fromString(file.value(QStringLiteral("recusada/data")).toString(), Qt::ISODate);
    refused.fingerprint = file.value(QStringLiteral("recusada/identificacao")).toString();
    refused.digest = file.value(QStringLiteral("recusada/sha256")).toString();
    refused.reason = file.value(QStringLiteral("recusada/motivo")).toString();
    return refused;
}

bool RefusedRelease::save(const QString &installationFolder) const
{
    QDir().mkpath(installationFolder);
    QSettings file(path(installationFolder), QSettings::IniFormat);
    file.setValue(QStringLiteral("recusada/data"), date.toString(Qt::ISODate));
    file.setValue(QStringLiteral("recusada/identificacao"), fingerprint);
    file.setValue(QStringLiteral("recusada/sha256"), digest);
    file.setValue(QStringLiteral("recusada/motivo"), reason);
    // Written out now, so status() reports a failed write.
    file.sync();
    return file.status() == QSettings::NoError;
}

bool handOverToPackageInstaller(const QString &package)
{
    const QString path = QFileInfo(package).absoluteFilePath();
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    const QString aptGet = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
    // The detached process is not waited for; true means only that it started, not that
    // installation succeeded.
    if (!pkexec.isEmpty() && !aptGet.isEmpty() &&
        QProcess::startDetached(pkexec, {aptGet, QStringLiteral("install"), QStringLiteral("--yes"), path}))
        return true;
    // Fallback: the file is opened with the desktop's default handler for it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quelvara
