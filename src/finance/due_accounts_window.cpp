/*
 * Shows the due-date notice and reads it off the interface thread. The window has two sections
 * built the same way: a group box holding a read-only three-column grid and a bold total label.
 * present() fills both sections, then shows the window without activating it, remembering which
 * window was active and which field had focus. If the window system activates the notice anyway
 * within a second, and no mouse button is down, event() gives activation back to that window.
 * DueAccountsAlert copies the reader and the date on the interface thread, runs readDueAccounts on
 * a QThread, and presents the result when the thread finishes.
 */
#include "finance/due_accounts_window.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace quelvara::finance {

namespace {

QString money(const Money &value)
{
    return QStringLiteral("R$ ") + value.toGroupedString(2);
}

// The grid and the total label come back through the reference arguments. Column 1 stretches;
// fill() sizes columns 0 and 2 to their contents.
QGroupBox *sectionBox(QWidget *parent, const QString &title, const QString &textColumn, QTableWidget *&grid, QLabel *&total)
{
    auto *box = new QGroupBox(title, parent);
    grid = new QTableWidget(0, 3, box);
    grid->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), textColumn, QStringLiteral("Valor")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setMinimumHeight(160);
    total = new QLabel(box);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(grid, 1);
    layout->addWidget(total);
    return box;
}

void fill(QGroupBox *box, QTableWidget *grid, QLabel *total, const DueSection &section)
{
    // clearContents keeps the old row count, so setRowCount then trims or grows the grid to the
    // new number of lines.
    grid->clearContents();
    grid->setRowCount(int(section.lines.size()));
    for (int row = 0; row < section.lines.size(); ++row) {
        const DueLine &line = section.lines[row];
        auto *value = new QTableWidgetItem(money(line.value));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, 0, new QTableWidgetItem(dateText(line.due)));
        grid->setItem(row, 1, new QTableWidgetItem(line.text));
        grid->setItem(row, 2, value);
    }
    grid->resizeColumnToContents(0);
    grid->resizeColumnToContents(2);
    // Only exactly one line reads "conta". Two lines read, for example, "2 contas — Total R$
    // 150,00", and an empty section reads "0 contas".
    total->setText(
        QStringLiteral("%1 %2 — Total %3")
            .arg(section.lines.size())
            .arg(section.lines.size() == 1 ? QStringLiteral("conta") : QStringLiteral("contas"), money(section.total())));
    // An empty section's box is hidden, so the other box takes the window's height.
    box->setVisible(!section.lines.isEmpty());
}

} // namespace

DueAccountsWindow::DueAccountsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AvisoContas"));
    setWindowTitle(QStringLiteral("Contas a vencer e a receber"));
    // A notice: it comes up beside the window in use and leaves it the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_bills =
        sectionBox(this, QStringLiteral("contas a vencer/vencidas:"), QStringLiteral("Descrição"), m_billsGrid, m_billsTotal);
    m_bills->setObjectName(QStringLiteral("GbContasAVencer"));
    m_receivables =
        sectionBox(this, QStringLiteral("contas a receber:"), QStringLiteral("Nome"), m_receivablesGrid, m_receivablesTotal);
    m_receivables->setObjectName(QStringLiteral("GbContasAReceber"));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("BtFechar"));
    connect(fechar, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(fechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bills, 1);
    layout->addWidget(m_receivables, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

void DueAccountsWindow::present(const DueAccounts &due)
{
    fill(m_bills, m_billsGrid, m_billsTotal, due.bills);
    fill(m_receivables, m_receivablesGrid, m_receivablesTotal, due.receivables);
    // Both sections are filled before this check, so an empty reading also clears the lists of a
    // notice that was already shown.
    if (due.isEmpty()) {
        hide();
        return;
    }
    // Not raised nor activated: whatever is being typed goes on. Where the window system
    // activates a new window all the same, the activation that comes with showing is handed back
    // (not one the person makes by clicking the notice).
    m_wasActive = QApplication::activeWindow();
    m_wasFocused = QApplication::focusWidget();
    // If the notice itself was already active, there is no other window to give activation back
    // to.
    if (m_wasActive == this)
        m_wasActive = nullptr;
    show();
    // After one second the handback is cleared. Any later activation of the notice, such as
    // switching to it, is then left alone.
    QTimer::singleShot(1000, this, [this] { m_wasActive = nullptr; });
}

bool DueAccountsWindow::event(QEvent *event)
{
    // The base handler runs first, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    // A mouse button held while the notice is activated means the person clicked it, so that
    // activation is kept.
    if (event->type() == QEvent::WindowActivate && m_wasActive && QApplication::mouseButtons() == Qt::NoButton) {
        const QPointer<QWidget> window = m_wasActive;
        const QPointer<QWidget> field = m_wasFocused;
        // The member is cleared before activateWindow, so the handback happens at most once per
        // present(). The local QPointers become null if the field is destroyed.
        m_wasActive = nullptr;
        window->activateWindow();
        if (field)
            field->setFocus(Qt::ActiveWindowFocusReason);
    }
    return handled;
}

DueAccountsAlert::DueAccountsAlert(TDmDados &dados, DueAccountsWindow &window, QObject *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_window(window)
{
}

void DueAccountsAlert::start()
{
    // A second start while a reading is running is ignored. m_running is cleared only in the
    // finished handler.
    if (m_running)
        return;
    m_running = true;
    const ConnectionSettings settings = m_dados.connectionSettings();
    const Session &session = m_dados.session();
    // The reader, settings and date are copied here and captured by value, so the worker thread
    // reads no session object.
    const DueAccountsReader reader{session.CurrentUserLevel, session.CurrentUserRestricted, session.CurrentUserCode};
    const QDate today = m_dados.clock().today();
    // The result travels back through the thread's finished signal, delivered on this object's
    // thread; an alert gone in between simply never hears of it.
    auto result = std::make_shared<DueAccounts>();
    // The worker writes the shared result, and the finished handler reads it after the function
    // has returned.
    QThread *worker = QThread::create([result, settings, reader, today] { *result = readDueAccounts(settings, reader, today); });
    connect(worker, &QThread::finished, this, [this, result] {
        m_window.present(*result);
        m_running = false;
        Q_EMIT finished();
    });
    // The thread object deletes itself later, after finishing, whether or not the alert still
    // exists.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace quelvara::finance
