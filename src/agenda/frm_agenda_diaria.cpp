/*
 * The daily agenda window places the shared AgendaWindow pieces around a weekday label and one
 * grid over SqlAgenda. Calendar clicks load a day. Page and selection changes re-mark the month's
 * appointment days, and a change of specialist forces that re-marking. Handlers ignore signals
 * while m_settingUp is set. abrir prepares everything each time the program shows the window.
 */
#include "agenda/frm_agenda_diaria.h"

#include "agenda/agenda_grid.h"
#include "agenda/agenda_rules.h"
#include "agenda/frm_agenda_semanal.h"
#include "data/dm_dados.h"
#include "domain/clock.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace quelvara {

TFrmAgendaDiaria::TFrmAgendaDiaria(AgendaBook &book, TDmDialogos &dialogos, QWidget *parent)
    : AgendaWindow(book, dialogos, parent)
{
    setObjectName(QStringLiteral("TFrmAgendaDiaria"));
    setWindowTitle(QStringLiteral("Agenda"));

    m_weekday = new QLabel(this);
    m_weekday->setObjectName(QStringLiteral("LbDiaSemana"));
    QFont bold = m_weekday->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_weekday->setFont(bold);

    m_grid = createAgendaGrid(this, dados().SqlAgenda(), dados().clock(),
                              {{QStringLiteral("Data"), QStringLiteral("Data"), 106},
                               {QStringLiteral("Hora"), QStringLiteral("Hora"), 120},
                               {QStringLiteral("Paciente"), QStringLiteral("Paciente"), 384},
                               {QStringLiteral("Status"), QStringLiteral("Status"), 180},
                               {QStringLiteral("Convenio"), QStringLiteral("Convênio"), 120},
                               {QStringLiteral("Sala"), QStringLiteral("Sala"), 120}},
                              palette::SkyBlue);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    QPalette yellow = m_grid->palette();
    yellow.setColor(QPalette::Base, palette::LightYellow);
    m_grid->setPalette(yellow);
    m_grid->setMinimumHeight(150);

    auto *left = new QVBoxLayout;
    left->addWidget(selectorBlock());
    left->addWidget(calendar());
    left->addWidget(blockedLabel());
    left->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(dataPanel(), 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topBar());
    layout->addLayout(middle);
    layout->addWidget(m_weekday);
    layout->addWidget(m_grid, 1);
    layout->addWidget(legend());
    const QSize hint = minimumSizeHint();
    // The size is fixed, at least 1087 × 578, or larger if the layout's minimum hint requires it.
    setFixedSize(qMax(1087, hint.width()), qMax(578, hint.height()));

    QCalendarWidget *cal = calendar();
    // Only a click or activation loads a day. Selection and page changes just re-mark the month,
    // which does nothing while the month stays the same.
    connect(cal, &QCalendarWidget::clicked, this, [this] {
        if (!m_settingUp)
            reloadShown();
    });
    connect(cal, &QCalendarWidget::activated, this, [this] {
        if (!m_settingUp)
            reloadShown();
    });
    connect(cal, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_settingUp)
            marcadias();
    });
    connect(cal, &QCalendarWidget::currentPageChanged, this, [this] {
        if (!m_settingUp)
            marcadias();
    });
    // The specialist changes but the month does not, so the marks are forced. The day shown is not
    // reloaded here.
    connect(specialistBox(), &QComboBox::activated, this, [this] {
        if (!m_settingUp)
            marcadias(true);
    });
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &index) { positionOn(dados().SqlAgenda(), index.row()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        QueryObject &listing = dados().SqlAgenda();
        showPatient(listing.bufferedValue(index.row(), listing.fieldIndex(QStringLiteral("Paciente"))).toString(), false);
    });
    installKeyRule();
}

QList<QPair<QueryObject *, QTableView *>> TFrmAgendaDiaria::listings() const
{
    return {{&dados().SqlAgenda(), m_grid}};
}

// Spontaneous shows come from the window system, for example when the window is restored, and skip
// abrir. Shows requested by the program run it.
void TFrmAgendaDiaria::showEvent(QShowEvent *event)
{
    AgendaWindow::showEvent(event);
    if (!event->spontaneous())
        abrir();
}

// The order matters. The listing's condition is cleared before the specialist and today are chosen
// and the day is loaded. The patient edit is cleared while m_settingUp is set, so handlers that
// check the flag ignore the change.
void TFrmAgendaDiaria::abrir()
{
    TDmDados &d = dados();
    d.SqlAgenda().setCondition(Filter());
    fillSpecialists();
    selectSpecialistOfTable();
    setCalendarDate(d.clock().today());
    reloadShown();
    d.TblAgenda().refresh();
    m_settingUp = true;
    patientEdit()->clear();
    m_settingUp = false;
    startOrStopTimer();
    // Resetting the marked month to 1900 makes the following marcadias treat the shown month as
    // new and mark it.
    m_markedMonth = QDate(1900, 1, 1);
    marcadias();
    blockedLabel()->clear();
}

void TFrmAgendaDiaria::reloadShown()
{
    const QDate date = calendarDate();
    // loadDay reports whether the day is blocked, and the data panel is enabled only when it is
    // not.
    const bool blocked = book().loadDay(selectedSpecialist(), date, dados().SqlAgenda());
    habilitadados(!blocked);
    m_weekday->setText(diadasemana(date));
}

void TFrmAgendaDiaria::afterPeriodPrint()
{
    setCalendarDate(dados().clock().today());
    reloadShown();
}

// For example, if February 2015 is marked and March is shown, February's 28 days lose their
// format, March's days with appointments turn bold, and March becomes the marked month. Showing
// the same month again without force changes nothing.
void TFrmAgendaDiaria::marcadias(bool force)
{
    QCalendarWidget *cal = calendar();
    const QDate shown(cal->yearShown(), cal->monthShown(), 1);
    if (force || shown.year() != m_markedMonth.year() || shown.month() != m_markedMonth.month()) {
        for (int day = 1; day <= m_markedMonth.daysInMonth(); ++day)
            cal->setDateTextFormat(QDate(m_markedMonth.year(), m_markedMonth.month(), day), QTextCharFormat());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        for (const QDate &day : book().daysWithAppointments(selectedSpecialist(), shown))
            cal->setDateTextFormat(day, bold);
    }
    m_markedMonth = shown;
}

void TFrmAgendaDiaria::printWeekAgenda()
{
    {
        // A weekly window of its own, so that the one of the menu keeps its week.
        TFrmAgendaSemanal week(book(), dialogos(), this);
        week.setReportPresenter(reportPresenter());
        week.abrir();
        week.setCalendarDate(calendarDate());
        week.reloadShown();
        week.selectSpecialist(selectedSpecialist());
        // Reloading a second time loads the week for the specialist chosen on the line before.
        week.reloadShown();
        week.printWeekAgenda();
    }
    // The week's listings used this window's query: the day is read again.
    dados().SqlAgenda().setCondition(Filter());
    reloadShown();
}

} // namespace quelvara
