#pragma once
// TFrmAgendaSemanal, "Agenda Semanal": one specialist's week, Monday to Sunday, in seven grids
// side by side, with the data panel and commands of the daily window, the popup menu "Desmarcar"
// / "Replicar" on the grids, and the printable week overview.
#include "agenda/agenda_window.h"

#include <array>

class QLabel;
class QTableView;

namespace quelvara {

class TFrmAgendaSemanal : public AgendaWindow {
    Q_OBJECT
public:
    TFrmAgendaSemanal(AgendaBook &book, TDmDialogos &dialogos, QWidget *parent = nullptr);

    // DBGrid1 (Monday) ... DBGrid8 (Sunday), with their day captions and listing queries.
    QTableView *dayGrid(int day) const { return m_grids[day]; }
    QLabel *dayCaption(int day) const { return m_captions[day]; }
    QueryObject &dayListing(int day) const;
    QWidget *weekArea() const { return m_area; }
    // The day the data panel edits: the calendar's day, or the day of the grid last clicked.
    QLabel *editedDayLabel() const { return m_editedDay; }

    // The opening routine, run each time the window is shown.
    void abrir();
    // The week loader (MonthCalendar1Click).
    void reloadShown() override;
    // One day's grid and caption: grey, disabled and "(bloqueado)" when the day is blocked.
    void preparadia(int day, const QDate &date, bool blocked);

public Q_SLOTS:
    void printWeekAgenda() override;
    // The popup menu's commands, on the agenda row last positioned from a grid.
    void unbook();
    void replicate();

protected:
    void showEvent(QShowEvent *event) override;
    QList<QPair<QueryObject *, QTableView *>> listings() const override;
    // A row of another day's grid makes that day the one edited.
    void positionOn(QueryObject &listing, int row) override;

private:
    void popupMenu(QTableView *grid, const QPoint &at);
    // The panel follows the agenda table: enabled on a row (or a new one), disabled on none.
    void showEditedDay(bool blocked);

    std::array<QTableView *, 7> m_grids{};
    std::array<QLabel *, 7> m_captions{};
    QWidget *m_area;
    QLabel *m_editedDay;
};

} // namespace quelvara
