/*
 * Wires the helper's timers to their handlers. The constructor names, times and parents each
 * timer, connects its timeout, builds the two shared popup menus and starts only the clock. The
 * clock tick writes into the labels passed to setStatusPanels. The start-up follow-up hands over
 * to the presence refresh. refuse and mensagem close a refused window after a delay and then
 * report the error.
 */
#include "widgets/dm_dialogos.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/dialog_service.h"

#include <QLabel>

namespace quelvara {

TDmDialogos::TDmDialogos(TDmDados &dados, DialogService &dialogs, QObject *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TDmDialogos"));
    const auto setUp = [this](QTimer &timer, const char *name, int interval, bool singleShot) {
        timer.setObjectName(QString::fromLatin1(name));
        timer.setInterval(interval);
        timer.setSingleShot(singleShot);
        timer.setParent(this);
    };
    setUp(TmHora, "TmHora", 1000, false);
    setUp(TmControla, "TmControla", 500, true);
    setUp(TmBatePapo, "TmBatePapo", 2000, true);
    setUp(Mensagem, "Mensagem", 500, true);
    setUp(TmLembrete, "TmLembrete", 60000, false);
    setUp(TmContas, "TmContas", 10000, true);
    // The agenda windows open as soon as the menu that chose them has closed: the next pass of
    // the event loop, not a second later.
    setUp(AbreAgenda, "AbreAgenda", 0, false);
    setUp(AbreAgendaSemanal, "AbreAgendaSemanal", 0, false);
    connect(&TmHora, &QTimer::timeout, this, &TDmDialogos::tick);
    connect(&TmControla, &QTimer::timeout, this, &TDmDialogos::controla);
    connect(&TmBatePapo, &QTimer::timeout, this, &TDmDialogos::batePapo);
    connect(&Mensagem, &QTimer::timeout, this, &TDmDialogos::mensagem);
    // The plugged-in work may be unset; it is checked on every firing, so it can be assigned after
    // construction.
    connect(&TmLembrete, &QTimer::timeout, this, [this] {
        if (reminderCheck)
            reminderCheck();
    });
    connect(&TmContas, &QTimer::timeout, this, [this] {
        if (dueAccountsAlert)
            dueAccountsAlert();
    });

    PpAgenda.setObjectName(QStringLiteral("PpAgenda"));
    PpAgenda.addAction(QStringLiteral("Desmarcar"))->setObjectName(QStringLiteral("Desmarcar"));
    PpAgenda.addAction(QStringLiteral("Replicar"))->setObjectName(QStringLiteral("Replicar"));
    PpMatricula.setObjectName(QStringLiteral("PpMatricula"));
    PpMatricula.addAction(QStringLiteral("Inserir/Alterar Matrícula"))->setObjectName(QStringLiteral("InserirAlterarMatricula"));

    TmHora.start();
}

void TDmDialogos::setStatusPanels(QLabel *dateTime, QLabel *user)
{
    m_dateTime = dateTime;
    m_user = user;
    // Fills the panels at once instead of waiting for the first one-second tick.
    tick();
}

QString TDmDialogos::clockText() const
{
    const QDateTime now = m_dados.clock().now();
    // The date and time are separated by eight spaces.
    return dateText(now.date()) + QString(8, QLatin1Char(' ')) + timeText(now.time());
}

void TDmDialogos::tick()
{
    // The labels are QPointers, so a panel that was destroyed reads as null and is skipped.
    if (m_dateTime)
        m_dateTime->setText(clockText());
    if (m_user)
        m_user->setText(m_dados.session().CurrentUserName);
}

void TDmDialogos::controla()
{
    TmControla.stop();
    if (silentUpdateCheck)
        silentUpdateCheck();
    // The presence refresh only starts once the silent update check has run.
    TmBatePapo.start();
}

void TDmDialogos::batePapo()
{
    TmBatePapo.stop();
    // Stays stopped for the rest of the run when a refresh fails.
    if (m_dados.TblStatus().refresh() && m_dados.TblBatePapo().refresh())
        TmBatePapo.start();
}

void TDmDialogos::refuse(QWidget *window)
{
    // Started once: the window's further paints do not put the close off.
    if (Mensagem.isActive() && m_refused == window)
        return;
    // A different window refused while the timer is pending replaces the earlier one and restarts
    // the half second. The earlier window is then not closed.
    m_refused = window;
    Mensagem.start();
}

void TDmDialogos::mensagem()
{
    Mensagem.stop();
    // Null if the window was already deleted; the error box is shown either way.
    if (m_refused)
        m_refused->close();
    m_refused = nullptr;
    m_dialogs.error(QString::fromUtf8(ApplicationTitle), QStringLiteral("sem permissões para acessar este recurso"));
}

} // namespace quelvara
