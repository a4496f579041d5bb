/*
 * Runs the two backup menu actions, each after checking the user's permission for its module.
 * TFrmBackup asks for a target file and starts a BackupRun that streams console output and table
 * progress into a non-modal window. It records the outcome in the backup log both when starting
 * fails and when the run finishes, and emits backupFinished either way. RestauraBackup warns,
 * confirms and asks for a file, then runs RestoreService::restore on a separate thread while a
 * local event loop keeps the progress window painting. It reports the result and, on success,
 * calls the end-program callback.
 */
#include "system/frm_backup.h"

#include "data/backup_log.h"
#include "data/backup_service.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "widgets/access_control.h"
#include "widgets/dialog_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace quelvara {

namespace {
// The shared first line of the start-failure and finish-failure messages.
const QString BackupFailed = QStringLiteral("Houve erros ao criar o backup");

// The guard of the two menu items, which open no window of their own to close: the refusal
// comes before the first question.
bool allowed(TDmDados &dados, DialogService &dialogs, const char *module)
{
    if (permissao(dados, QString::fromUtf8(module)))
        return true;
    dialogs.error(QString::fromUtf8(ApplicationTitle), QStringLiteral("sem permissões para acessar este recurso"));
    return false;
}

QString scriptPath(const TDmDados &dados)
{
    // The batch file of the backup lives in the installation folder; here it is a shell script
    // with the same lines (the batch file's "@echo off" has no counterpart: sh does not echo).
    return QDir(dados.settings().installationFolder).absoluteFilePath(QStringLiteral("backup.sh"));
}
} // namespace

// Turns a "description|patterns" filter into Qt's "description (patterns)" form, with semicolons
// becoming spaces: "SQL|*.sql;*.txt" gives "SQL (*.sql *.txt)". Text without a bar is returned
// unchanged, and only the first bar splits.
QString fileDialogFilter(const QString &filter)
{
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    return QStringLiteral("%1 (%2)").arg(filter.left(bar), filter.mid(bar + 1).replace(QLatin1Char(';'), QLatin1Char(' ')));
}

