/*
 * Runs the program's update check and download. TFrmDownload starts its transfer once each time it
 * is shown, shows progress, and accepts itself after closeDelayMs. Updater::update allows one flow
 * at a time and one silent flow per run. It compares the published date with the recorded and
 * build dates, and skips a release this station refused before. It runs the download window nearly
 * invisible behind the waiting window. On failure it can record the release as refused. On success
 * it takes the safety copy, hands the package over, and records the date. atualizacoes wraps
 * update with manualCheck set.
 */
#include "system/frm_download.h"

#include "data/backup_service.h"
#include "data/build_info.h"
#include "data/dm_dados.h"
#include "domain/formats.h"
#include "security/owner_only.h"
#include "system/frm_principal.h"
#include "widgets/dialog_service.h"

#include <QDateTime>
#include <QDir>
#include <QHostInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvara {

namespace {
bool isThisMachine(const QString &host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h == QLatin1String("localhost") || h.startsWith(QLatin1String("127.")) || h == QLatin1String("::1") ||
           h == QHostInfo::localHostName().toLower();
}
} // namespace

TFrmDownload::TFrmDownload(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowSystemMenuHint)
    , m_text(new QLabel(QStringLiteral("0 bytes"), this))
    , m_bar(new QProgressBar(this))
{
    // No "Close" item: the download ends the window.
    setObjectName(QStringLiteral("TFrmDownload"));
    setWindowTitle(QStringLiteral("Atualizando o software"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    resize(420, 90);
}

// The total is raised to at least the bytes received, so an unknown total of 0 with 1500 received
// reads "baixando: 1.500 de 1.500 total de bytes". The numbers use Brazilian digit grouping.
QString TFrmDownload::progressLine(qint64 received, qint64 total)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("baixando: ") + brazil.toString(received) + QStringLiteral(" de ") +
           brazil.toString(qMax<qint64>(total, received)) + QStringLiteral(" total de bytes");
}

void TFrmDownload::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_started keeps a second show, before the run has ended, from starting another transfer; it
    // is cleared only when the window accepts.
    if (!m_started) {
        m_started = true;
        // The zero-delay timer lets the window be shown before the transfer starts.
        QTimer::singleShot(0, this, &TFrmDownload::run);
    }
}

void TFrmDownload::run()
{
    outcome = {};
    if (transfer) {
        outcome = transfer([this](qint64 received, qint64 total) {
            m_text->setText(progressLine(received, total));
            // A total of 0 leaves the bar where it is. The percentage is computed in qint64, so
            // 512 of 2048 gives 25 without overflow on large files.
            if (total > 0)
                m_bar->setValue(int(100 * received / total));
            // repaint() draws the label at once rather than waiting for the next event-loop pass.
            m_text->repaint();
        });
    }
    m_text->setText(outcome.ok ? QStringLiteral("download concluído") : outcome.error);
    if (outcome.ok)
        m_bar->setValue(100);
    // The result stays on screen for closeDelayMs. accept() then ends the exec() that update() is
    // waiting in.
    QTimer::singleShot(closeDelayMs, this, [this] {
        m_started = false;
        accept();
    });
}

TFrmAtualizando::TFrmAtualizando(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFrmAtualizando"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    auto *text = new QLabel(QStringLiteral("Atualizando... Aguarde"), this);
    QFont big = text->font();
    big.setPointSize(big.pointSize() + 6);
    text->setFont(big);
    text->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    resize(360, 120);
}

