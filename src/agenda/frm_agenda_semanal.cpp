/*
 * The weekly agenda window shows seven columns, Monday to Sunday, each with a caption and a grid
 * over one of SqlAgenda to SqlAgenda6. The Monday listing is shared with the daily window. The
 * calendar's date picks the week, book().loadWeek fills it, and preparadia greys out and disables
 * the blocked days. Clicking a row in another column moves the calendar to that day before
 * positioning. The context menu unbooks or replicates the row through book().
 */
#include "agenda/frm_agenda_semanal.h"

#include "agenda/agenda_grid.h"
#include "agenda/agenda_reports.h"
#include "agenda/agenda_rules.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/dialog_service.h"
#include "widgets/dm_dialogos.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

namespace {
// These are the captions used before any week is loaded, Monday first, matching column index 0.
// preparadia replaces them.
const char *DesignCaptions[] = {"Segunda-Feira", "Terça-Feira", "Quarta-Feira", "Quinta-Feira",
                                "Sexta-Feira",   "Sábado",      "Domingo"};
const char *GridNames[] = {"DBGrid1", "DBGrid3", "DBGrid4", "DBGrid5", "DBGrid6", "DBGrid7", "DBGrid8"};
} // namespace

TFrmAgendaSemanal::TFrmAgendaSemanal(AgendaBook &book, TDmDialogos &dialogos, QWidget *parent)
    : AgendaWindow(book, dialogos, parent)
    , m_area(new QWidget(this))
    , m_editedDay(new QLabel(this))
{
    setObjectName(QStringLiteral("TFrmAgendaSemanal"));
    setWindowTitle(QStringLiteral("Agenda Semanal"));
    blockedLabel()->clear();

    // Seven days side by side, the whole week in sight: no scrolling to reach the weekend.
    QWidget *week = m_area;
    auto *days = new QHBoxLayout(week);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(2);
    for (int i = 0; i < 7; ++i) {
        auto *column = new QVBoxLayout;
        m_captions[i] = new QLabel(QString::fromUtf8(DesignCaptions[i]), week);
        m_captions[i]->setObjectName(QStringLiteral("LbDia%1").arg(i + 1));
        QFont bold = m_captions[i]->font();
        bold.setBold(true);
        m_captions[i]->setFont(bold);
        // Each column has only two columns, the hour and the patient, so that all seven grids fit
        // side by side.
        m_grids[i] = createAgendaGrid(
            week, dayListing(i), dados().clock(),
            {{QStringLiteral("Hora"), QStringLiteral("Hora"), 62}, {QStringLiteral("Paciente"), QStringLiteral("Paciente"), 94}},
            palette::MoneyGreen, GridWidths::Narrow);
        QTableView *grid = m_grids[i];
        grid->setObjectName(QString::fromLatin1(GridNames[i]));
        grid->setMinimumWidth(120);
        grid->setShowGrid(false);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // Capturing the grid makes the menu act on the column that was right-clicked.
        connect(grid, &QTableView::customContextMenuRequested, this, [this, grid](const QPoint &at) { popupMenu(grid, at); });
        // i is captured by value, so each column positions on its own day's listing.
        connect(grid, &QTableView::clicked, this,
                [this, i](const QModelIndex &index) { positionOn(dayListing(i), index.row()); });
        connect(grid, &QTableView::doubleClicked, this, [this, i](const QModelIndex &index) {
            QueryObject &listing = dayListing(i);
            const QString name = listing.bufferedValue(index.row(), listing.fieldIndex(QStringLiteral("Paciente"))).toString();
            // Unlike the daily window, this window says so when the patient is not found.
            if (!showPatient(name, true))
                this->book().dialogs().message(QStringLiteral("Não foi possível localizar o paciente no cadastro"));
        });
        column->addWidget(m_captions[i]);
        column->addWidget(grid, 1);
        days->addLayout(column);
    }
    m_area->setObjectName(QStringLiteral("ScrollBox1"));
    m_area->setMinimumHeight(329);

    auto *left = new QVBoxLayout;
    left->addWidget(selectorBlock());
    left->addWidget(calendar());
    left->addWidget(blockedLabel());
    left->addStretch();
    m_editedDay->setObjectName(QStringLiteral("LbDiaEditado"));
    QFont bold = m_editedDay->font();
    bold.setBold(true);
    m_editedDay->setFont(bold);
    auto *panelColumn = new QVBoxLayout;
    panelColumn->addWidget(m_editedDay);
    panelColumn->addWidget(dataPanel());
    panelColumn->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(panelColumn, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topBar());
    layout->addLayout(middle);
    layout->addWidget(m_area, 1);
    layout->addWidget(legend());
    const QSize hint = minimumSizeHint();
    // The size is fixed, at least 1089 × 636, or larger if the layout's minimum hint requires it.
    setFixedSize(qMax(1089, hint.width()), qMax(636, hint.height()));

    QCalendarWidget *cal = calendar();
    // Only a click or activation reloads the week. This window does not mark the month's days.
    connect(cal, &QCalendarWidget::clicked, this, [this] {
        if (!m_settingUp)
            reloadShown();
    });
    connect(cal, &QCalendarWidget::activated, this, [this] {
        if (!m_settingUp)
            reloadShown();
    });
    installKeyRule();
}

