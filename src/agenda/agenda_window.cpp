/*
 * Builds the controls that the daily and weekly agenda windows share and connects them to the
 * appointment book (AgendaBook), which decides what each command does and reads the window back
 * through the AgendaView methods. The constructor and buildPanel create the controls;
 * fillSpecialists, selectSpecialistOfTable and startOrStopTimer are the opening steps. While
 * m_settingUp is true, a change made by the program reloads nothing. Reading again ("Atualizar",
 * the 20-second timer) goes through listings(), which each window supplies, and reread keeps every
 * grid on its appointment and scroll position. One event filter carries the Tab-then-Enter rule,
 * the patient look-up keys and the grid-to-table positioning.
 */
#include "agenda/agenda_window.h"

#include "agenda/agenda_grid.h"
#include "agenda/agenda_reports.h"
#include "agenda/agenda_rules.h"
#include "agenda/frm_imprimir_agenda.h"
#include "data/dm_dados.h"
#include "domain/clinic_locale.h"
#include "domain/clock.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

// The names the patient field offers while it is typed into: the first patients whose name
// begins with the text, read by the name's index.
class PatientNames : public QObject {
public:
    // The edit is the parent, so the model and completer are deleted with it.
    PatientNames(TDmDados &dados, QLineEdit *edit)
        : QObject(edit)
        , m_dados(dados)
        , m_model(new QStringListModel(this))
        , m_completer(new QCompleter(m_model, this))
    {
        // The popup shows the model's list as it is: the query has already filtered by prefix, so
        // the completer does no filtering of its own.
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        // The query returns up to 20 names; past the 12 visible, the popup scrolls.
        m_completer->setMaxVisibleItems(12);
        edit->setCompleter(m_completer);
    }
    QCompleter *completer() const { return m_completer; }
    void update(const QString &prefix)
    {
        // When the query fails (q empty), the list is replaced by an empty one, so no stale names
        // stay offered.
        QStringList names;
        auto q =
            m_dados.runner().run(QStringLiteral("SELECT `Nome` FROM `pacientes` WHERE `Nome` LIKE ? ORDER BY `Nome` LIMIT 20"),
                                 {likePattern(prefix, true)});
        while (q && q->next())
            names << q->value(0).toString();
        m_model->setStringList(names);
    }

private:
    TDmDados &m_dados;
    QStringListModel *m_model;
    QCompleter *m_completer;
};

