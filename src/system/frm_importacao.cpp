/*
 * Builds the import/export window: a folder tree for choosing where to export, the Pulo/Copio
 * choice for duplicate lines on import, and one button for each direction. The tree's
 * QFileSystemModel is created in showEvent and deleted in hideEvent, with m_folder holding the
 * chosen path while hidden, so exportFolder and setExportFolder work in both states. exportar and
 * importar each run a RecordExchange inside runInBackground, on an exchange connection built from
 * the settings, wiring in its cancel check and percent progress. Each then picks one message from
 * the run's outcome and the exchange's result.
 */
#include "system/frm_importacao.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "system/frm_backup.h"
#include "widgets/background_work.h"
#include "widgets/dialog_service.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace quelvara {

TFrmImportacao::TFrmImportacao(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_folderList(new QTreeView(this))
    , m_exportar(new QPushButton(QStringLiteral("Exportar"), this))
    , m_pulo(new QRadioButton(QStringLiteral("Pulo"), this))
    , m_copio(new QRadioButton(QStringLiteral("Copio (Pode gerar duplicidade em seus dados)"), this))
    , m_importar(new QPushButton(QStringLiteral("Importar"), this))
{
    setObjectName(QStringLiteral("TFrmImportacao"));
    setWindowTitle(QStringLiteral("Importação / Exportação"));

    // A bold maroon warning placed above both groups, stating that the feature is only for new
    // records.
    auto *warning = new QLabel(QStringLiteral("Este recurso é para a importação/exportação somente") + QLatin1Char('\n') +
                                   QStringLiteral("de novos registros.  Não o utilize para registros alterados"),
                               this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setStyleSheet(QStringLiteral("color: maroon;"));

    // Header and sort order are set before any model exists; showEvent sorts by column 0 again
    // after attaching the model.
    m_folderList->header()->hide();
    m_folderList->setSortingEnabled(true);
    m_folderList->sortByColumn(0, Qt::AscendingOrder);
    m_folderList->setMinimumHeight(180);
    // No model exists yet, so this only stores the home folder's absolute path in m_folder; the
    // tree selects it once showEvent builds the model.
    setExportFolder(QDir::homePath());

    auto *exportGroup = new QGroupBox(QStringLiteral("Exportar Dados"), this);
    auto *exportLayout = new QVBoxLayout(exportGroup);
    auto *folderLabel = new QLabel(QStringLiteral("Caminho aonde vou exportar o arquivo"), exportGroup);
    folderLabel->setBuddy(m_folderList);
    exportLayout->addWidget(folderLabel);
    exportLayout->addWidget(m_folderList, 1);
    auto *exportButtons = new QHBoxLayout;
    exportButtons->addStretch();
    exportButtons->addWidget(m_exportar);
    exportLayout->addLayout(exportButtons);

    auto *importGroup = new QGroupBox(QStringLiteral("Importar Dados"), this);
    auto *importLayout = new QVBoxLayout(importGroup);
    auto *duplicates = new QGroupBox(QStringLiteral("O que faço com os registros duplicados"), importGroup);
    auto *duplicatesLayout = new QVBoxLayout(duplicates);
    duplicatesLayout->addWidget(m_pulo);
    duplicatesLayout->addWidget(m_copio);
    // Both radio buttons share one group box and so are exclusive; with Pulo checked from the
    // start, an import skips duplicates unless Copio is chosen.
    m_pulo->setChecked(true);
    importLayout->addWidget(duplicates);
    auto *importButtons = new QHBoxLayout;
    importButtons->addStretch();
    importButtons->addWidget(m_importar);
    importLayout->addLayout(importButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(exportGroup, 1);
    layout->addWidget(importGroup);
    resize(520, 520);

    // Tab runs from the folder tree to Exportar, through both duplicate options, and ends on
    // Importar.
    setTabOrder(m_folderList, m_exportar);
    setTabOrder(m_exportar, m_pulo);
    setTabOrder(m_pulo, m_copio);
    setTabOrder(m_copio, m_importar);
    connect(m_exportar, &QPushButton::clicked, this, &TFrmImportacao::exportar);
    connect(m_importar, &QPushButton::clicked, this, &TFrmImportacao::importar);
}

// While shown, the result is the path of the tree's current item; while hidden, it is the stored
// m_folder.
QString TFrmImportacao::exportFolder() const
{
    return m_folders ? m_folders->filePath(m_folderList->currentIndex()) : m_folder;
}

// The absolute path is always stored. Only when a model exists does the tree also select that
// folder and scroll to it, so a call while hidden takes effect at the next show.
void TFrmImportacao::setExportFolder(const QString &folder)
{
    m_folder = QDir(folder).absolutePath();
    if (!m_folders)
        return;
    const QModelIndex index = m_folders->index(m_folder);
    m_folderList->setCurrentIndex(index);
    m_folderList->scrollTo(index);
}

// The folder list reads and watches the folders it shows: it exists only while the window is
// shown, so that a station whose window is closed reads no folder at all.
void TFrmImportacao::showEvent(QShowEvent *event)
{
    // The model is built only when none exists. It lists only directories and drives, without "."
    // and "..", and is rooted at the filesystem root so that any folder can be reached. Every
    // column but the name is hidden, and setExportFolder(m_folder) reselects the folder chosen
    // before the last hide.
    if (!m_folders) {
        m_folders = new QFileSystemModel(this);
        m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_folders->setRootPath(QDir::rootPath());
        m_folderList->setModel(m_folders);
        for (int column = 1; column < m_folders->columnCount(); ++column)
            m_folderList->hideColumn(column);
        m_folderList->sortByColumn(0, Qt::AscendingOrder);
        setExportFolder(m_folder);
    }
    QDialog::showEvent(event);
}

void TFrmImportacao::hideEvent(QHideEvent *event)
{
    if (m_folders) {
        // The choice is saved first because exportFolder reads the model while one exists. The
        // view is detached before the delete, and the null pointer sends both folder methods back
        // to m_folder.
        m_folder = exportFolder();
        m_folderList->setModel(nullptr);
        delete m_folders;
        m_folders = nullptr;
    }
    QDialog::hideEvent(event);
}

void TFrmImportacao::exportar()
{
    // With no folder chosen there is nothing to export, and no message is shown.
    const QString folder = exportFolder();
    if (folder.isEmpty())
        return;
    // On a connection and a thread of its own, with its progress and "Cancelar": a cancelled
    // export leaves no file (and the day's earlier one as it was).
    RecordExchange::ExportResult result;
    // Today's date is read from the data module's clock here, before the background run, and
    // passed to exportTo.
    const QDate today = m_dados.clock().now().date();
    // The lambda fills result through its reference capture, and the checks below read it after
    // runInBackground returns. The lambda returns false when the exchange reports a cancel.
    const WorkResult run = runInBackground(
        exchangeConnection(m_dados.settings(), m_dados.connectionSettings()), this,
        QStringLiteral("Exportando para %1").arg(QDir::toNativeSeparators(folder)), [&](const WorkContext &context, QString &) {
            RecordExchange exchange(context.runner().database());
            exchange.setCancelCheck([&context] { return context.cancelled(); });
            result = exchange.exportTo(folder, today, [&context](int percent) { context.progress(percent, 100); });
            return !result.cancelled;
        });
    // Cancel is tested first, whether it was seen by the runner or by the exchange, then failure
    // with the runner's error. Only then does result.complete choose between the success message
    // and "encontrei um erro ao exportar".
    if (run.outcome == WorkOutcome::Cancelled || result.cancelled)
        m_dialogs.message(QStringLiteral("exportação cancelada: nenhum arquivo foi gravado"));
    else if (run.outcome == WorkOutcome::Failed)
        m_dialogs.error(windowTitle(), run.error);
    else if (result.complete)
        m_dialogs.message(QStringLiteral("exportei com sucesso para ") + QDir::toNativeSeparators(folder));
    else
        m_dialogs.message(QStringLiteral("encontrei um erro ao exportar"));
}

void TFrmImportacao::importar()
{
    // A name that is empty or only spaces, as from a dismissed dialog, ends the import here.
    const QString file =
        m_dialogs.openFileName(QStringLiteral("Importar"), QString(), fileDialogFilter(QStringLiteral("Quelvara|*.cli")));
    if (file.trimmed().isEmpty())
        return;
    // Read before the background run, so the mode is fixed for the whole import.
    const auto mode = m_copio->isChecked() ? RecordExchange::Duplicates::Copy : RecordExchange::Duplicates::Skip;
    // People come without their logins unless the person importing, told which they are, says so.
    auto logins = RecordExchange::Logins::LeaveOut;
    // The logins in the file are listed before any work starts. The question is asked only when
    // there are some, and it defaults to No, which keeps LeaveOut.
    const QStringList incoming = RecordExchange::incomingLogins(file);
    if (!incoming.isEmpty() &&
        m_dialogs.question(QStringLiteral("O arquivo traz logins de acesso ao sistema:\n%1\n\nImportar também esses logins, com "
                                          "as suas senhas e níveis de acesso? Um login que já existe aqui nunca é trocado.\n"
                                          "(Não: as pessoas são importadas sem login.)")
                               .arg(incoming.join(QLatin1Char('\n'))), DefaultAnswer::No))
        logins = RecordExchange::Logins::Bring;
    // The work folder is "temp" inside the installation folder, made absolute and passed to
    // importFile.
    const QString work = QDir(m_dados.settings().installationFolder).absoluteFilePath(QStringLiteral("temp"));
    // On a connection and a thread of its own, with its progress and "Cancelar" (nothing kept).
    RecordExchange::ImportResult result;
    const WorkResult run = runInBackground(
        exchangeConnection(m_dados.settings(), m_dados.connectionSettings()), this,
        QStringLiteral("Importando %1").arg(QDir::toNativeSeparators(file)), [&](const WorkContext &context, QString &error) {
            RecordExchange exchange(context.runner().database());
            exchange.setCancelCheck([&context] { return context.cancelled(); });
            result = exchange.importFile(file, mode, work, [&context](int percent) { context.progress(percent, 100); }, logins);
            // The exchange's error is copied into the out parameter, so a failed run carries it in
            // run.error.
            error = result.error;
            return result.ok;
        });
    // Order matters: a finished import that left people without logins names them joined by ", ".
    // Otherwise a finished import reports plain success, then cancel is checked. A refused line
    // shows the exchange's error with a note that nothing was written, and any other failure shows
    // run.error.
    if (run.outcome == WorkOutcome::Done && !result.loginsLeftOut.isEmpty())
        m_dialogs.message(QStringLiteral("importei os dados com sucesso") + QLatin1Char('\n') +
                          QStringLiteral("importados sem login: %1").arg(result.loginsLeftOut.join(QStringLiteral(", "))));
    else if (run.outcome == WorkOutcome::Done)
        m_dialogs.message(QStringLiteral("importei os dados com sucesso"));
    else if (run.outcome == WorkOutcome::Cancelled || result.cancelled)
        m_dialogs.message(QStringLiteral("importação cancelada: nenhum registro foi gravado"));
    else if (result.refusedLine > 0)
        m_dialogs.error(windowTitle(), QStringLiteral("O arquivo não foi importado; nenhum registro foi gravado.\n%1").arg(result.error));
    else
        m_dialogs.error(windowTitle(), run.error);
}

} // namespace quelvara
