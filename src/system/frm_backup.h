#pragma once
// "Gerar Backup" and "Restaurar Backup" of the "Ajuda" menu.
//
// TFrmBackup is the console of a backup: the program writes backup.sh into the installation
// folder and runs it, and the console shows its lines and the tables dumped so far while the
// program goes on; a backup that fails says so. The restore (RestauraBackup) asks, checks and
// loads the chosen file with its progress shown, and ends the program when it has succeeded; a
// failed restore leaves the data as it was and the program running.
#include "data/restore_service.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quelvara {

class BackupRun;
class DialogService;
class TDmDados;

// A filter of the file dialogs written "Description|*.ext" as Qt writes it ("Description (*.ext)").
QString fileDialogFilter(const QString &filter);

class TFrmBackup : public QDialog {
    Q_OBJECT
public:
    TFrmBackup(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmBackup() override;

    // The access module of niveis that may make a backup (every patient goes into the file).
    static constexpr auto Module = "gerar backup";

    // The menu item: the file, the notice, then the backup in this console; refused at once
    // ("sem permissões para acessar este recurso") below the module's level.
    void gerarBackup();
    bool isRunning() const;

    QPlainTextEdit *console() const { return m_console; }
    QProgressBar *progressBar() const { return m_progress; }

Q_SIGNALS:
    void backupFinished(bool ok);

private:
    void finish(bool ok, const QString &message);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QPlainTextEdit *m_console;
    QProgressBar *m_progress;
    QPushButton *m_close;
    std::unique_ptr<BackupRun> m_run;
    QString m_file;
    QDateTime m_started;
};

class RestauraBackup {
public:
    // processing: the main window's label "Processando, aguarde..."; endProgram ends the program
    // after a successful restore.
    RestauraBackup(TDmDados &dados, DialogService &dialogs, QLabel *processing, QWidget *parent,
                   std::function<void()> endProgram);

    // The access module of niveis that may restore (level 10 by default).
    static constexpr auto Module = "restaurar backup";

    // The menu item: refused at once ("sem permissões para acessar este recurso") below the
    // module's level. The result of the restore, when one was started.
    std::optional<RestoreService::Result> restaurarBackup();

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QLabel *m_processing;
    QWidget *m_parent;
    std::function<void()> m_endProgram;
};

} // namespace quelvara