// Indexes 0 to 5 map to their own listings; any other index, negative or above 5, gives
// SqlAgenda6.
QueryObject &TFrmAgendaSemanal::dayListing(int day) const
{
    TDmDados &d = dados();
    switch (day) {
    case 0:
        return d.SqlAgenda();
    case 1:
        return d.SqlAgenda1();
    case 2:
        return d.SqlAgenda2();
    case 3:
        return d.SqlAgenda3();
    case 4:
        return d.SqlAgenda4();
    case 5:
        return d.SqlAgenda5();
    default:
        return d.SqlAgenda6();
    }
}

QList<QPair<QueryObject *, QTableView *>> TFrmAgendaSemanal::listings() const
{
    QList<QPair<QueryObject *, QTableView *>> all;
    for (int i = 0; i < 7; ++i)
        all.append({&dayListing(i), m_grids[i]});
    return all;
}

void TFrmAgendaSemanal::showEvent(QShowEvent *event)
{
    AgendaWindow::showEvent(event);
    if (!event->spontaneous())
        abrir();
}

// The columns are first drawn for the week the calendar showed before, or today's week if no date
// is set. reloadShown then draws them again for today's week.
void TFrmAgendaSemanal::abrir()
{
    TDmDados &d = dados();
    fillSpecialists();
    selectSpecialistOfTable();
    const QDate before = calendarDate();
    const QDate monday = mondayOfWeek(before.isValid() ? before : d.clock().today());
    const QList<QDate> blocked = book().blockedDays(selectedSpecialist(), monday, monday.addDays(6));
    for (int i = 0; i < 7; ++i)
        preparadia(i, monday.addDays(i), blocked.contains(monday.addDays(i)));
    setCalendarDate(d.clock().today());
    reloadShown();
    d.TblAgenda().refresh();
    m_settingUp = true;
    patientEdit()->clear();
    m_settingUp = false;
    startOrStopTimer();
}

// A blocked day gets a Light3D background and caption, a disabled grid, and " (bloqueado)" after
// the weekday. Any other day goes back to white and black.
void TFrmAgendaSemanal::preparadia(int day, const QDate &date, bool blocked)
{
    QTableView *grid = m_grids[day];
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, blocked ? palette::Light3D : QColor(Qt::white));
    grid->setPalette(p);
    grid->setEnabled(!blocked);
    QLabel *caption = m_captions[day];
    QPalette c = caption->palette();
    c.setColor(QPalette::WindowText, blocked ? palette::Light3D : QColor(Qt::black));
    caption->setPalette(c);
    caption->setText(diadasemana(date) + (blocked ? QStringLiteral(" (bloqueado)") : QString()));
}

