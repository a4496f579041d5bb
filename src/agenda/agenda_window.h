#pragma once
// What the daily and the weekly agenda windows share: the row of buttons, the specialist
// selector, "Atualização automática" and its refresh timer, the month calendar with the
// blocked-day label under it, the appointment data panel "Dados da Agenda" with its look-ups, the
// colour legend, the Tab-then-Enter key rule and the appointment reminder. Each window adds its
// grids and its loader.
#include "agenda/agenda_book.h"
#include "reports/report_layout.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvara {

class FieldBinding;
class QueryObject;
class RecordToolbar;
class TDmDialogos;
class TFrmImprimirAgenda;

class AgendaWindow : public QDialog, public AgendaView {
    Q_OBJECT
public:
    static constexpr auto Module = "agenda de consultas";

    AgendaWindow(AgendaBook &book, TDmDialogos &dialogos, QWidget *parent);
    ~AgendaWindow() override;

    // What the program plugs in (src/app): the patient window shown on the patient found (the
    // patients table stands on that patient, whose whole name is given), the agenda printing
    // window and the agenda settings window. Without an opener, the button or double click says
    // the feature is not available yet.
    void setPatientWindowOpener(std::function<void(const QString &name)> open) { m_openPatient = std::move(open); }
    // "Imprimir Período" opens it on the agenda's specialist. A printing run borrows the listing
    // the agenda shows: after each run, and when the printing window closes, the agenda loads
    // its own rows again (the daily window today's).
    void setPeriodPrintWindow(TFrmImprimirAgenda *window) { m_periodPrint = window; }
    void setSettingsOpener(std::function<void()> open) { m_openSettings = std::move(open); }
    // Shows a printout; by default the print preview (tests keep the layout instead).
    using ReportPresenter = std::function<void(const ReportLayout &)>;
    void setReportPresenter(ReportPresenter present) { m_present = std::move(present); }
    const ReportPresenter &reportPresenter() const { return m_present; }

    // AgendaView
    qlonglong selectedSpecialist() const override;
    QDate calendarDate() const override;
    void setCalendarDate(const QDate &date) override;
    void habilitadados(bool on) override;
    bool insurancePlanEmpty() const override;
    QString typedTime() const override;
    QString typedPatient() const override;
    QString typedReturnDate() const override;

    // Chooses a specialist in the selector without loading (false when not listed).
    bool selectSpecialist(qlonglong code);

    // The controls, by what they are.
    QPushButton *button(const QString &caption) const;
    QComboBox *specialistBox() const { return m_specialist; }
    QCheckBox *autoRefreshBox() const { return m_autoRefresh; }
    QCalendarWidget *calendar() const { return m_calendar; }
    QLabel *blockedLabel() const { return m_blocked; }
    QGroupBox *dataPanel() const { return m_panel; }
    QLineEdit *timeEdit() const { return m_time; }
    QLineEdit *patientEdit() const { return m_patient; }
    QLineEdit *phoneEdit() const { return m_phone; }
    QComboBox *insurancePlanBox() const { return m_insurancePlan; }
    QLineEdit *roomEdit() const { return m_room; }
    QLineEdit *membershipEdit() const { return m_membership; }
    QComboBox *statusBox() const { return m_status; }
    QLineEdit *returnVisitDateEdit() const { return m_returnVisitDate; }
    QCheckBox *returnVisitBox() const { return m_returnVisit; }
    QTimer &refreshTimer() { return m_refresh; }
    AgendaBook &book() const { return m_book; }

public Q_SLOTS:
    // "Atualizar": the patients table, the agenda table and the listings read again.
    void refreshRows();
    // "Imprimir Lembrete": the reminder of the agenda table's current row.
    void printReminder();
    virtual void printWeekAgenda() = 0;
    // The refresh timer: the agenda table's row and the listings read again, unless the row is
    // being typed into.
    void refreshFromServer();

protected:
    // Lays out the parts: the window puts them where its layout wants them.
    QWidget *topBar() const { return m_topBar; }
    QWidget *selectorBlock() const { return m_selectorBlock; }
    QWidget *legend() const { return m_legend; }
    TDmDados &dados() const;
    TDmDialogos &dialogos() const { return m_dialogos; }

    // The listings the window shows, read again keeping each grid on its row.
    virtual QList<QPair<QueryObject *, QTableView *>> listings() const = 0;
    void reread(QueryObject &listing, QTableView *grid);
    // Fills the selector with the specialists (health professionals); a restricted user's
    // selector is held on the user's own agenda.
    void fillSpecialists();
    // Opening routine steps shared by both windows.
    void selectSpecialistOfTable();
    void startOrStopTimer();
    // Positions the agenda table on the grid row's appointment.
    virtual void positionOn(QueryObject &listing, int row);
    // The patient window on the patient named, found by the beginning of the name; when not found
    // and alsoUnfiltered, the patients table's filter is lifted and the search made again. False
    // when nobody was found.
    bool showPatient(const QString &name, bool alsoUnfiltered);
    void present(const ReportLayout &layout);
    void notAvailable();
    // What a printing run of "Imprimir Período" leaves behind: the window's own rows again.
    virtual void afterPeriodPrint() { reloadShown(); }

    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void installKeyRule();

    bool m_settingUp = false; // the program is setting controls: their signals load nothing

private:
    void buildPanel();
    void fillPlans();
    void updatePatientNames(const QString &prefix);

    AgendaBook &m_book;
    TDmDialogos &m_dialogos;
    FieldBinding *m_binding;
    RecordToolbar *m_toolbar;
    QWidget *m_topBar;
    QWidget *m_selectorBlock;
    QWidget *m_legend;
    QComboBox *m_specialist;
    QCheckBox *m_autoRefresh;
    QCalendarWidget *m_calendar;
    QLabel *m_blocked;
    QGroupBox *m_panel;
    QLineEdit *m_time;
    QLineEdit *m_patient;
    QLineEdit *m_phone;
    QComboBox *m_insurancePlan;
    QLineEdit *m_room;
    QLineEdit *m_membership;
    QComboBox *m_status;
    QLineEdit *m_returnVisitDate;
    QCheckBox *m_returnVisit;
    std::function<void(const QVariant &)> m_writePlan;
    class PatientNames *m_names;
    QTimer m_refresh;
    std::function<void(const QString &)> m_openPatient;
    TFrmImprimirAgenda *m_periodPrint = nullptr;
    std::function<void()> m_openSettings;
    ReportPresenter m_present;
};

} // namespace quelvara