// Creates every shared control. The data panel and colour legend come from buildPanel and
// createColourLegend. The specialist and plan lists stay empty until fillSpecialists runs.
AgendaWindow::AgendaWindow(AgendaBook &book, TDmDialogos &dialogos, QWidget *parent)
    : QDialog(parent)
    , m_book(book)
    , m_dialogos(dialogos)
    , m_binding(new FieldBinding(book.dados().TblAgenda(), this))
{
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    setFont(verdana);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, palette::SkyBlue);
    setPalette(sky);
    setAutoFillBackground(true);

    // The row of buttons -------------------------------------------------------------------------
    m_topBar = new QWidget(this);
    m_toolbar = new RecordToolbar(
        book.dados().TblAgenda(), book.dialogs(), this,
        {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Cancelar, RecordToolbar::Excluir, RecordToolbar::Atualizar});
    // startNew may refuse to start a row, so the focus moves only when the agenda table really is
    // inserting.
    m_toolbar->setAction(RecordToolbar::Novo, [this] {
        m_book.startNew(*this);
        // A new appointment is typed from the panel's first field on (after the toolbar has put
        // the cursor in the window's first field).
        if (m_book.dados().TblAgenda().state() == TableObject::State::Insert)
            QTimer::singleShot(0, m_time, [this] { m_time->setFocus(Qt::TabFocusReason); });
    });
    m_toolbar->setAction(RecordToolbar::Salvar, [this] { m_book.save(*this); });
    m_toolbar->setAction(RecordToolbar::Cancelar, [this] { m_book.cancel(*this); });
    m_toolbar->setAction(RecordToolbar::Excluir, [this] { m_book.remove(*this); });
    m_toolbar->setAction(RecordToolbar::Atualizar, [this] { refreshRows(); });
    QPushButton *periodo = m_toolbar->addButton(QStringLiteral("Imprimir Período"));
    periodo->setObjectName(QStringLiteral("BtImprimirPeriodo"));
    // The after-print callback is attached before openFor and removed once it returns.
    connect(periodo, &QPushButton::clicked, this, [this] {
        if (!m_periodPrint)
            return notAvailable();
        m_periodPrint->afterPrint = [this] { afterPeriodPrint(); };
        m_periodPrint->openFor(selectedSpecialist());
        m_periodPrint->afterPrint = nullptr;
    });
    QPushButton *semanal = m_toolbar->addButton(QStringLiteral("Imprimir Agenda Semanal"));
    semanal->setObjectName(QStringLiteral("BtImprimirSemanal"));
    connect(semanal, &QPushButton::clicked, this, &AgendaWindow::printWeekAgenda);
    QPushButton *sair = m_toolbar->addButton(QStringLiteral("Sair"));
    sair->setObjectName(QStringLiteral("BtSair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::close);
    auto *configuracoes = new QPushButton(QStringLiteral("Configurações"), m_topBar);
    configuracoes->setObjectName(QStringLiteral("BtConfiguracoes"));
    // Whatever the settings window does, the shown rows are loaded again when the opener returns.
    connect(configuracoes, &QPushButton::clicked, this, [this] {
        if (!m_openSettings)
            return notAvailable();
        m_openSettings();
        reloadShown(); // blocked days may have changed
    });
    auto *lembrete = new QPushButton(QStringLiteral("Imprimir Lembrete"), m_topBar);
    lembrete->setObjectName(QStringLiteral("BtImprimirLembrete"));
    connect(lembrete, &QPushButton::clicked, this, &AgendaWindow::printReminder);
    auto *top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_toolbar);
    top->addStretch();
    top->addWidget(configuracoes);
    top->addWidget(lembrete);
    // Flat buttons, as the windows were drawn: clicked, never focused, so that Enter (and the
    // Enter that follows a Tab) never presses one.
    for (QPushButton *b : m_topBar->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    // Specialist, automatic refresh, calendar ------------------------------------------------------
    m_selectorBlock = new QWidget(this);
    m_specialist = new QComboBox(m_selectorBlock);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    m_specialist->setMinimumContentsLength(24);
    m_specialist->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_autoRefresh = new QCheckBox(QStringLiteral("Atualização automática"), m_selectorBlock);
    m_autoRefresh->setObjectName(QStringLiteral("CkAtualizacaoAutomatica"));
    auto *selectorLayout = new QVBoxLayout(m_selectorBlock);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    auto *specialistLabel = new QLabel(QStringLiteral("Selecione o Especialista"), m_selectorBlock);
    specialistLabel->setBuddy(m_specialist);
    selectorLayout->addWidget(specialistLabel);
    selectorLayout->addWidget(m_specialist);
    selectorLayout->addWidget(m_autoRefresh);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_calendar->setLocale(clinicLocale());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    m_blocked = new QLabel(this);
    m_blocked->setObjectName(QStringLiteral("LbBloqueio"));
    m_blocked->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_blocked->setWordWrap(true);
    m_blocked->hide(); // shown only for a blocked day, so that the grid below keeps its place

    buildPanel();
    m_legend = createColourLegend(this);

    // 20000 ms: while "Atualização automática" is on and the window is visible, the listings are
    // read again every 20 seconds.
    m_refresh.setObjectName(QStringLiteral("Timer1"));
    m_refresh.setInterval(20000);
    connect(&m_refresh, &QTimer::timeout, this, &AgendaWindow::refreshFromServer);
    connect(m_autoRefresh, &QCheckBox::toggled, this, [this] { startOrStopTimer(); });
    // activated is emitted only for a choice made by the user; m_settingUp also keeps a load from
    // starting while the program fills the selector.
    connect(m_specialist, &QComboBox::activated, this, [this] {
        if (!m_settingUp)
            reloadShown();
    });
    // The default presenter previews over this window; setReportPresenter replaces it.
    m_present = [this](const ReportLayout &layout) { showPreview(layout, this); };
}

AgendaWindow::~AgendaWindow() = default;

TDmDados &AgendaWindow::dados() const
{
    return m_book.dados();
}

// Tab moves through the fields in the order they are created here, so a new field must be created
// where it belongs in that order, not where it is placed in the grid.
void AgendaWindow::buildPanel()
{
    TDmDados &d = dados();
    m_panel = new QGroupBox(QStringLiteral("Dados da Agenda"), this);
    m_panel->setObjectName(QStringLiteral("PnDados"));

    // Created in reading order, row by row: Tab follows it.
    m_time = new QLineEdit(m_panel);
    m_time->setObjectName(QStringLiteral("EdHora"));
    m_time->setInputMask(QStringLiteral("99:99;_"));
    m_time->setMaxLength(5);
    m_binding->bind(m_time, QStringLiteral("Hora"));

    m_patient = new QLineEdit(m_panel);
    m_patient->setObjectName(QStringLiteral("EdPaciente"));
    m_patient->setMaxLength(255);
    m_binding->bind(m_patient, QStringLiteral("Paciente"));
    m_names = new PatientNames(d, m_patient);
    // textEdited is emitted only for user edits, never for setText, so putting the capitals back
    // does not fire this again. setText moves the cursor to the end, hence the saved position. The
    // names are then looked up and the book is told of the patient typed.
    connect(m_patient, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // Typed letters become capitals, as patient names are kept (names shown keep theirs).
        const QString text = typed.toUpper();
        if (text != typed) {
            const int cursor = m_patient->cursorPosition();
            m_patient->setText(text);
            m_patient->setCursorPosition(cursor);
            m_binding->write(QStringLiteral("Paciente"), text);
        }
        updatePatientNames(text);
        m_book.patientChosen(text);
    });
    // A name picked from the popup is written to the table and reported to the book as the chosen
    // patient.
    connect(m_names->completer(), qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &name) {
        m_binding->write(QStringLiteral("Paciente"), name);
        m_book.patientChosen(name);
    });
    // The filter opens the list on Insert and reports leaving the field.
    m_patient->installEventFilter(this);

    m_phone = new QLineEdit(m_panel);
    m_phone->setObjectName(QStringLiteral("EdTelefone"));
    m_phone->setMaxLength(255);
    m_binding->bind(m_phone, QStringLiteral("Telefone"));

    m_insurancePlan = new QComboBox(m_panel);
    m_insurancePlan->setObjectName(QStringLiteral("CbConvenio"));
    m_insurancePlan->setMinimumContentsLength(18);
    // The display half of the binding: a null code clears the selection, and a code not in the
    // list also gives index -1 (blank). The returned writer stores a code in the table.
    m_writePlan = m_binding->bindCustom(m_insurancePlan, QStringLiteral("Convenio"), [this](const QVariant &code) {
        m_insurancePlan->setCurrentIndex(code.isNull() ? -1 : m_insurancePlan->findData(code.toLongLong()));
    });
    // The chosen plan's code goes into the row first, then the book hears of it together with the
    // patient typed.
    connect(m_insurancePlan, &QComboBox::activated, this, [this](int index) {
        m_writePlan(m_insurancePlan->itemData(index));
        m_book.insurancePlanChosen(m_patient->text(), m_insurancePlan->itemData(index).toLongLong());
    });
    m_insurancePlan->installEventFilter(this);

    m_room = new QLineEdit(m_panel);
    m_room->setObjectName(QStringLiteral("EdSala"));
    m_room->setMaxLength(30);
    m_binding->bind(m_room, QStringLiteral("Sala"));

    m_membership = new QLineEdit(m_panel);
    m_membership->setObjectName(QStringLiteral("EdMatricula"));
    m_membership->setMaxLength(200);
    m_binding->bind(m_membership, QStringLiteral("Matricula"));

    m_status = new QComboBox(m_panel);
    m_status->setObjectName(QStringLiteral("CbStatus"));
    m_status->setEditable(true);
    // Editable: a status outside the offered list can also be typed, up to 100 characters.
    m_status->addItems(agendaStatuses());
    m_status->lineEdit()->setMaxLength(100);
    m_binding->bind(m_status, QStringLiteral("Status"));

    m_returnVisitDate = new QLineEdit(m_panel);
    m_returnVisitDate->setObjectName(QStringLiteral("EdRetornoData"));
    m_returnVisitDate->setInputMask(QStringLiteral("99/99/9999;_"));
    m_returnVisitDate->setMaxLength(10);
    m_binding->bind(m_returnVisitDate, QStringLiteral("RetornoData"));

    m_returnVisit = new QCheckBox(QStringLiteral("Retorno"), m_panel);
    m_returnVisit->setObjectName(QStringLiteral("CkRetorno"));
    m_binding->bind(m_returnVisit, QStringLiteral("Retorno"));

    auto *grid = new QGridLayout(m_panel);
    const auto label = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, m_panel);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Horário"), m_time), 0, 0);
    grid->addWidget(m_time, 0, 1);
    grid->addWidget(label(QStringLiteral("Paciente"), m_patient), 0, 2);
    // Patient, plan and membership span columns 3 to 5; the stretch values below share spare width
    // 1:2:1 among columns 1, 3 and 5.
    grid->addWidget(m_patient, 0, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Telefone"), m_phone), 1, 0);
    grid->addWidget(m_phone, 1, 1);
    grid->addWidget(label(QStringLiteral("Convênio"), m_insurancePlan), 1, 2);
    grid->addWidget(m_insurancePlan, 1, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Sala"), m_room), 2, 0);
    grid->addWidget(m_room, 2, 1);
    grid->addWidget(label(QStringLiteral("Matrícula"), m_membership), 2, 2);
    grid->addWidget(m_membership, 2, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Status"), m_status), 3, 0);
    grid->addWidget(m_status, 3, 1);
    grid->addWidget(label(QStringLiteral("Retorno em"), m_returnVisitDate), 3, 2);
    grid->addWidget(m_returnVisitDate, 3, 3);
    grid->addWidget(m_returnVisit, 3, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 1);
}

// Plan codes are stored as qlonglong item data, the same type the panel's binding looks up with
// findData.
void AgendaWindow::fillPlans()
{
    m_insurancePlan->clear();
    auto q = dados().runner().run(QStringLiteral("SELECT `Codigo`, `Nome` FROM `convenios` ORDER BY `Nome`"));
    while (q && q->next())
        m_insurancePlan->addItem(q->value(1).toString(), q->value(0).toLongLong());
}

void AgendaWindow::updatePatientNames(const QString &prefix)
{
    m_names->update(prefix);
}

// The previous choice is kept by code: when that specialist is no longer listed, findData gives
// -1, nothing is selected and selectedSpecialist() returns 0.
void AgendaWindow::fillSpecialists()
{
    m_settingUp = true;
    const qlonglong previous = selectedSpecialist();
    m_specialist->clear();
    auto q =
        dados().runner().run(QStringLiteral("SELECT `Codigo`, `Nome` FROM `especialistas` WHERE `Saude` = 1 ORDER BY `Nome`"));
    while (q && q->next())
        m_specialist->addItem(q->value(1).toString(), q->value(0).toLongLong());
    m_specialist->setCurrentIndex(m_specialist->findData(previous));
    // The plan list was rebuilt, so the binding shows the current row again and the plan box finds
    // its item in the new list.
    fillPlans();
    m_binding->refresh();
    const Session &session = dados().session();
    // A restricted user cannot change the specialist.
    m_specialist->setEnabled(!session.CurrentUserRestricted);
    m_settingUp = false;
}

void AgendaWindow::selectSpecialistOfTable()
{
    const Session &session = dados().session();
    // A restricted user works on his own agenda only.
    const qlonglong code = session.CurrentUserRestricted
                               ? qlonglong(session.CurrentUserCode)
                               : dados().TblEspecialistas().value(QStringLiteral("Codigo")).toLongLong();
    m_settingUp = true;
    // A code not in the list leaves the selector with no selection.
    m_specialist->setCurrentIndex(m_specialist->findData(code));
    m_settingUp = false;
}

bool AgendaWindow::selectSpecialist(qlonglong code)
{
    // When the code is not listed, the selector is left as it was.
    const int index = m_specialist->findData(code);
    if (index < 0)
        return false;
    m_settingUp = true;
    m_specialist->setCurrentIndex(index);
    m_settingUp = false;
    return true;
}

void AgendaWindow::startOrStopTimer()
{
    // The timer runs only while the box is checked and the window visible; hideEvent stops it too.
    if (m_autoRefresh->isChecked() && isVisible())
        m_refresh.start();
    else
        m_refresh.stop();
}

// AgendaView ---------------------------------------------------------------------------------------

qlonglong AgendaWindow::selectedSpecialist() const
{
    // 0 stands for no specialist selected.
    return m_specialist->currentIndex() < 0 ? 0 : m_specialist->currentData().toLongLong();
}

QDate AgendaWindow::calendarDate() const
{
    return m_calendar->selectedDate();
}

void AgendaWindow::setCalendarDate(const QDate &date)
{
    // The previous flag is restored rather than cleared, so a call made during fillSpecialists
    // (flag true) leaves it true.
    const bool settingUp = m_settingUp;
    m_settingUp = true;
    m_calendar->setSelectedDate(date);
    m_settingUp = settingUp;
}

void AgendaWindow::habilitadados(bool on)
{
    // off: the red label shows the blocked-day message, the panel is disabled and the fields are
    // greyed; on: the label is hidden and the fields turn white again.
    m_blocked->setText(on ? QString() : QStringLiteral("data bloqueada para especialista."));
    m_blocked->setVisible(!on);
    m_panel->setEnabled(on);
    for (QWidget *field : std::initializer_list<QWidget *>{m_time, m_patient, m_phone, m_insurancePlan, m_room, m_membership,
                                                           m_status, m_returnVisitDate}) {
        QPalette p = field->palette();
        p.setColor(QPalette::Base, on ? QColor(Qt::white) : palette::Light3D);
        field->setPalette(p);
    }
}

bool AgendaWindow::insurancePlanEmpty() const
{
    // An item with empty text counts as no plan as well.
    return m_insurancePlan->currentIndex() < 0 || m_insurancePlan->currentText().isEmpty();
}

QString AgendaWindow::typedTime() const
{
    return m_time->text();
}

QString AgendaWindow::typedPatient() const
{
    return m_patient->text();
}

QString AgendaWindow::typedReturnDate() const
{
    return m_returnVisitDate->text();
}

QPushButton *AgendaWindow::button(const QString &caption) const
{
    // Exact, case-sensitive match on the caption; the first match wins, and none gives nullptr.
    for (QPushButton *b : m_topBar->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Commands -------------------------------------------------------------------------------------------

void AgendaWindow::reread(QueryObject &listing, QTableView *grid)
{
    // The current appointment's code and the scroll position are kept before reopening. With no
    // current row nothing is relocated, and without a grid no scroll position is kept.
    const QVariant code = listing.currentIndex() >= 0 ? listing.value(QStringLiteral("Codigo")) : QVariant();
    const int scrolled = grid ? grid->verticalScrollBar()->value() : 0;
    // When the listing fails to open, the position is left alone.
    if (!listing.open())
        return;
    if (!code.isNull())
        listing.locate(QStringLiteral("Codigo"), code);
    if (grid)
        grid->verticalScrollBar()->setValue(scrolled);
}

void AgendaWindow::refreshRows()
{
    TDmDados &d = dados();
    // Unlike the timer, "Atualizar" also reads the patients table again.
    d.TblPacientes().refresh();
    // A row being typed into stays as typed (read again it would be saved first).
    if (!d.TblAgenda().isEditing())
        d.TblAgenda().refresh();
    for (const auto &[listing, grid] : listings())
        reread(*listing, grid);
}

void AgendaWindow::refreshFromServer()
{
    // Not under another window of this one (the patient window, a preview), whose work the
    // listings must not change; the row being typed into stays as typed.
    QWidget *modal = QApplication::activeModalWidget();
    // Running while this window is itself the active modal window is allowed; only a different
    // modal window blocks it.
    if (!isVisible() || (modal && modal != this))
        return;
    if (!dados().TblAgenda().isEditing())
        dados().TblAgenda().refresh();
    for (const auto &[listing, grid] : listings())
        reread(*listing, grid);
}

void AgendaWindow::positionOn(QueryObject &listing, int row)
{
    // The grid row's code is read from the listing's buffered row. A row without a code leaves the
    // agenda table where it was.
    const QVariant code = listing.bufferedValue(row, listing.fieldIndex(QStringLiteral("Codigo")));
    if (!code.isNull())
        dados().TblAgenda().locate(QStringLiteral("Codigo"), code);
}

bool AgendaWindow::showPatient(const QString &name, bool alsoUnfiltered)
{
    if (!m_openPatient) {
        notAvailable();
        return true;
    }
    TableObject &patients = dados().TblPacientes();
    // An empty name is never searched, so it gives false.
    bool found = !name.isEmpty() && patients.locate(QStringLiteral("Nome"), name, {true, true});
    if (!found && alsoUnfiltered && !name.isEmpty()) {
        // The filter stays lifted after the search, whether the patient is found or not.
        patients.clearFilter();
        found = patients.locate(QStringLiteral("Nome"), name, {true, true});
    }
    if (found)
        m_openPatient(patients.text(QStringLiteral("Nome")));
    return found;
}

void AgendaWindow::printReminder()
{
    TableObject &agenda = dados().TblAgenda();
    // The reminder uses the current agenda row's date, time and specialist, plus the clinic data
    // read from the database.
    present(reminderReport(readClinicData(dados()), agenda.value(QStringLiteral("Data")).toDate(),
                           agenda.value(QStringLiteral("Hora")).toTime(), agenda.text(QStringLiteral("EspecialistaNome"))));
}

void AgendaWindow::present(const ReportLayout &layout)
{
    // With no presenter set, the printout is dropped.
    if (m_present)
        m_present(layout);
}

void AgendaWindow::notAvailable()
{
    m_book.dialogs().information(QString::fromUtf8(ApplicationTitle),
                                 QStringLiteral("Este recurso ainda não está disponível nesta versão."));
}

void AgendaWindow::hideEvent(QHideEvent *event)
{
    // The timer stops first, so no refresh runs on a hidden window.
    m_refresh.stop();
    // What was typed and not saved goes with the window.
    dados().TblAgenda().cancel();
    QDialog::hideEvent(event);
}

void AgendaWindow::installKeyRule()
{
    // Only widgets that exist at the call get the filter, so it must run after all of the window's
    // controls are built.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool AgendaWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A Tab typed anywhere in the window is followed by an Enter, where the Tab took the cursor.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier)
            QTimer::singleShot(0, this, [] {
                if (QWidget *focused = QApplication::focusWidget()) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                    QApplication::sendEvent(focused, &press);
                    QApplication::sendEvent(focused, &release);
                }
            });
        // Insert reloads the names for the current text and opens the popup; returning true keeps
        // the key out of the edit.
        if (watched == m_patient && key->key() == Qt::Key_Insert) {
            updatePatientNames(m_patient->text());
            m_names->completer()->complete();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // A key released in a grid (arrows, page keys) puts the agenda table on its row.
        for (const auto &[listing, grid] : listings())
            if (watched == grid && grid->currentIndex().isValid())
                positionOn(*listing, grid->currentIndex().row());
    } else if (event->type() == QEvent::FocusOut) {
        // While the popup is open the focus has gone to it, not away from the field, so
        // patientLeft is not reported for a pick from the list.
        if (watched == m_patient && !m_patient->completer()->popup()->isVisible())
            m_book.patientLeft(m_patient->text());
        else if (watched == m_insurancePlan && m_insurancePlan->currentIndex() >= 0)
            m_book.insurancePlanChosen(m_patient->text(), m_insurancePlan->currentData().toLongLong());
    }
    // Every event, handled or not, except Insert in the patient field, goes on to the normal
    // handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace quelvara
