#pragma once
// Every window of the program, created once at start, guarded, and put into the main menu: the
// one place where a window meets its menu entry. Adding a window is one line in windows.cpp
// (see CONTRIBUTING.md); the windows are children of the main window, which owns them.
#include "system/main_menu.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QTimer;

namespace quelvara {

class AgendaBook;
class DialogService;
class RestauraBackup;
class TFrmBackup;
class Updater;
class TDmDados;
class TDmDialogos;
class TFrmPrincipal;

class Windows {
public:
    Windows(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, TFrmPrincipal &principal);
    ~Windows();

    // The window an entry opens; null for the main window's own entries ("Manual", "Sobre",
    // "Logoff", "Sair") and for those not yet available.
    QDialog *window(MenuEntry entry) const { return m_windows.value(entry); }
    // Entries still without their window: they say "Este recurso ainda não está disponível nesta
    // versão.".
    static const QList<MenuEntry> &notYetAvailable();
    // Entries that run an action of their own rather than open a window: the backup (its
    // console opens beside the program), the restore and the update check.
    static const QList<MenuEntry> &actions();

    // The backup's console, the restore and the update check ("Gerar Backup", "Restaurar
    // Backup", "Atualizações" and the silent checks of the start).
    TFrmBackup &backup() { return *m_backup; }
    Updater &updater() { return *m_updater; }

private:
    // Who may open a window: a module of niveis, a minimum user level, or everybody.
    struct Guard {
        QString module;
        int level = 0;
    };
    static Guard byModule(const char *module) { return {QString::fromUtf8(module), 0}; }
    static Guard byLevel(int level) { return {{}, level}; }
    static Guard unguarded() { return {}; }

    // Guards `window` and lets `entry` open it modally; returns the window.
    template <typename Window>
    Window *add(MenuEntry entry, Guard guard, Window *window)
    {
        applyGuard(window, guard);
        open(entry, window);
        return window;
    }
    // The same for a window the entry opens through a timer of TDmDialogos: the entry starts the
    // timer, which (once) shows the window modally.
    template <typename Window>
    Window *addByTimer(MenuEntry entry, Guard guard, Window *window, QTimer &timer)
    {
        applyGuard(window, guard);
        openByTimer(entry, window, timer);
        return window;
    }
    // Lets one more entry open a window already added, after `prepare` (a mode, a filter).
    void open(MenuEntry entry, QDialog *window, std::function<void()> prepare = {});
    void openByTimer(MenuEntry entry, QDialog *window, QTimer &timer);
    void applyGuard(QDialog *window, const Guard &guard);

    TDmDados &m_dados;
    TDmDialogos &m_dialogos;
    TFrmPrincipal &m_principal;
    QHash<MenuEntry, QDialog *> m_windows;
    // The appointment book's rules and the agenda table's hooks, shared by both agenda windows.
    std::unique_ptr<AgendaBook> m_agendaBook;
    TFrmBackup *m_backup = nullptr;
    Updater *m_updater = nullptr;
    std::unique_ptr<RestauraBackup> m_restore;
};

} // namespace quelvara
