#pragma once
// The due-date notice: once after the start of the day, the bills and receivables that are due
// (finance/due_accounts.h), read away from the interface thread and shown in one window beside
// the others — a scrollable list and a total for each — that neither takes the keyboard from the
// window being typed in nor holds anything up. Nothing due, nothing shown.
#include "finance/due_accounts.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QTableWidget;

namespace quelvara {
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class DueAccountsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DueAccountsWindow(QWidget *parent = nullptr);

    // Fills the lists and shows the window without activating it (again, when already shown).
    void present(const DueAccounts &due);

    QTableWidget *billsGrid() const { return m_billsGrid; }
    QTableWidget *receivablesGrid() const { return m_receivablesGrid; }
    QLabel *billsTotal() const { return m_billsTotal; }
    QLabel *receivablesTotal() const { return m_receivablesTotal; }

protected:
    bool event(QEvent *event) override;

private:
    // The window that was in use when the notice came, and its field, while the notice shows up.
    QPointer<QWidget> m_wasActive;
    QPointer<QWidget> m_wasFocused;

    QGroupBox *m_bills;
    QTableWidget *m_billsGrid;
    QLabel *m_billsTotal;
    QGroupBox *m_receivables;
    QTableWidget *m_receivablesGrid;
    QLabel *m_receivablesTotal;
};

// Reads the notice on a worker thread and presents it on the interface thread.
class DueAccountsAlert : public QObject {
    Q_OBJECT
public:
    // window: where the notice goes (owned by the caller, usually a child of the main window).
    DueAccountsAlert(TDmDados &dados, DueAccountsWindow &window, QObject *parent = nullptr);
    // Starts one reading (a reading still running is not started again).
    void start();
    bool running() const { return m_running; }

Q_SIGNALS:
    void finished();

private:
    TDmDados &m_dados;
    DueAccountsWindow &m_window;
    bool m_running = false;
};

} // namespace quelvara::finance
