#include "mailing/smtp_sender.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace quelvara {

namespace {

// What went wrong, in the clinic's words; the library's own text follows it as the cause.
QString failureText(CURLcode result, long reply)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("não encontrei o servidor de e-mail");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("não consegui conectar ao servidor de e-mail");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o servidor de e-mail não respondeu a tempo");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("o servidor de e-mail não oferece conexão segura");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("não foi possível estabelecer a conexão segura com o servidor de e-mail");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("o servidor de e-mail recusou o usuário ou a senha");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("a conexão com o servidor de e-mail caiu");
    // Codes not listed fall back on the SMTP reply: 400 or above (e.g. 550) means the server
    // refused the message; anything lower, including 0 for no reply, gives the generic wording.
    default:
        return reply >= 400 ? QStringLiteral("o servidor de e-mail recusou a mensagem")
                            : QStringLiteral("não foi possível enviar o e-mail");
    }
}

} // namespace

namespace {

// call_once lets several sending threads start together while curl_global_init still runs only
// once.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The composed message, and how much of it the read callback has already handed to libcurl.
struct Upload {
    QByteArray data;
    qsizetype position = 0;
};

// libcurl calls this repeatedly for the body. Each call copies up to size*count bytes from
// position and advances it. Once position reaches the end it returns 0, which ends the upload:
// with 5000 bytes left and room for 16384, one call copies 5000 and the next returns 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data.size() - upload->position);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->data.constData() + upload->position, n);
    upload->position += qsizetype(n);
    return n;
}

// These let unique_ptr free the easy handle and the recipient list on every return path.
struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

bool isValidMailHost(const QString &host)
{
    // A name must start and end with a letter or digit, with only letters, digits, dots and
    // hyphens between; a single character such as "a" also passes. Any ':', '/', '@' or space
    // fails unless it sits inside a bracketed IPv6 literal.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
    return host.size() <= 253 && (name.match(host).hasMatch() || ipv6.match(host).hasMatch());
}

SendResult sendMail(const SmtpSettings &settings, const MailMessage &message, const QDateTime &when)
{
    // These checks run before any libcurl work, so bad settings fail without a connection; the
    // port must lie in 1..65535.
    if (!isValidMailHost(settings.host))
        return SendResult::failed(QStringLiteral("servidor de e-mail inválido: \"%1\"").arg(settings.host));
    if (settings.port <= 0 || settings.port > 65535)
        return SendResult::failed(QStringLiteral("porta inválida: %1").arg(settings.port));
    if (!isSendableAddress(message.fromAddress))
        return SendResult::failed(QStringLiteral("endereço do remetente inválido: \"%1\"").arg(message.fromAddress));
    if (!isSendableAddress(message.toAddress))
        return SendResult::failed(QStringLiteral("endereço inválido: \"%1\"").arg(message.toAddress));

    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return SendResult::failed(QStringLiteral("não foi possível iniciar a conexão"));
    CURL *c = curl.get();
    // Port 465 speaks TLS from the first byte; any other port starts in the clear and must
    // switch to TLS (STARTTLS) before anything else is said when TLS is asked for.
    const bool implicitTls = settings.tls && settings.port == 465;
    const QByteArray url = (implicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) + settings.host.toUtf8() + ':' +
                           QByteArray::number(settings.port);
    const QByteArray from = '<' + message.fromAddress.toLatin1() + '>';
    std::unique_ptr<curl_slist, ListDeleter> recipients(
        curl_slist_append(nullptr, QByteArray('<' + message.toAddress.toLatin1() + '>').constData()));
    // Kept in locals so the pointers passed to curl_easy_setopt stay valid until the handle is
    // cleaned up.
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray caFile = settings.caFile.toUtf8();
    Upload upload{composeMessage(message, when)};
    // Zeroed so that an empty first byte means libcurl left no detail, and curl_easy_strerror is
    // used instead.
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Stops libcurl from using signals for its timeouts, since it runs on a thread other than the
    // main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(settings.timeoutSeconds));
    if (settings.tls) {
        // CURLUSESSL_ALL makes the send fail when STARTTLS cannot be set up, instead of going on
        // in plain text.
        if (!implicitTls)
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        // Sets TLS 1.2 as the lowest version; VERIFYHOST 2 requires the certificate's name to
        // match host.
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) {
            // The clinic's own authority beside the system's.
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
            curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
        }
    }
    // Without authenticate, no credentials are sent even when user and password are filled.
    if (settings.authenticate) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    // Declares the body length up front; it matches what readUpload will hand over.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return {true, {}};
    long reply = 0;
    // reply stays 0 when no SMTP reply arrived (a failed connect, say), so the code is not added
    // below.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    QString why = QString::fromUtf8(*error ? error : curl_easy_strerror(result));
    // The code is added only when the text lacks it: reply 535 with "Login denied" gives "Login
    // denied (535)".
    if (reply >= 400 && !why.contains(QString::number(reply)))
        why += QStringLiteral(" (%1)").arg(reply);
    // For example: "o servidor de e-mail recusou o usuário ou a senha (causa: Login denied
    // (535))".
    return SendResult::failed(failureText(result, reply) + QStringLiteral(" (causa: ") + why + u')');
}

} // namespace quelvara