Updater::Updater(TDmDados &dados, DialogService &dialogs, TFrmPrincipal &principal, QObject *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_principal(principal)
    , m_download(new TFrmDownload(&principal))
    , m_waiting(new TFrmAtualizando(&principal))
{
}

UpdateCheck::Settings Updater::checkSettings() const
{
    const InstallationSettings &s = m_dados.settings();
    return {s.updateAddress, s.updatePublicKey, s.updateTimeoutSeconds, s.installationFolder};
}

QDate Updater::recordedDate() const
{
    // A failed query or no row gives an invalid QDate.
    auto q = m_dados.runner().run(QStringLiteral("SELECT MAX(Compilacao) FROM atualiza"));
    if (!q || !q->next())
        return {};
    return q->value(0).toDate();
}

// Returns true whenever the query ran, even if no row changed because the stored date was already
// newer.
bool Updater::recordDate(const QDate &date) const
{
    // Only ever forward: a station that updates late does not move the clinic's date back.
    const auto q = m_dados.runner().run(
        QStringLiteral("UPDATE atualiza SET Compilacao = ? WHERE Compilacao IS NULL OR Compilacao < ?"), {date, date});
    return q.has_value();
}

// Runs only when the database host counts as this machine. Old copies are pruned to
// safetyCopiesKept whether or not this copy succeeded.
QString Updater::safetyCopyOfLocalDatabase() const
{
    // The database kept on this machine is copied before an update; failures are ignored.
    if (!isThisMachine(m_dados.connectionSettings().host))
        return {};
    const QDir folder(m_dados.settings().installationFolder);
    const QString file =
        folder.absoluteFilePath(QStringLiteral("backup/antes da atualização %1.sql")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"))));
    makeOwnerOnlyFolder(folder.absoluteFilePath(QStringLiteral("backup")));
    const BackupRun::Result copied =
        BackupRun::runBlocking(m_dados.connectionSettings(), file, folder.absoluteFilePath(QStringLiteral("backup.sh")),
                               BackupRun::countTables(m_dados.database()));
    keepNewestSafetyCopies(folder.absoluteFilePath(QStringLiteral("backup")), m_dados.settings().safetyCopiesKept);
    return copied.ok ? file : QString();
}

void Updater::noUpdate()
{
    if (manualCheck)
        m_dialogs.message(QStringLiteral("não existem atualizações disponíveis no momento"));
    manualCheck = false;
}

bool Updater::update()
{
    // The scope guard below clears m_running on every return, including the early ones.
    if (m_running)
        return false; // one flow at a time
    if (!manualCheck) {
        if (m_silentDone)
            return false; // the silent flow runs once per run of the program
        // m_silentDone is set before the check, so a silent flow that finds nothing still uses up
        // the one silent check of this run.
        m_silentDone = true;
    }
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });

    UpdateCheck check(checkSettings());
    const std::optional<QDate> published = check.publishedDate();
    // No published date, or one that isNewer rejects against the recorded and build dates, ends
    // here. noUpdate tells the user only on a manual check.
    if (!published || !UpdateCheck::isNewer(*published, recordedDate(), buildDate)) {
        noUpdate();
        return false;
    }
    // A release refused here before: said when it was refused; not fetched again.
    const QString folder = m_dados.settings().installationFolder;
    const RefusedRelease refused = RefusedRelease::load(folder);
    // A refusal matches by date first and then by fingerprint. If the fingerprint cannot be read,
    // the release is downloaded again.
    if (refused.date == *published) {
        const std::optional<QString> fingerprint = check.publishedFingerprint();
        if (fingerprint && refused.matches(*published, *fingerprint)) {
            if (manualCheck)
                m_dialogs.message(QStringLiteral("A atualização de %1 já foi recusada nesta estação: %2. Ela não será baixada "
                                                 "de novo enquanto o fabricante não publicar outro pacote.")
                                      .arg(dateText(*published), refused.reason));
            manualCheck = false;
            return false;
        }
    }

    m_dialogs.message(
        QStringLiteral("o quelvara pro será atualizado para uma versão mais recente.  clique em ok e aguarde alguns instantes"));
    m_waiting->show();
    // The lambda captures the local check and published by reference. That is sound only because
    // exec() below runs inside this call and transfer is reset right after it.
    m_download->transfer = [&check, &published](const std::function<void(qint64, qint64)> &progress) {
        return check.download(*published, progress);
    };
    // The download window stays almost transparent while the waiting window is shown.
    m_download->setWindowOpacity(1.0 / 255.0);
    m_principal.setUpdating(true);
    m_download->exec();
    const UpdateCheck::Download downloaded = m_download->outcome;
    m_download->transfer = nullptr;
    manualCheck = false;
    if (!downloaded.ok) {
        m_principal.setUpdating(false);
        m_waiting->hide();
        QString text = QStringLiteral("A atualização não foi instalada: %1.\nNada foi alterado.").arg(downloaded.error);
        // The note is added only when the download was marked refused and the refusal was saved.
        if (downloaded.refused && RefusedRelease{*published, downloaded.fingerprint, downloaded.digest, downloaded.error}.save(folder))
            text += QStringLiteral("\nEsta atualização não será baixada de novo nesta estação.");
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), text);
        return false;
    }
    // The package checked out: the copy of the local database now, right before installing.
    const QString copy = safetyCopyOfLocalDatabase();
    m_principal.setUpdating(false);
    m_waiting->hide();
    QString wait = QStringLiteral("o quelvara pro será atualizado para uma versão mais recente.") + QLatin1Char('\n') +
                   QStringLiteral("aguarde");
    if (!copy.isEmpty())
        wait += QStringLiteral("\n\nOs dados atuais foram copiados para %1").arg(copy);
    m_dialogs.information(QString::fromUtf8(ApplicationTitle), wait);
    // A missing or failing handOver leaves the recorded date unchanged and returns false, so the
    // program keeps running.
    if (!handOver || !handOver(downloaded.file)) {
        m_dialogs.error(
            QString::fromUtf8(ApplicationTitle),
            QStringLiteral("Não foi possível abrir o instalador de pacotes do sistema. O pacote verificado está em %1.")
                .arg(downloaded.file));
        return false;
    }
    // The recorded date only moves forward; a failure to record it does not change the true
    // result.
    recordDate(*published);
    return true;
}

void Updater::atualizacoes()
{
    // manualCheck is reset after the call as well, in case update returned before clearing it.
    // endProgram runs only when update returned true.
    manualCheck = true;
    const bool started = update();
    manualCheck = false;
    if (started && endProgram)
        endProgram();
}

} // namespace quelvara
