#pragma once
// TDmDialogos: what runs beside the windows — the timers of the status-bar clock, the start-up
// follow-up, the presence refresh, the delayed close of refused windows, reminders and alerts —
// and the shared popup menus.
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;

namespace quelvara {

class DialogService;
class TDmDados;

class TDmDialogos : public QObject {
    Q_OBJECT
public:
    TDmDialogos(TDmDados &dados, DialogService &dialogs, QObject *parent = nullptr);

    QTimer TmHora;            // 1 s: status-bar clock, from program start
    QTimer TmControla;        // 500 ms once: after the start-of-day routine
    QTimer TmBatePapo;        // 2 s: presence refresh
    QTimer Mensagem;          // 500 ms once: closes a refused window
    QTimer TmLembrete;        // 60 s: commitment reminders, from login
    QTimer TmContas;          // 10 s once: due-accounts alert
    QTimer AbreAgenda;        // at once (the next pass of the event loop): daily agenda
    QTimer AbreAgendaSemanal; // at once (the next pass of the event loop): weekly agenda

    QMenu PpAgenda;    // "Desmarcar", "Replicar" (weekly agenda)
    QMenu PpMatricula; // "Inserir/Alterar Matrícula" (patient window)

    // Where TmHora writes: panel 1 the date and time, panel 2 the user's name.
    void setStatusPanels(QLabel *dateTime, QLabel *user);
    // The texts TmHora shows now.
    QString clockText() const;
    // The access guard refused window: it is closed half a second later, then the error box.
    void refuse(QWidget *window);

    // Work other parts plug in: the silent update check (TmControla), the reminder check
    // (TmLembrete) and the due-accounts alert (TmContas).
    std::function<void()> silentUpdateCheck;
    std::function<void()> reminderCheck;
    std::function<void()> dueAccountsAlert;

private:
    void tick();
    void controla();
    void batePapo();
    void mensagem();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QPointer<QLabel> m_dateTime;
    QPointer<QLabel> m_user;
    QPointer<QWidget> m_refused;
};

} // namespace quelvara
