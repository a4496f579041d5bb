/*
 * Searches the drug-leaflet service and shows its answer. Each "Localizar" button or Enter press
 * builds a form body from one box and posts it to the fixed form path on the configured host. A
 * newer search replaces any search still running. Only the newest reply is held in m_pending, so a
 * reply that finishes after being replaced is only freed. The page, or a message in its place,
 * goes into the text browser. Links clicked there resolve against the search URL and open outside
 * when they are http or https. Printing goes through the replaceable printPage function.
 */
#include "clinical/frm_bulario.h"

#include "clinical/patient_document_window.h"
#include "data/installation_settings.h"
#include "domain/form_encoding.h"
#include "widgets/window_rules.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// Per-request transfer timeout in milliseconds. A transfer that stays idle this long is aborted,
// and its reply's error shows the connection message.
constexpr int TimeoutMs = 30000;

// The page's text: the charset the server names (header or meta tag), else UTF-8 when the bytes
// are UTF-8, else Windows-1252 (the agency's pages).
QString decodePage(const QByteArray &bytes, const QString &contentType)
{
    // Captures the name after "charset=", with an optional quote before it. For example,
    // "text/html; charset=ISO-8859-1" gives "ISO-8859-1".
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QString charset = charsetPattern.match(contentType).captured(1);
    // With no charset in the header, the first 2048 bytes are searched for a meta tag. They are
    // read as Latin-1, which maps each byte to one character, so the ASCII pattern matches
    // whatever the page's real encoding is.
    if (charset.isEmpty())
        charset = charsetPattern.match(QString::fromLatin1(bytes.left(2048))).captured(1);
    if (!charset.isEmpty()) {
        // A name the decoder does not know gives an invalid decoder, and the code falls through to
        // the UTF-8 test.
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // hasError is set once any invalid UTF-8 sequence is met. The whole buffer is then decoded
    // again as Windows-1252.
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

QString messagePage(const QString &title, const QString &detail)
{
    // Both parts are escaped, so an error string holding "<" or "&" shows literally. An empty
    // detail gives an empty paragraph.
    return QStringLiteral("<h3>%1</h3><p>%2</p>").arg(title.toHtmlEscaped(), detail.toHtmlEscaped());
}

} // namespace

QString drugLeafletHost(const InstallationSettings &settings)
{
    // With no settings file, the default host is used and nothing is opened.
    if (settings.path.isEmpty())
        return QString::fromLatin1(DefaultDrugLeafletHost);
    const QSettings file(settings.path, QSettings::IniFormat);
    // A missing key, or one holding only spaces, counts as unset and falls back to the default
    // host.
    const QString host = file.value(QStringLiteral("bulario/host")).toString().trimmed();
    return host.isEmpty() ? QString::fromLatin1(DefaultDrugLeafletHost) : host;
}

TFrmBulario::TFrmBulario(const InstallationSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_host(drugLeafletHost(settings))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("TFrmBulario"));
    setWindowTitle(QStringLiteral("Bulário"));

    auto *note1 =
        new QLabel(QStringLiteral("Este recurso utiliza como base de informações o bulário eletrônico da ANVISA"), this);
    auto *note2 =
        new QLabel(QStringLiteral("É necessária a conexão com a internet para o funcionamento correto do bulário"), this);
    for (QLabel *note : {note1, note2})
        note->setWordWrap(true);
    m_drug = new QLineEdit(this);
    m_drug->setObjectName(QStringLiteral("EdMedicamento"));
    auto *findDrug = windowButton(QStringLiteral("Localizar"), QStringLiteral("BtLocalizarMedicamento"), this);
    m_company = new QLineEdit(this);
    m_company->setObjectName(QStringLiteral("EdEmpresa"));
    auto *findCompany = windowButton(QStringLiteral("Localizar"), QStringLiteral("BtLocalizarEmpresa"), this);
    connect(findDrug, &QPushButton::clicked, this, &TFrmBulario::localizarMedicamento);
    connect(m_drug, &QLineEdit::returnPressed, this, &TFrmBulario::localizarMedicamento);
    connect(findCompany, &QPushButton::clicked, this, &TFrmBulario::localizarEmpresa);
    connect(m_company, &QLineEdit::returnPressed, this, &TFrmBulario::localizarEmpresa);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("WbInformacoes"));
    // The browser does not follow links itself; every click goes to the handler below.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // A leaflet opens in the station's own browser.
        const QUrl target = searchUrl().resolved(link);
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(target);
    });
    auto *information = new QGroupBox(QStringLiteral("Informações"), this);
    auto *informationLayout = new QVBoxLayout(information);
    informationLayout->addWidget(m_browser);
    auto *print = windowButton(QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"), this);
    connect(print, &QPushButton::clicked, this, &TFrmBulario::imprimir);
    // Default printer step. A caller may replace or clear it, and imprimir skips an empty one.
    printPage = [this](QTextBrowser *page) {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            page->print(&printer);
    };

    auto *search = new QGridLayout;
    search->addWidget(new QLabel(QStringLiteral("Medicamento"), this), 0, 0);
    search->addWidget(m_drug, 0, 1);
    search->addWidget(findDrug, 0, 2);
    search->addWidget(new QLabel(QStringLiteral("ou Informe a empresa farmacêutica"), this), 1, 0);
    search->addWidget(m_company, 1, 1);
    search->addWidget(findCompany, 1, 2);
    search->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note1);
    layout->addWidget(note2);
    layout->addLayout(search);
    layout->addWidget(information, 1);
    layout->addWidget(print, 0, Qt::AlignRight);
    setReadingOrder({m_drug, findDrug, m_company, findCompany, m_browser, print});
    resize(900, 640);
}

