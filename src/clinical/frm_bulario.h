#pragma once
// TFrmBulario, "Bulário": searches the health regulator's electronic drug-leaflet service (ANVISA)
// by drug name or by manufacturer — the form posted to "/datavisa/fila_bula/frmresultado.asp" on
// the service's host (a setting, [bulario] host in the settings file) — and shows the answer under
// "Informações". Without a connection the area says so instead of staying blank.
#include <QDialog>
#include <QUrl>
#include <functional>

class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPrinter;
class QTextBrowser;

namespace quelvara {

class InstallationSettings;

inline constexpr auto DrugLeafletPath = "/datavisa/fila_bula/frmresultado.asp";
inline constexpr auto DefaultDrugLeafletHost = "http://www.anvisa.gov.br";

// The service's host from the settings file ("[bulario] host=..."), else the agency's own.
QString drugLeafletHost(const InstallationSettings &settings);

class TFrmBulario : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBulario(const InstallationSettings &settings, QWidget *parent = nullptr);
    ~TFrmBulario() override;

    // The service's address (scheme, host and port); the form's path is fixed.
    void setHost(const QString &host) { m_host = host; }
    QUrl searchUrl() const;

    QLineEdit *drugBox() const { return m_drug; }
    QLineEdit *companyBox() const { return m_company; }
    QTextBrowser *browser() const { return m_browser; }
    // Prints the page shown; the default asks for the printer in the print dialog.
    std::function<void(QTextBrowser *)> printPage;

public Q_SLOTS:
    void localizarMedicamento();
    void localizarEmpresa();
    void imprimir();

Q_SIGNALS:
    // The answer (or the message in its place) is shown.
    void pageShown();

private:
    void post(const QByteArray &body);
    void show(QNetworkReply *reply);

    QString m_host;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_pending = nullptr;
    QLineEdit *m_drug;
    QLineEdit *m_company;
    QTextBrowser *m_browser;
};

} // namespace quelvara