TFrmBackup::TFrmBackup(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_console(new QPlainTextEdit(this))
    , m_progress(new QProgressBar(this))
    , m_close(new QPushButton(QStringLiteral("Fechar"), this))
{
    setObjectName(QStringLiteral("TFrmBackup"));
    setWindowTitle(QStringLiteral("Gerar Backup"));
    // Non-modal so the program stays usable while a backup runs; gerarBackup brings the window
    // back to the front if it is asked for again.
    setModal(false);
    m_console->setReadOnly(true);
    m_console->setFocusPolicy(Qt::NoFocus);
    m_console->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette dark = m_console->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::lightGray);
    m_console->setPalette(dark);
    // %v and %m are the bar's value and maximum, which the progress handler sets to tables done
    // and tables in total.
    m_progress->setFormat(QStringLiteral("%v de %m tabelas"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_console, 1);
    layout->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // Closing hides the window, and the BackupRun held in m_run keeps running, with its signals
    // still reaching this dialog.
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    resize(640, 360);
}

TFrmBackup::~TFrmBackup() = default;

bool TFrmBackup::isRunning() const
{
    // m_run is null before the first backup and is kept after a run ends, so both checks are
    // needed.
    return m_run && m_run->isRunning();
}

void TFrmBackup::gerarBackup()
{
    // A second request during a run only shows the existing window; no second run starts and no
    // file is asked for.
    if (isRunning()) {
        show();
        raise();
        return;
    }
    if (!allowed(m_dados, m_dialogs, Module))
        return;
    QString file =
        m_dialogs.saveFileName(QStringLiteral("Gerar Backup"), QString(), fileDialogFilter(QStringLiteral("SQL|*.sql")));
    if (file.trimmed().isEmpty())
        return;
    // .sql is added only when the name has no suffix at all, so "dados.bak" is kept as given.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".sql");
    m_dialogs.message(QStringLiteral("Esta operação pode levar alguns segundos.  Clique em OK para iniciar"));

    // Counted before the run so the bar has its total from the start; progress signals may later
    // replace it.
    const int tables = BackupRun::countTables(m_dados.database());
    m_file = QFileInfo(file).absoluteFilePath();
    m_started = m_dados.clock().now();
    // Replacing m_run destroys the previous run object, and its connections with it, before the
    // new one is connected.
    m_run = std::make_unique<BackupRun>(m_dados.connectionSettings(), m_file, scriptPath(m_dados), tables);
    connect(m_run.get(), &BackupRun::output, m_console, &QPlainTextEdit::appendPlainText);
    connect(m_run.get(), &BackupRun::progress, this, [this](int done, int total) {
        m_progress->setMaximum(qMax(total, 1));
        // A maximum of at least 1 keeps an empty database from showing a busy indicator, and done
        // is capped so the value never passes the maximum.
        m_progress->setValue(qMin(done, m_progress->maximum()));
    });
    connect(m_run.get(), &BackupRun::finished, this, &TFrmBackup::finish);
    m_console->clear();
    m_progress->setMaximum(qMax(tables, 1));
    m_progress->setValue(0);
    // A failed start is recorded, shown and signalled here, and the window is not shown.
    if (!m_run->start()) {
        recordBackup(m_dados.database(), {m_started, m_file, false, m_run->error(), {}});
        m_console->appendPlainText(m_run->error());
        m_dialogs.message(BackupFailed + QStringLiteral("\n") + m_run->error());
        Q_EMIT backupFinished(false);
        return;
    }
    show();
    raise();
}

void TFrmBackup::finish(bool ok, const QString &message)
{
    // Kept where every station's login reads it (a database without the record is left alone).
    recordBackup(m_dados.database(), {m_started, m_file, ok, message, {}});
    // Success shows no message here; the console and the progress bar are what the user sees.
    if (!ok)
        m_dialogs.message(BackupFailed + QStringLiteral("\n") + message);
    Q_EMIT backupFinished(ok);
}

RestauraBackup::RestauraBackup(TDmDados &dados, DialogService &dialogs, QLabel *processing, QWidget *parent,
                               std::function<void()> endProgram)
    : m_dados(dados)
    , m_dialogs(dialogs)
    , m_processing(processing)
    , m_parent(parent)
    , m_endProgram(std::move(endProgram))
{
}

std::optional<RestoreService::Result> RestauraBackup::restaurarBackup()
{
    if (!allowed(m_dados, m_dialogs, Module))
        return std::nullopt;
    m_dialogs.warning(QString::fromUtf8(ApplicationTitle),
                      QStringList{QStringLiteral("Leia atentamente as orientações abaixo:"),
                                  QStringLiteral("Para restaurar é preciso ter um backup prévio íntegro e seguro."),
                                  QStringLiteral("Na tela a seguir você deverá confirmar a restauração do backup."),
                                  // clang-format off
                                  QStringLiteral("Importante: Caso haja dados no Quelvara Profissional os mesmos SERÃO EXCLUÍDOS E SUBSTITUÍDOS PELAS INFORMAÇÕES CONSTANTES NO BACKUP!!!!!!"),
                                  // clang-format on
                                  QStringLiteral("Esse processo é irreversivel!")}
                          .join(QLatin1Char('\n')));
    // No is the default answer, so pressing Enter cancels the restore.
    if (!m_dialogs.question(QStringLiteral("Confirma a restauração do backup?"), DefaultAnswer::No))
        return std::nullopt;
    const QString file = m_dialogs.openFileName(QStringLiteral("Restaurar Backup"), QString(),
                                                fileDialogFilter(QStringLiteral("Arquivos SQL|*.sql")));
    if (file.trimmed().isEmpty())
        return std::nullopt;
    // repaint paints the label at once instead of waiting for the event loop.
    if (m_processing) {
        m_processing->show();
        m_processing->repaint();
    }

    const QDir folder(m_dados.settings().installationFolder);
    // Safety copies go to the "backup" folder of the installation, with safetyCopiesKept passed on
    // to the restore.
    const RestoreService::Options options{m_dados.connectionSettings(), folder.absoluteFilePath(QStringLiteral("backup")),
                                          scriptPath(m_dados), m_dados.settings().safetyCopiesKept};
    QProgressDialog progress(m_parent);
    progress.setWindowTitle(QStringLiteral("Restaurar Backup"));
    // With no cancel button and application modality, the restore cannot be stopped midway and no
    // other window takes input during it.
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::ApplicationModal);
    // A minimum duration of 0 shows the dialog at once instead of after Qt's default delay.
    progress.setMinimumDuration(0);
    progress.setRange(0, 100);
    progress.setLabelText(QStringLiteral("Verificando o arquivo..."));
    progress.show();

    // The restore runs beside the user-interface thread, on a connection of its own; the
    // window shows how far it is.
    RestoreService::Result result;
    // The thread's lambda captures by reference; result, options, file and progress outlive it
    // because worker->wait() runs before this function returns.
    QThread *worker = QThread::create([&] {
        result = RestoreService::restore(options, file, [&progress](RestoreService::Stage stage, qint64 done, qint64 total) {
            QString text;
            switch (stage) {
            case RestoreService::Stage::Checking:
                text = QStringLiteral("Verificando o arquivo...");
                break;
            case RestoreService::Stage::SafetyCopy:
                text = QStringLiteral("Fazendo a cópia de segurança dos dados atuais...");
                break;
            case RestoreService::Stage::Loading:
                text = QStringLiteral("Restaurando o backup...");
                break;
            case RestoreService::Stage::Replacing:
                text = QStringLiteral("Concluindo...");
                break;
            }
            // The multiplication happens in 64 bits before dividing: done 3 of total 8 gives 37.
            // An unknown total shows 0.
            const int percent = total > 0 ? int(100 * done / total) : 0;
            // The dialog belongs to the user-interface thread, so updates are queued to it rather
            // than made from the worker; text and percent are captured by value because the
            // callback's locals are gone when the queued call runs.
            QMetaObject::invokeMethod(
                &progress,
                [&progress, text, percent] {
                    progress.setLabelText(text);
                    progress.setValue(percent);
                },
                Qt::QueuedConnection);
        });
    });
    // The local event loop keeps the window painting and handling the queued updates until the
    // thread signals finished.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // wait returns only once the thread has fully ended, before the object is deleted.
    worker->wait();
    delete worker;
    QCoreApplication::sendPostedEvents(&progress); // progress updates still queued for the window
    progress.close();
    if (m_processing)
        m_processing->hide();

    // On failure the program keeps running, and the message tells the user the data were left
    // unchanged.
    if (!result.ok) {
        m_dialogs.error(
            QString::fromUtf8(ApplicationTitle),
            QStringLiteral("Não foi possível restaurar o backup: %1\n\nOs dados não foram alterados.").arg(result.message));
        return result;
    }
    m_dialogs.message(
        QStringLiteral("O Quelvara Profissional será finalizado para o término do processo.  Abra o sistema novamente") +
        QStringLiteral("\n\nOs dados anteriores à restauração foram guardados em %1").arg(result.safetyCopy));
    // After a successful restore the program is ended, once the location of the safety copy has
    // been shown.
    if (m_endProgram)
        m_endProgram();
    return result;
}

} // namespace quelvara
