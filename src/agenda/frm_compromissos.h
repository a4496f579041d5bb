#pragma once
// TFrmCompromissos, "Compromissos": the logged-in user's day planner — a month calendar, the day's
// quarter-hour lines in which the user types what he has to do, and for the current line the
// check boxes "Alerta" (the reminder asks about it around its time) and "Finalizado". F10 adds a
// line at a time of the user's choice, F11 deletes the current line.
#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QTableView;

namespace quelvara {

class DataGridModel;
class DialogService;
class FieldBinding;
class TDmDados;

class TFrmCompromissos : public QDialog {
    Q_OBJECT
public:
    TFrmCompromissos(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmCompromissos() override;
    static constexpr auto Module = "agenda de compromissos";

    QCalendarWidget *calendar() const { return m_calendar; }
    QTableView *grid() const { return m_grid; }
    QCheckBox *alerta() const { return m_alerta; }
    QCheckBox *finalizado() const { return m_finalizado; }
    // The day the lines shown belong to.
    QDate shownDay() const { return m_shownDay; }

public Q_SLOTS:
    // montacalendario for the logged-in user and the calendar's day.
    void montaDia();
    // F10: a new line for the shown day, its time typed first.
    void inserirLinha();
    // F11: the current line deleted, after the question.
    void excluirLinha();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Says why a save or delete failed when the person must know (another station, the server).
    void tellFailure();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QCalendarWidget *m_calendar;
    QTableView *m_grid;
    DataGridModel *m_model;
    FieldBinding *m_binding;
    QCheckBox *m_alerta;
    QCheckBox *m_finalizado;
    QDate m_shownDay;
    int m_newLineHook = 0;
};

} // namespace quelvara
