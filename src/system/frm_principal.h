#pragma once
// TFrmPrincipal: the program's desktop after login — the clinic's wallpaper, the main menu that
// opens every other window, the status bar — and the start-of-day routine it runs when shown.
#include "system/main_menu.h"

#include <QHash>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QThread;

namespace quelvara {

class DialogService;
class TDmDados;
class TDmDialogos;
struct PatientUpkeepResult;

// The message for a manual that could not be opened, or nothing when it opened.
std::optional<QString> openManual(const QString &path, const std::function<bool(const QString &)> &open);

class TFrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    TFrmPrincipal(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmPrincipal() override;

    // The menu items, by entry or by path ("Arquivo/Pacientes/Ativos", "Ajuda/Log de Operações").
    QAction *item(MenuEntry entry) const { return m_items.value(entry); }
    QAction *item(const QString &path) const;
    QStringList itemPaths() const;
    // What an entry opens; each entry is given exactly one opener, or is marked as not yet
    // available (it then says "Este recurso ainda não está disponível nesta versão."). Giving an
    // entry a second one is a programming error: logged, recorded in wiringErrors(), and fatal
    // in debug builds.
    void setOpener(MenuEntry entry, std::function<void()> open);
    void setNotYetAvailable(MenuEntry entry);
    bool hasOpener(MenuEntry entry) const { return m_openers.contains(entry); }
    bool isNotYetAvailable(MenuEntry entry) const { return m_notYetAvailable.contains(entry); }
    // Entries that open nothing (neither an opener nor "not yet available"; the always disabled
    // "Backup Remoto" is not one of them).
    QList<MenuEntry> unwiredEntries() const;
    // Reports a wrongly wired menu: qCritical, recorded, and an assertion in debug builds.
    void wiringError(const QString &what);
    QStringList wiringErrors() const { return m_wiringErrors; }

    // The silent update check of the start-of-day routine (true: an update is starting and
    // the program ends after the routine).
    std::function<bool()> silentUpdateCheck;

    bool shownOnce() const { return m_shown; }
    QLabel *statusDateTime() const { return m_dateTime; }
    QLabel *statusUser() const { return m_user; }
    QLabel *processingLabel() const { return m_processing; }
    QWidget *updatingPanel() const { return m_updating; }
    const QPixmap &wallpaper() const { return m_wallpaper; }

    // The start-of-day routine. The window is drawn first: the routine starts once it has been
    // painted, with "Processando, aguarde..." shown and the menu not usable; the patient steps
    // run on a connection of their own beside the window, and the menu comes back when they end
    // (startOfDayFinished).
    void runStartOfDay();
    // While an update downloads: the five top menus disabled and the panel "Atualizando o
    // Quelvara" over the window.
    void setUpdating(bool on);
    bool startOfDayRunning() const { return m_worker != nullptr; }
    bool usable() const { return m_shown && !m_worker && menuBar()->isEnabled(); }

public Q_SLOTS:
    void manual();
    void sobre();
    void logoff();
    void sair();

Q_SIGNALS:
    // Logoff accepted: the program starts a fresh copy; this window then closes.
    void logoffRequested();
    // The start-of-day routine has ended (also when it failed): the window is usable.
    void startOfDayFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu *menu(const QStringList &captions);
    void open(MenuEntry entry);
    void removePresence();
    void setMenuUsable(bool usable);
    void finishStartOfDay();

    TDmDados &m_dados;
    TDmDialogos &m_dialogos;
    DialogService &m_dialogs;
    QHash<QString, QMenu *> m_menus;           // by path of captions
    QHash<QString, QString> m_accessKeysTaken; // by path of the menu: letters used there
    QHash<MenuEntry, QAction *> m_items;
    QHash<MenuEntry, std::function<void()>> m_openers;
    QSet<MenuEntry> m_notYetAvailable;
    QStringList m_wiringErrors;
    QLabel *m_dateTime;
    QLabel *m_user;
    QLabel *m_processing;
    QWidget *m_updating;
    QPixmap m_wallpaper;
    bool m_shown = false;
    bool m_startRun = false; // the routine has begun: it runs once, also when a step waits on an event loop
    bool m_endAfterStart = false;
    bool m_startScheduled = false;
    bool m_firstPaintSeen = false;
    QThread *m_worker = nullptr;
    std::shared_ptr<PatientUpkeepResult> m_upkeepResult;
    QHash<QObject *, bool> m_enabledBefore; // menu actions and shortcuts while the routine runs
};

} // namespace quelvara