TFrmBulario::~TFrmBulario()
{
    // Only the newest request can still be pending, because post aborts the earlier ones.
    if (m_pending)
        m_pending->abort();
}

QUrl TFrmBulario::searchUrl() const
{
    QUrl url(m_host);
    url.setPath(QString::fromLatin1(DrugLeafletPath));
    return url;
}

void TFrmBulario::localizarMedicamento()
{
    post(leafletSearchBody(LeafletSearchField::Medicamento, m_drug->text()));
}

void TFrmBulario::localizarEmpresa()
{
    post(leafletSearchBody(LeafletSearchField::Empresa, m_company->text()));
}

void TFrmBulario::post(const QByteArray &body)
{
    if (m_pending) {
        QNetworkReply *old = m_pending;
        // m_pending is cleared before abort because abort emits finished at once. The handler then
        // sees the old reply is no longer pending and only frees it, instead of showing its cancel
        // error over the new search.
        m_pending = nullptr;
        old->abort();
    }
    QNetworkRequest request(searchUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(TimeoutMs);
    // Waiting message shown while the request runs.
    m_browser->setHtml(messagePage(QStringLiteral("Consultando o bulário eletrônico..."), QString()));
    QNetworkReply *reply = m_network->post(request, body);
    m_pending = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Freed first, so replaced replies are released too.
        reply->deleteLater();
        if (reply != m_pending)
            return; // a search made since replaced this one
        m_pending = nullptr;
        show(reply);
    });
}

void TFrmBulario::show(QNetworkReply *reply)
{
    // Covers every failure, timeouts and aborts included, and appends Qt's error text.
    if (reply->error() != QNetworkReply::NoError) {
        m_browser->setHtml(
            messagePage(QStringLiteral("Não foi possível consultar o bulário eletrônico."),
                        QStringLiteral("Verifique a conexão com a internet e tente novamente. (%1)").arg(reply->errorString())));
    } else {
        const QString page = decodePage(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
        // The base URL lets relative images and links inside the page resolve against the service.
        m_browser->document()->setBaseUrl(searchUrl());
        // A page holding only whitespace gets the "no information" message.
        if (page.trimmed().isEmpty())
            m_browser->setHtml(messagePage(QStringLiteral("O bulário eletrônico não devolveu nenhuma informação."),
                                           QStringLiteral("Tente novamente mais tarde.")));
        else
            m_browser->setHtml(page);
    }
    // Emitted after both the page and the error message.
    Q_EMIT pageShown();
}

void TFrmBulario::imprimir()
{
    if (printPage)
        printPage(m_browser);
}

} // namespace quelvara
