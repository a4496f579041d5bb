#pragma once
// The update of the program (the main window's `update`, run silently at every start and on
// demand from "Atualizações"): the check against the maker's update server, and when a newer
// release is published, the safety copy of the local database, the download windows, the
// verification of the package and its hand-over to the system's package installer.
#include "data/build_info.h"
#include "system/update_check.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

namespace quelvara {

class DialogService;
class TDmDados;
class TFrmPrincipal;

// "Atualizando o software": the download's progress (kept almost transparent while an update
// downloads); it downloads as soon as it is shown and closes itself two seconds after the end.
class TFrmDownload : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDownload(QWidget *parent = nullptr);

    // What the window downloads when shown, and what came of it.
    std::function<UpdateCheck::Download(const std::function<void(qint64, qint64)> &)> transfer;
    UpdateCheck::Download outcome;
    int closeDelayMs = 2000;

    QLabel *progressText() const { return m_text; }
    QProgressBar *progressBar() const { return m_bar; }

    // "baixando: 1.234 de 5.678 total de bytes"
    static QString progressLine(qint64 received, qint64 total);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run();

    QLabel *m_text;
    QProgressBar *m_bar;
    bool m_started = false;
};

// "Atualizando... Aguarde": borderless, white, centred.
class TFrmAtualizando : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAtualizando(QWidget *parent = nullptr);
};

class Updater : public QObject {
    Q_OBJECT
public:
    Updater(TDmDados &dados, DialogService &dialogs, TFrmPrincipal &principal, QObject *parent = nullptr);

    // The check; true when a verified release was handed to the package installer: the
    // program must end. One flow at a time (a call while one runs, from a timer or the menu,
    // returns false at once), and one silent flow per run of the program: the start-of-day
    // routine and TmControla both ask, the first asks the server. A release this station
    // refused before is not downloaded again; the safety copy of the local database is taken
    // only after the package verified, right before it is installed.
    bool update();
    bool isRunning() const { return m_running; }
    // "Atualizações": the check with the manual flag on; ends the program when an update starts.
    void atualizacoes();

    bool manualCheck = false; // the "manual check" flag
    // Replaceable for tests: the hand-over to the package installer, this build's date, the end
    // of the program.
    std::function<bool(const QString &)> handOver = handOverToPackageInstaller;
    QDate buildDate = ::quelvara::buildDate();
    std::function<void()> endProgram;

    TFrmDownload &downloadWindow() { return *m_download; }
    TFrmAtualizando &waitingWindow() { return *m_waiting; }

private:
    UpdateCheck::Settings checkSettings() const;
    QDate recordedDate() const;
    bool recordDate(const QDate &date) const;
    // The path of the copy, or empty (the database is on another machine, or the copy failed).
    QString safetyCopyOfLocalDatabase() const;
    void noUpdate();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    TFrmPrincipal &m_principal;
    TFrmDownload *m_download;
    TFrmAtualizando *m_waiting;
    bool m_running = false;
    bool m_silentDone = false;
};

} // namespace quelvara
