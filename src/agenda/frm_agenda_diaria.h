#pragma once
// TFrmAgendaDiaria, "Agenda": one specialist's appointments of one day — the receptionist's main
// screen. A month calendar picks the day (days with appointments in bold), the grid shows the
// day's listing in its colours, the data panel books and edits the row the grid stands on.
#include "agenda/agenda_window.h"

class QTableView;

namespace quelvara {

class TFrmAgendaDiaria : public AgendaWindow {
    Q_OBJECT
public:
    TFrmAgendaDiaria(AgendaBook &book, TDmDialogos &dialogos, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QLabel *weekdayLabel() const { return m_weekday; }
    // The month whose days are marked now (the first of the month; 01/01/1900 before any).
    QDate markedMonth() const { return m_markedMonth; }

    // The opening routine, run each time the window is shown.
    void abrir();
    // The day loader (MonthCalendar1Click).
    void reloadShown() override;
    // The month marks of the month the calendar shows (marcadias); force: even the same month.
    void marcadias(bool force = false);

public Q_SLOTS:
    void printWeekAgenda() override;

protected:
    void showEvent(QShowEvent *event) override;
    QList<QPair<QueryObject *, QTableView *>> listings() const override;
    // Back on today after each printing run of "Imprimir Período".
    void afterPeriodPrint() override;

private:
    QTableView *m_grid;
    QLabel *m_weekday;
    QDate m_markedMonth{1900, 1, 1};
};

} // namespace quelvara