// A specialist name is passed only when the code is above 0. The result carries each column's
// date, whether it is blocked, and whether the selected date is blocked.
void TFrmAgendaSemanal::reloadShown()
{
    const qlonglong especialista = selectedSpecialist();
    QList<QueryObject *> queries;
    for (int i = 0; i < 7; ++i)
        queries << &dayListing(i);
    const WeekLoad load =
        book().loadWeek(especialista, especialista > 0 ? specialistBox()->currentText() : QString(), calendarDate(), queries);
    for (int i = 0; i < 7; ++i)
        preparadia(i, load.days[i], load.blocked[i]);
    showEditedDay(load.selectedBlocked);
}

// The column is found by comparing listing addresses. For example, with the calendar on Tuesday
// the 10th, a click in the Friday column gives Monday the 9th plus 4, the 13th. The calendar moves
// to the 13th, and book() is told to edit that day before the row is positioned.
void TFrmAgendaSemanal::positionOn(QueryObject &listing, int row)
{
    const QDate monday = mondayOfWeek(calendarDate());
    bool dayChanged = false;
    for (int i = 0; i < 7; ++i) {
        if (&dayListing(i) != &listing)
            continue;
        const QDate day = monday.addDays(i);
        if (day != calendarDate()) {
            setCalendarDate(day);
            book().editDay(selectedSpecialist(), day);
            dayChanged = true;
        }
        break;
    }
    AgendaWindow::positionOn(listing, row);
    // The blocked state is read again only when the day changed. Otherwise the label and panel
    // keep their current state.
    if (dayChanged)
        showEditedDay(book().databloqueada(selectedSpecialist(), calendarDate()));
}

// The label reads "Dia: " followed by the weekday and the formatted date.
void TFrmAgendaSemanal::showEditedDay(bool blocked)
{
    const QDate day = calendarDate();
    m_editedDay->setText(QStringLiteral("Dia: %1, %2").arg(diadasemana(day), dateText(day)));
    habilitadados(!blocked);
    // A day without rows leaves nothing to edit until "Novo".
    if (!blocked && !dados().TblAgenda().hasCurrentRow())
        dataPanel()->setEnabled(false);
}

void TFrmAgendaSemanal::printWeekAgenda()
{
    const QDate monday = mondayOfWeek(calendarDate());
    QList<WeekDayText> days;
    for (int i = 0; i < 7; ++i)
        days << weekDayText(dayListing(i), monday.addDays(i),
                            [this](qlonglong especialista, const QDate &day) { return book().databloqueada(especialista, day); });
    // The specialist as the listings name him: Monday's first row, or (a week that starts
    // without appointments) the first day that has one, or the name the listings select by.
    QString especialista;
    // first() is called on every listing, even after a name is found. The first listing with a
    // current row supplies the name.
    for (int i = 0; i < 7; ++i) {
        QueryObject &listing = dayListing(i);
        listing.first();
        if (especialista.isEmpty() && listing.currentIndex() >= 0)
            especialista = listing.value(QStringLiteral("Especialista")).toString();
    }
    // With no appointments all week, a restricted user's own name is used; otherwise the name in
    // the specialist box is used.
    if (especialista.isEmpty())
        especialista =
            dados().session().CurrentUserRestricted ? dados().session().CurrentUserName : specialistBox()->currentText();
    present(weekReport(readClinicData(dados()), especialista, days));
}

void TFrmAgendaSemanal::popupMenu(QTableView *grid, const QPoint &at)
{
    // A right-click on a row makes that row current and positions on it. A click on empty space
    // opens the menu on whatever row is already current.
    const QModelIndex index = grid->indexAt(at);
    if (index.isValid()) {
        grid->setCurrentIndex(index);
        for (const auto &[listing, g] : listings())
            if (g == grid)
                positionOn(*listing, index.row());
    }
    QAction *chosen = dialogos().PpAgenda.exec(grid->viewport()->mapToGlobal(at));
    // exec returns null when the menu is closed without a choice. Actions are told apart by their
    // object name.
    if (!chosen)
        return;
    if (chosen->objectName() == QLatin1String("Desmarcar"))
        unbook();
    else if (chosen->objectName() == QLatin1String("Replicar"))
        replicate();
}

void TFrmAgendaSemanal::unbook()
{
    book().unbook(*this);
}

void TFrmAgendaSemanal::replicate()
{
    book().replicate(*this);
}

} // namespace quelvara
