/*
 * Carries the appointment book's operations over the data module's shared agenda table. Loaders
 * restrict that table and open listing queries for a day or a week, first writing a specialist's
 * free slots when the day is still empty. Commands such as save, unbook and replicate drive the
 * table's current row through insert, edit and post. Each post fires the hooks registered in the
 * constructor: before-edit records the previous patient, before-save asks its questions and then
 * guardBooking takes the day's server lock and opens a transaction, and after-save or save-failed
 * ends it. State set during a post (m_declined, m_lastCommitted, m_rebooked, m_agreed) is read
 * back by save once post returns, so save resets it before posting.
 */
#include "agenda/agenda_book.h"

#include "agenda/agenda_rules.h"
#include "agenda/blocked_days.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "domain/slot_times.h"
#include "widgets/dialog_service.h"

#include <QCryptographicHash>

namespace quelvara {

namespace {

const QString Agenda = QStringLiteral("agenda");

// True when any character is a digit. A field holding only separators or spaces therefore counts
// as nothing typed, while one holding a digit must then parse.
bool hasDigit(const QString &text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

// Runs to the end of a scope: the suspended hook comes back however replication ends.
template <typename F>
class Finally {
public:
    explicit Finally(F f)
        : m_f(std::move(f))
    {
    }
    // Runs the stored callable on destruction, so that callable must not throw.
    ~Finally() { m_f(); }

private:
    F m_f;
};

} // namespace

// Asked in two places with No as the default: by save before posting, for bookings already
// visible, and by guardBooking for bookings found under the lock.
const QString AgendaBook::DoubleBookingQuestion = QStringLiteral("encontrei um agendamento para o mesmo horário.  prossigo");

// Asked by beforeAppointmentSave when an edit empties the patient of a row that had one.
QString AgendaBook::removalQuestion(const QString &paciente)
{
    return QStringLiteral("Confirma a remoção do paciente ") + paciente + QStringLiteral(" deste horário da agenda?");
}

// The number passed is the return window read from config, so with 30 the text names 30 days.
QString AgendaBook::returnVisitQuestion(int dias)
{
    return QStringLiteral("Encontrada uma consulta há menos de ") + QString::number(dias) +
           QStringLiteral(" dias.  Deseja agendar como retorno?");
}

// The day lock ------------------------------------------------------------------------------------

AgendaDayLock::AgendaDayLock(const SqlRunner &runner, QString database)
    : m_runner(runner)
    , m_database(std::move(database))
{
}

// Gives the lock back when the object goes, so an early return from gerahorarios never leaves the
// day held.
AgendaDayLock::~AgendaDayLock()
{
    release();
}

// Gives the same name on every station for the same database, specialist and day. The 16-character
// prefix plus the 40 hex digits of the SHA-1 make 56 characters, under the 64 limit whatever the
// database name's length.
QString AgendaDayLock::lockName(const QString &database, qlonglong especialista, const QDate &data)
{
    // Lock names are shared by every database of the server and may be 64 characters long.
    const QByteArray key = QStringLiteral("%1/%2/%3").arg(database).arg(especialista).arg(data.toString(Qt::ISODate)).toUtf8();
    return QStringLiteral("quelvara.agenda.") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

// Only a result of 1 from GET_LOCK counts as held. A timeout gives 0, and an error gives NULL,
// which reads as 0. m_name is set only on success, so release does nothing after a failed acquire.
bool AgendaDayLock::acquire(qlonglong especialista, const QDate &data, int timeoutSeconds)
{
    // Any name held before is given back first: each object holds at most one name, and release
    // depends on that.
    release();
    const QString name = lockName(m_database, especialista, data);
    auto q = m_runner.run(QStringLiteral("SELECT GET_LOCK(?, ?)"), {name, timeoutSeconds});
    if (!q || !q->next() || q->value(0).toInt() != 1)
        return false;
    m_name = name;
    return true;
}

// Does nothing when no name is held. The RELEASE_LOCK result is not read, and the name is cleared
// either way, so the next acquire starts clean.
void AgendaDayLock::release()
{
    if (m_name.isEmpty())
        return;
    m_runner.run(QStringLiteral("SELECT RELEASE_LOCK(?)"), {m_name});
    m_name.clear();
}

// The book ----------------------------------------------------------------------------------------

AgendaBook::AgendaBook(TDmDados &dados, DialogService &dialogs)
    : m_dados(dados)
    , m_dialogs(dialogs)
    , m_writeLock(dados.runner(), dados.connectionSettings().database)
{
    // Every hook id goes into m_hooks so the destructor can switch them all off; each lambda
    // captures this.
    TableObject &agenda = dados.TblAgenda();
    m_hooks << agenda.addBeforeEdit([this](TableObject &t) { return beforeAppointmentEdit(t); });
    // The before-save id is also kept on its own, so replicate can disable and re-enable just that
    // hook.
    m_beforeSaveHook = agenda.addBeforeSave([this](TableObject &t) { return beforeAppointmentSave(t); });
    m_hooks << m_beforeSaveHook;
    m_hooks << agenda.addSaveFailed([this](TableObject &t) { return appointmentSaveFailed(t); });
    m_hooks << agenda.addAfterSave([this](TableObject &t) { return afterAppointmentSave(t); });
}

// A write still open is rolled back and its lock given back first. Only then are the hooks, which
// capture this, switched off, so the table does not call into a destroyed book.
AgendaBook::~AgendaBook()
{
    endWrite(false);
    for (int id : std::as_const(m_hooks))
        m_dados.TblAgenda().setHookEnabled(id, false);
}

// A failed query counts as not blocked, just as when no bloqueio_agenda row matches.
bool AgendaBook::databloqueada(qlonglong especialista, const QDate &data) const
{
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Codigo` FROM `bloqueio_agenda` WHERE `Data` = ? AND `Especialista` = ? LIMIT 1"),
        {data, especialista});
    return q && q->next();
}

// A failed look-up gives an empty list, so every day reads as not blocked.
QList<QDate> AgendaBook::blockedDays(qlonglong especialista, const QDate &from, const QDate &to) const
{
    const auto days = blockedDaysOf(m_dados.runner(), especialista, from, to);
    return days ? QList<QDate>(days->cbegin(), days->cend()) : QList<QDate>();
}

// Reads Excessao from whichever row the specialists table stands on; it does not locate the
// specialist itself.
bool AgendaBook::horarioexcecao(const QString &hora)
{
    return quelvara::horarioexcecao(hora, m_dados.TblEspecialistas().text(QStringLiteral("Excessao")));
}

// Gives nullopt when the query fails, so each caller chooses how to read "unknown".
std::optional<bool> AgendaBook::dayHasRows(qlonglong especialista, const QDate &data) const
{
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Codigo` FROM `agenda` WHERE `Especialista` = ? AND `Data` = ? LIMIT 1"),
                                  {especialista, data});
    if (!q)
        return std::nullopt;
    return q->next();
}

// Checks the day cheaply, then under the day's lock checks it again, then writes every slot in one
// transaction.
void AgendaBook::gerahorarios(qlonglong especialista, const QDate &data)
{
    TableObject &specialists = m_dados.TblEspecialistas();
    // The locate also moves the specialists table to this specialist, and the fields read below
    // come from that row.
    if (especialista <= 0 || !data.isValid() || !specialists.locate(QStringLiteral("Codigo"), especialista))
        return;
    // First look, without the lock: a day that already has rows costs no lock, and so does one
    // whose check fails (read as having rows).
    if (dayHasRows(especialista, data).value_or(true))
        return;
    if (specialists.value(QStringLiteral("AgendaFixa")).toInt() != 1)
        return;
    const QList<QTime> times =
        freeSlotTimes(specialists.value(QStringLiteral("Inicio")).toTime(), specialists.value(QStringLiteral("Termino")).toTime(),
                      specialists.text(QStringLiteral("Intervalo")), specialists.text(QStringLiteral("Excessao")));
    if (times.isEmpty())
        return;

    TableObject &agenda = m_dados.TblAgenda();
    // When a pending agenda edit cannot be brought back to browse mode it is dropped, so append
    // starts from a clean state.
    if (agenda.isEditing() && !agenda.checkBrowseMode())
        agenda.cancel();
    // One station writes the day: under the day's lock the day is looked at again, and written
    // whole in one transaction when it is still empty.
    const SqlRunner &runner = m_dados.runner();
    AgendaDayLock lock(runner, m_dados.connectionSettings().database);
    // A lock taken inside an already open transaction would come after that transaction began
    // reading, so generation is skipped then. It is also skipped when another station holds the
    // day past the timeout.
    if (runner.inTransaction() || !lock.acquire(especialista, data))
        return;
    // Declared after the lock, so it is destroyed first: any return before commit rolls back while
    // the day is still locked.
    Transaction transaction(runner);
    // Second look, under the lock: a station that waited finds the rows the holder committed and
    // writes nothing.
    if (!transaction.isOpen() || dayHasRows(especialista, data).value_or(true))
        return;
    // Each post runs the hooks, but guardBooking returns at once here: a transaction is open, and
    // the patient is empty.
    for (const QTime &slot : times) {
        if (!agenda.append())
            continue;
        agenda.setValue(QStringLiteral("Especialista"), especialista);
        agenda.setValue(QStringLiteral("Data"), data);
        agenda.setValue(QStringLiteral("Hora"), slot);
        agenda.setValue(QStringLiteral("Retorno"), 0);
        agenda.setValue(QStringLiteral("Convenio"), 1);
        agenda.setValue(QStringLiteral("Status"), QString::fromUtf8(StatusAguardando));
        agenda.setValue(QStringLiteral("Paciente"), QStringLiteral(""));
        agenda.post(); // a slot that cannot be written is left out; the others go on
    }
    transaction.commit();
}

// Loaders -----------------------------------------------------------------------------------------

Filter AgendaBook::agendaOwner(qlonglong especialista) const
{
    // A restricted user always sees their own agenda, whatever specialist is passed. With no
    // specialist, the filter is Codigo = 0, the empty view.
    const Session &session = m_dados.session();
    if (session.CurrentUserRestricted)
        return Filter::equals(QStringLiteral("Especialista"), session.CurrentUserCode);
    if (especialista > 0)
        return Filter::equals(QStringLiteral("Especialista"), especialista);
    return Filter::equals(QStringLiteral("Codigo"), 0);
}

// Makes the same three-way choice as agendaOwner, but qualifies the specialist column with the
// agenda table for the listing query; Codigo stays unqualified.
Filter AgendaBook::listingOwner(qlonglong especialista) const
{
    const Session &session = m_dados.session();
    if (session.CurrentUserRestricted)
        return Filter::equals(QStringLiteral("agenda.Especialista"), session.CurrentUserCode);
    if (especialista > 0)
        return Filter::equals(QStringLiteral("agenda.Especialista"), especialista);
    return Filter::equals(QStringLiteral("Codigo"), 0);
}

bool AgendaBook::loadDay(qlonglong especialista, const QDate &data, QueryObject &listagem)
{
    // The block test is taken before the free slots are written; slots are generated whether or
    // not the day is blocked.
    const bool blocked = databloqueada(especialista, data);
    gerahorarios(especialista, data);
    editDay(especialista, data);
    listagem.setCondition(Filter::equals(QStringLiteral("Data"), data) && listingOwner(especialista));
    listagem.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")});
    listagem.open();
    return blocked;
}

void AgendaBook::editDay(qlonglong especialista, const QDate &data)
{
    TableObject &agenda = m_dados.TblAgenda();
    const Filter day = Filter::equals(QStringLiteral("Data"), data) && agendaOwner(especialista);
    // setFilter fails when a pending change cannot be saved; the change is then cancelled and the
    // filter applied again.
    if (!agenda.setFilter(day)) {
        agenda.cancel(); // a pending change that could not be saved is dropped, and the day read
        agenda.setFilter(day);
    }
}

// Matches the listing's Especialista column against a name, not a code as agendaOwner does: the
// session user's name for a restricted user, else the nome passed.
void AgendaBook::carregadiasemana(QueryObject &listagem, const QDate &data, qlonglong especialista, const QString &nome) const
{
    const Session &session = m_dados.session();
    Filter owner;
    if (session.CurrentUserRestricted)
        owner = Filter::equals(QStringLiteral("Especialista"), session.CurrentUserName);
    else if (especialista > 0)
        owner = Filter::equals(QStringLiteral("Especialista"), nome);
    else
        owner = Filter::equals(QStringLiteral("Codigo"), 0);
    listagem.setCondition(Filter::equals(QStringLiteral("Data"), data) && owner);
    listagem.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")});
    listagem.open();
}

WeekLoad AgendaBook::loadWeek(qlonglong especialista, const QString &nomeEspecialista, const QDate &data,
                              const QList<QueryObject *> &listagens)
{
    WeekLoad load;
    // For a Wednesday, monday is two days earlier and the week runs from it through the following
    // Sunday, six days after it.
    const QDate monday = mondayOfWeek(data);
    // The block test of each day of the week (the calendar's day among them), in one query.
    const QList<QDate> blocked = blockedDays(especialista, monday, monday.addDays(6));
    // The calendar's day always lies in that week, so its block state comes from the same single
    // query.
    load.selectedBlocked = blocked.contains(data);
    for (int i = 0; i < 7; ++i) {
        load.days << monday.addDays(i);
        load.blocked << blocked.contains(load.days.last());
    }
    gerahorarios(especialista, data);
    // The data panel edits the calendar's day: never a row of another date that no grid shows.
    editDay(especialista, data);
    // Loads at most seven listings: with fewer, the later days are left unloaded, and any listings
    // past seven are ignored.
    for (int i = 0; i < listagens.size() && i < 7; ++i)
        carregadiasemana(*listagens[i], load.days[i], especialista, nomeEspecialista);
    return load;
}

QList<QDate> AgendaBook::daysWithAppointments(qlonglong especialista, const QDate &mes) const
{
    QList<QDate> days;
    // Any day of a 30-day month gives day 1 through day 30, and BETWEEN includes both ends. A
    // failed query gives an empty list.
    const QDate first(mes.year(), mes.month(), 1);
    const QDate last(mes.year(), mes.month(), first.daysInMonth());
    auto q =
        m_dados.runner().run(QStringLiteral("SELECT `Data` FROM `agenda` WHERE `Especialista` = ? AND `Data` BETWEEN ? AND ? "
                                            "GROUP BY `Data` ORDER BY `Data`"),
                             {especialista, first, last});
    while (q && q->next())
        days << q->value(0).toDate();
    return days;
}

// The save procedure ------------------------------------------------------------------------------

std::optional<AgendaBook::Bookings> AgendaBook::bookedAt(const QVariant &especialista, const QDate &data, const QTime &hora,
                                                         const QVariant &exceptCode) const
{
    // Finds only booked rows (non-empty patient) at exactly this specialist, day and time. The
    // result maps each code to its patient, or is nullopt when the query fails.
    QString sql = QStringLiteral("SELECT `Codigo`, `Paciente` FROM `agenda` WHERE `Especialista` = ? AND `Data` = ? AND "
                                 "`Hora` = ? AND `Paciente` <> ''");
    QVariantList binds{especialista, data, hora};
    // A null or zero code, as for a row being inserted, excludes nothing; any other code leaves
    // the row being saved out of its own check.
    if (!exceptCode.isNull() && exceptCode.toLongLong() != 0) {
        sql += QStringLiteral(" AND `Codigo` <> ?");
        binds << exceptCode;
    }
    auto q = m_dados.runner().run(sql, binds);
    if (!q)
        return std::nullopt;
    Bookings found;
    while (q->next())
        found.insert(q->value(0).toLongLong(), q->value(1).toString());
    return found;
}

bool AgendaBook::writePatient(const QString &name, const QString &field, const QVariant &value)
{
    if (name.isEmpty())
        return false;
    TableObject &patients = m_dados.TblPacientes();
    // Finds the first patient whose name begins with the given text, ignoring case.
    if (!patients.locate(QStringLiteral("Nome"), name, {true, true}))
        return false;
    if (patients.edit() && patients.setValue(field, value) && patients.post())
        return true;
    // A failed edit or post is cancelled, so the patients table is not left in edit mode.
    patients.cancel();
    return false;
}

// Reads the first config row's Retorno. With no row, or a failed query, it gives nullopt and no
// return-visit question is asked.
std::optional<int> AgendaBook::returnWindowDays() const
{
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Retorno` FROM `config` LIMIT 1"));
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toInt();
}

// Validates the panel, checks for visible double bookings and posts the row, whose hooks then take
// the lock, check and commit. Afterwards it records a return visit and offers to book the next
// one.
void AgendaBook::save(AgendaView &view)
{
    TableObject &agenda = m_dados.TblAgenda();
    const qlonglong especialista = view.selectedSpecialist();
    const QString horaTexto = view.typedTime();
    const QTime hora = timeFromText(horaTexto);
    // The checks run in a fixed order: plan, specialist, time, patient, return date. The first one
    // missing stops with its question, and nothing is written.
    if (view.insurancePlanEmpty()) {
        m_dialogs.message(QStringLiteral("qual o convênio?"));
        return;
    }
    if (especialista <= 0) {
        m_dialogs.message(QStringLiteral("qual o especialista?"));
        return;
    }
    // A time that is not a time is asked for again, like a missing one: it cannot be saved.
    if (!hasDigit(horaTexto) || !hora.isValid()) {
        m_dialogs.message(QStringLiteral("qual o horário?"));
        return;
    }
    if (view.typedPatient().isEmpty()) {
        m_dialogs.message(QStringLiteral("qual o paciente?"));
        return;
    }
    const QString retornoTexto = view.typedReturnDate();
    // An empty return date (no digit) is allowed; only a typed date that does not parse stops the
    // save.
    if (hasDigit(retornoTexto) && !dateFromText(retornoTexto).isValid()) {
        m_dialogs.message(QStringLiteral("'%1' não é uma data válida").arg(retornoTexto));
        return;
    }
    // A blocked calendar day disables the data panel and stops before anything is written.
    if (databloqueada(especialista, view.calendarDate())) {
        m_dialogs.message(QStringLiteral("data bloqueada para o especialista."));
        view.habilitadados(false);
        return;
    }
    view.habilitadados(true);
    // The patient is marked active before the row is posted, whatever the post then does.
    writePatient(view.typedPatient(), QStringLiteral("Ativo"), 1);

    if (agenda.isEditing()) {
        if (!agenda.value(QStringLiteral("Data")).toDate().isValid())
            agenda.setValue(QStringLiteral("Data"), view.calendarDate());
        if (agenda.state() == TableObject::State::Insert)
            agenda.setValue(QStringLiteral("Status"), QString::fromUtf8(StatusAguardando));
        if (agenda.value(QStringLiteral("Hora")).toTime() != hora)
            agenda.setValue(QStringLiteral("Hora"), hora);
    }

    // The bookings at the same time that the person sees now and agrees to book beside; one that
    // another station saves meanwhile is asked about again when the row is written.
    m_agreed.clear();
    // A row being inserted has no code yet, so bookedAt excludes nothing.
    const QVariant ownCode =
        agenda.isEditing() && agenda.state() == TableObject::State::Insert ? QVariant() : agenda.value(QStringLiteral("Codigo"));
    // The time is cut to whole minutes, so 14:30:45 is checked as 14:30:00.
    if (const auto booked = bookedAt(agenda.value(QStringLiteral("Especialista")), agenda.value(QStringLiteral("Data")).toDate(),
                                     QTime(hora.hour(), hora.minute()), ownCode);
        booked && !booked->isEmpty()) {
        // A No stops here: nothing is posted, and the row stays in edit as typed.
        if (!m_dialogs.question(DoubleBookingQuestion, DefaultAnswer::No))
            return;
        // guardBooking skips these exact code/patient pairs, so the person is not asked about them
        // again.
        m_agreed = *booked;
    }

    // The hooks set these during post, so stale values from an earlier save must not survive.
    m_declined = false;
    m_rebooked.reset();
    const bool posted = agenda.post();
    m_agreed.clear();
    endWrite(false); // nothing may stay locked, whatever the save did
    if (m_declined)
        return; // "No" to a booking saved meanwhile: the row stays as typed
    // What was saved: the row, or the new row the booking went into.
    const auto saved = [&](const char *field) {
        return m_rebooked ? m_rebooked->value(QString::fromLatin1(field)) : agenda.value(QString::fromLatin1(field));
    };
    // The save counts only when the post succeeded and the after-save commit held, or when rebook
    // committed a new row. Otherwise any pending edit is dropped and the view reloaded.
    if (!(posted && m_lastCommitted) && !m_rebooked) {
        if (agenda.isEditing())
            agenda.cancel();
        view.reloadShown();
        return;
    }
    m_dialogs.notice(QStringLiteral("Registro Salvo"));

    const QString paciente = saved("Paciente").toString();
    // A saved return visit writes its date into the patient's Retorno field.
    if (saved("Retorno").toInt() == 1)
        writePatient(paciente, QStringLiteral("Retorno"), saved("Data"));

    const QDate retornoData = saved("RetornoData").toDate();
    // A return visit cannot be booked on a day blocked for the specialist: said before anything
    // of it is written, and the view stays on the day saved.
    if (retornoData.isValid() && databloqueada(saved("Especialista").toLongLong(), retornoData)) {
        m_dialogs.message(QStringLiteral("a consulta de retorno não foi agendada: %1 é uma data bloqueada para o especialista.")
                              .arg(dateText(retornoData)));
        view.reloadShown();
        return;
    }
    // On Yes, it moves the calendar, reloads, writes the return date to the patient, and leaves a
    // new row in insert. That row is prefilled with specialist, date, plan, patient and Retorno =
    // 1, but no time, for the person to finish.
    if (retornoData.isValid() && m_dialogs.question(QStringLiteral("posso agendar a consulta de retorno?"), DefaultAnswer::Yes)) {
        const QVariant rowSpecialist = saved("Especialista");
        const QVariant plan = saved("Convenio");
        view.setCalendarDate(retornoData);
        view.reloadShown();
        writePatient(paciente, QStringLiteral("Retorno"), retornoData);
        if (agenda.insert()) {
            agenda.setValue(QStringLiteral("Especialista"), rowSpecialist);
            agenda.setValue(QStringLiteral("Data"), retornoData);
            agenda.setValue(QStringLiteral("Convenio"), plan);
            agenda.setValue(QStringLiteral("Paciente"), paciente);
            agenda.setValue(QStringLiteral("Retorno"), 1);
            agenda.setValue(QStringLiteral("Status"), QString::fromUtf8(StatusAguardando));
        }
        m_dialogs.message(QStringLiteral("finalize o preenchimento dos dados"));
        return;
    }
    view.reloadShown();
}

// Tests the block before the specialist, so a blocked day disables the panel even when no
// specialist is chosen.
void AgendaBook::startNew(AgendaView &view)
{
    const qlonglong especialista = view.selectedSpecialist();
    if (databloqueada(especialista, view.calendarDate())) {
        m_dialogs.message(QStringLiteral("data bloqueada para o especialista."));
        view.habilitadados(false);
        return;
    }
    view.habilitadados(true);
    if (especialista <= 0) {
        m_dialogs.warning(QString::fromUtf8(ApplicationTitle), QStringLiteral("informe primeiro o nome do especialista"));
        return;
    }
    TableObject &agenda = m_dados.TblAgenda();
    // Any pending change is dropped before the new row begins.
    agenda.cancel();
    if (!agenda.insert())
        return;
    agenda.setValue(QStringLiteral("Convenio"), 1);
    agenda.setValue(QStringLiteral("Retorno"), 0);
    agenda.setValue(QStringLiteral("Especialista"), especialista);
    // When save posts a row that is still in insert state, it replaces this Status with
    // StatusAguardando.
    agenda.setValue(QStringLiteral("Status"), QString::fromUtf8(StatusAguardandoNovo));
}

void AgendaBook::remove(AgendaView &view)
{
    TableObject &agenda = m_dados.TblAgenda();
    // Deletes only on Yes; the view reloads either way.
    if (m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        agenda.remove();
    view.reloadShown();
}

void AgendaBook::cancel(AgendaView &view)
{
    m_dados.TblAgenda().cancel();
    view.reloadShown();
}

// edit records the current patient through the before-edit hook. The post then runs before-save,
// which sees the patient emptied and asks the removal question too, resetting Convenio to 1 on
// Yes. guardBooking returns at once because the patient is empty.
void AgendaBook::unbook(AgendaView &view)
{
    TableObject &agenda = m_dados.TblAgenda();
    if (!agenda.hasCurrentRow() || !m_dialogs.question(QStringLiteral("confirma a desmarcação desta consulta?"), DefaultAnswer::No))
        return;
    if (agenda.edit() && agenda.setValue(QStringLiteral("Paciente"), QStringLiteral("")))
        agenda.post();
    // Nothing normally remains to end here, but no lock may stay held whatever the post did.
    endWrite(false);
    // A post that failed leaves the row in edit; that change is dropped.
    if (agenda.isEditing())
        agenda.cancel();
    view.reloadShown();
}

void AgendaBook::replicate(AgendaView &view)
{
    TableObject &agenda = m_dados.TblAgenda();
    if (!agenda.hasCurrentRow() ||
        !m_dialogs.question(QStringLiteral("confirma a replicação deste horário para o paciente selecionado?"), DefaultAnswer::Yes))
        return;
    const QString caption = QStringLiteral("quelvara pro");
    const auto ate =
        m_dialogs.input(caption, QStringLiteral("informe até qual data deseja-se replicar esta consulta (dd/mm/aaaa)"));
    if (!ate)
        return;
    const auto intervalo =
        m_dialogs.input(caption, QStringLiteral("informe o intervalo em dias entre as consultas a serem agendadas"));
    if (!intervalo)
        return;
    // A pending edit that cannot be brought back to browse mode stops everything before any value
    // is copied. The check comes before the hook is disabled, so that pending post still runs with
    // it.
    if (agenda.isEditing() && !agenda.checkBrowseMode())
        return;
    const QVariant especialista = agenda.value(QStringLiteral("Especialista"));
    const QVariant hora = agenda.value(QStringLiteral("Hora"));
    const QVariant paciente = agenda.value(QStringLiteral("Paciente"));
    const QVariant matricula = agenda.value(QStringLiteral("Matricula"));
    const QVariant sala = agenda.value(QStringLiteral("Sala"));
    const QVariant convenio = agenda.value(QStringLiteral("Convenio"));
    const QDate data = agenda.value(QStringLiteral("Data")).toDate();

    // No row written here is asked about return visits; the hook comes back however this ends.
    m_dados.TblAgenda().setHookEnabled(m_beforeSaveHook, false);
    m_beforeSaveEnabled = false;
    // Declared right after the hook is disabled, so every return below re-enables it.
    const Finally restore([this] {
        m_dados.TblAgenda().setHookEnabled(m_beforeSaveHook, true);
        m_beforeSaveEnabled = true;
    });

    const QDate fim = dateFromText(*ate);
    bool isNumber = false;
    const int passo = intervalo->trimmed().toInt(&isNumber);
    // A text that is not a date or a whole number stops here with its message; so does an
    // interval below one day, which would never reach the end date. Nothing is written.
    if (!fim.isValid()) {
        m_dialogs.message(QStringLiteral("'%1' não é uma data válida").arg(ate->trimmed()));
        return;
    }
    if (!isNumber || passo < 1) {
        m_dialogs.message(QStringLiteral("o intervalo deve ser um número inteiro de dias, de 1 em diante"));
        return;
    }
    if (!data.isValid())
        return;
    // From day D with passo 7 and fim at D+28, rows are written for D+7, D+14, D+21 and D+28. The
    // end date is included, and D itself is never copied.
    for (QDate d = data.addDays(passo); d <= fim; d = d.addDays(passo)) {
        if (!agenda.insert())
            return;
        agenda.setValue(QStringLiteral("Especialista"), especialista);
        agenda.setValue(QStringLiteral("Hora"), hora);
        agenda.setValue(QStringLiteral("Convenio"), convenio);
        agenda.setValue(QStringLiteral("Paciente"), paciente);
        agenda.setValue(QStringLiteral("Matricula"), matricula);
        agenda.setValue(QStringLiteral("Sala"), sala);
        agenda.setValue(QStringLiteral("Data"), d);
        agenda.setValue(QStringLiteral("Retorno"), 0);
        agenda.setValue(QStringLiteral("Status"), QString::fromUtf8(StatusAguardando));
        // The failed insert is cancelled and the loop stops, with no success message and no
        // reload.
        if (!agenda.post()) {
            agenda.cancel();
            return; // the rows written stay
        }
    }
    m_dialogs.message(QStringLiteral("consultas agendadas com sucesso"));
    view.reloadShown();
}

// Look-ups of the data panel ----------------------------------------------------------------------

void AgendaBook::patientChosen(const QString &texto)
{
    TableObject &agenda = m_dados.TblAgenda();
    // An empty field names no patient (as a prefix it would match the first of them all).
    if (texto.isEmpty() || !agenda.isEditing())
        return;
    TableObject &patients = m_dados.TblPacientes();
    // Matches the first patient whose name begins with the text, ignoring case.
    if (!patients.locate(QStringLiteral("Nome"), texto, {true, true}))
        return;
    QueryObject &plans = m_dados.SqlPacConv();
    plans.setCondition(Filter::equals(QStringLiteral("pac_conv.Paciente"), patients.value(QStringLiteral("Codigo"))));
    plans.setOrder({QStringLiteral("Convenio")});
    // Plans are sorted by Convenio, and the first one fills plan and Matricula; a patient with no
    // plan gets plan 0 and an empty Matricula.
    if (!plans.open())
        return;
    if (plans.isEmpty()) {
        agenda.setValue(QStringLiteral("Convenio"), 0);
        agenda.setValue(QStringLiteral("Matricula"), QString());
    } else {
        plans.first();
        agenda.setValue(QStringLiteral("Convenio"), plans.value(QStringLiteral("Codigo")));
        agenda.setValue(QStringLiteral("Matricula"), plans.value(QStringLiteral("Matricula")));
    }
}

void AgendaBook::patientLeft(const QString &texto)
{
    TableObject &agenda = m_dados.TblAgenda();
    if (texto.isEmpty() || !agenda.isEditing())
        return;
    TableObject &patients = m_dados.TblPacientes();
    // A patient marked Pendente, with Yes to the question, drops the whole pending appointment.
    if (patients.locate(QStringLiteral("Nome"), texto, {true, true}) && patients.value(QStringLiteral("Pendente")).toInt() == 1 &&
        m_dialogs.question(QStringLiteral("encontrei que este paciente possui pendências! posso abortar o agendamento?"), DefaultAnswer::Yes)) {
        agenda.cancel();
        return;
    }
    // A second look-up, with other locate options, copies the patient's phone only into a row
    // whose Telefone is still empty.
    if (patients.locate(QStringLiteral("Nome"), texto, {true, false}) && agenda.text(QStringLiteral("Telefone")).isEmpty())
        agenda.setValue(QStringLiteral("Telefone"), patients.value(QStringLiteral("Telefone")));
}

void AgendaBook::insurancePlanChosen(const QString &texto, qlonglong convenio)
{
    TableObject &agenda = m_dados.TblAgenda();
    if (texto.isEmpty() || convenio <= 0 || !agenda.isEditing())
        return;
    TableObject &patients = m_dados.TblPacientes();
    if (!patients.locate(QStringLiteral("Nome"), texto))
        return;
    QueryObject &plans = m_dados.SqlPacConv();
    // Looks for the patient's plan whose Codigo is the one chosen. Matricula is written only when
    // that plan has one, so a number already typed stays otherwise.
    plans.setCondition(Filter::equals(QStringLiteral("pac_conv.Paciente"), patients.value(QStringLiteral("Codigo"))) &&
                       Filter::equals(QStringLiteral("Codigo"), convenio));
    if (!plans.open() || plans.isEmpty())
        return;
    plans.first();
    const QString matricula = plans.value(QStringLiteral("Matricula")).toString();
    if (!matricula.isEmpty())
        agenda.setValue(QStringLiteral("Matricula"), matricula);
}

// Hooks of the agenda table -----------------------------------------------------------------------

bool AgendaBook::beforeAppointmentEdit(TableObject &agenda)
{
    m_pacienteanterior = agenda.text(QStringLiteral("Paciente"));
    return true;
}

// Asks the removal and return-visit questions, then hands over to guardBooking, whose result
// decides the post. A false result, as from a declined removal, ends the save.
bool AgendaBook::beforeAppointmentSave(TableObject &agenda)
{
    endWrite(false); // a booking write that never finished is given up
    const QString paciente = agenda.text(QStringLiteral("Paciente"));
    // Applies only to an edit that empties a row which had a patient. No cancels the edit, losing
    // the typed change; Yes sets Convenio back to 1, as a generated free slot has.
    if (agenda.state() == TableObject::State::Edit && !m_pacienteanterior.isEmpty() && paciente.isEmpty()) {
        if (!m_dialogs.question(removalQuestion(m_pacienteanterior), DefaultAnswer::No)) {
            agenda.cancel();
            return false;
        }
        agenda.setValue(QStringLiteral("Convenio"), 1);
    }
    if (!paciente.isEmpty()) {
        const QDate data = agenda.value(QStringLiteral("Data")).toDate();
        // With dias = 30 and a visit on day D, it finds any attended, non-return visit of this
        // patient with the specialist dated D-30 or later. Finding none leaves Retorno as typed.
        if (const auto dias = returnWindowDays(); dias && data.isValid()) {
            auto found = m_dados.runner().run(
                QStringLiteral("SELECT `Codigo` FROM `agenda` WHERE `Especialista` = ? AND `Paciente` = ? AND `Data` >= ? AND "
                               "`Retorno` = 0 AND `Status` = ? LIMIT 1"),
                {agenda.value(QStringLiteral("Especialista")), paciente, data.addDays(-*dias), QStringLiteral("Atendido")});
            if (found && found->next())
                agenda.setValue(QStringLiteral("Retorno"), m_dialogs.question(returnVisitQuestion(*dias), DefaultAnswer::Yes) ? 1 : 0);
        }
    }
    return guardBooking(agenda);
}

// Takes the day's lock and a transaction for a save that books a time, and keeps both open when
// the check finds nothing unseen; the after-save hook commits. It re-asks the double-booking
// question each time a new booking shows up.
bool AgendaBook::guardBooking(TableObject &agenda)
{
    m_declined = false;
    m_lastCommitted = true;
    const SqlRunner &runner = m_dados.runner();
    if (runner.inTransaction())
        return true; // part of a larger write (the free slots of a day) that holds the day's lock itself
    if (agenda.text(QStringLiteral("Paciente")).isEmpty())
        return true; // a free slot books nothing
    // A booking is a new row, or a change to the patient, time, day or specialist; edits to other
    // fields take no lock.
    const bool booking = agenda.state() == TableObject::State::Insert || agenda.isModified(QStringLiteral("Paciente")) ||
                         agenda.isModified(QStringLiteral("Hora")) || agenda.isModified(QStringLiteral("Data")) ||
                         agenda.isModified(QStringLiteral("Especialista"));
    const QVariant especialista = agenda.value(QStringLiteral("Especialista"));
    const QDate data = agenda.value(QStringLiteral("Data")).toDate();
    const QTime hora = agenda.value(QStringLiteral("Hora")).toTime();
    if (!booking || especialista.isNull() || !data.isValid() || !hora.isValid())
        return true;
    const QVariant ownCode = agenda.state() == TableObject::State::Insert ? QVariant() : agenda.value(QStringLiteral("Codigo"));
    for (;;) {
        if (!m_writeLock.acquire(especialista.toLongLong(), data, m_lockWait)) {
            // Another station holds the day far longer than a save takes: what was typed stays.
            m_dialogs.message(QStringLiteral("a agenda deste dia está sendo gravada por outra estação.  tente novamente."));
            m_declined = true;
            return false;
        }
        // The transaction is opened only after the lock is held, so it reads what the previous
        // holder committed.
        m_write.emplace(runner);
        // Returns false without m_declined, so save treats this as a failed post and drops the
        // edit.
        if (!m_write->isOpen()) {
            m_write.reset();
            m_writeLock.release();
            return false;
        }
        // Unseen bookings are those not agreed to, or whose patient changed since: agreed {17: P}
        // against found {17: P, 23: Q} leaves {23: Q}. A failed query adds nothing here.
        const auto booked = bookedAt(especialista, data, hora, ownCode);
        Bookings unseen;
        if (booked)
            for (auto it = booked->cbegin(); it != booked->cend(); ++it)
                if (!m_agreed.contains(it.key()) || m_agreed.value(it.key()) != it.value())
                    unseen.insert(it.key(), it.value());
        // The row typed into may itself have been booked (or deleted) by another station since
        // this one read it: that booking stays, and this one goes into a row of its own.
        bool gone = false, taken = false;
        // The row typed into is gone when its code no longer exists. It is taken when it now holds
        // a patient other than the one it had when the edit began, and that booking joins the
        // unseen ones unless already agreed to.
        if (!ownCode.isNull()) {
            auto q = runner.run(QStringLiteral("SELECT `Paciente` FROM `agenda` WHERE `Codigo` = ?"), {ownCode});
            if (q && !q->next()) {
                gone = true;
            } else if (q) {
                const QString held = q->value(0).toString();
                taken = !held.isEmpty() && held != m_pacienteanterior;
                const qlonglong own = ownCode.toLongLong();
                if (taken && (!m_agreed.contains(own) || m_agreed.value(own) != held))
                    unseen.insert(own, held);
            }
        }
        // With nothing unseen, the lock and transaction stay open through the table's own write.
        if (unseen.isEmpty()) {
            if (gone || taken)
                return rebook(agenda);
            return true; // the row is written, and committed by the after-save hook
        }
        // Lock and transaction are given back before the question, so no question is ever asked
        // under the lock.
        m_write.reset();
        m_writeLock.release();
        if (!m_dialogs.question(DoubleBookingQuestion, DefaultAnswer::No)) {
            m_declined = true;
            return false;
        }
        // Agreed pairs grow, and the loop takes the lock again and repeats the check; only
        // bookings newer still are asked about.
        for (auto it = unseen.cbegin(); it != unseen.cend(); ++it)
            m_agreed.insert(it.key(), it.value());
    }
}

bool AgendaBook::rebook(TableObject &agenda)
{
    // Under the day's lock, in the open transaction: the appointment as typed, in a new row.
    const SqlRunner &runner = m_dados.runner();
    QStringList columns, marks;
    QVariantList values;
    QHash<QString, QVariant> row;
    // row keeps every field, the display fields among them, for save to read as m_rebooked. The
    // INSERT leaves out display fields and Codigo, which the server assigns.
    const QStringList fields = agenda.fieldNames();
    for (int f = 0; f < fields.size(); ++f) {
        row.insert(fields[f], agenda.value(fields[f]));
        if (agenda.isDisplayField(f) || fields[f].compare(QLatin1String("Codigo"), Qt::CaseInsensitive) == 0)
            continue;
        columns << quoteIdentifier(fields[f]);
        marks << QStringLiteral("?");
        values << agenda.value(fields[f]);
    }
    auto q = runner.run(QStringLiteral("INSERT INTO `agenda` (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        values);
    // A failed insert rolls back, gives back the lock and drops the typed row. m_rebooked stays
    // unset, so save reports nothing saved.
    if (!q) {
        m_write.reset();
        m_writeLock.release();
        agenda.cancel();
        return false;
    }
    const QVariant code = q->lastInsertId();
    m_dados.log(agenda, QStringLiteral("salvar"), code.toString());
    // The new row is logged inside the transaction, so the log entry stands or falls with the
    // commit.
    const bool committed = m_write->commit();
    m_write.reset();
    m_writeLock.release();
    // The typed change is dropped, so the table never writes over the row another station holds.
    agenda.cancel();
    if (committed) {
        row.insert(QStringLiteral("Codigo"), code);
        m_rebooked = row;
    }
    // m_declined stays false, so save goes on and reads the new row through m_rebooked when the
    // commit held.
    return false; // the row typed into is left as the other station made it
}

// Does nothing without an open write; with commit it records the result in m_lastCommitted. The
// lock is given back only after the transaction ends, as AgendaDayLock requires.
void AgendaBook::endWrite(bool commit)
{
    if (!m_write)
        return;
    if (commit)
        m_lastCommitted = m_write->commit();
    m_write.reset(); // rolls back what was not committed
    m_writeLock.release();
}

// Commits the booking's transaction. A failed commit leaves m_lastCommitted false, and save then
// reports nothing saved.
bool AgendaBook::afterAppointmentSave(TableObject &)
{
    endWrite(true);
    return true;
}

// Rolls back, gives back the lock and drops the row, so save sees a failed post.
bool AgendaBook::appointmentSaveFailed(TableObject &agenda)
{
    endWrite(false);
    agenda.cancel();
    return true;
}

} // namespace quelvara
