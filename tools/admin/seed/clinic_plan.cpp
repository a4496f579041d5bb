/*
 * Builds a repeatable plan of a synthetic dental clinic from the seed options: staff, health
 * plans, agenda, patients, treatments with instalments, cash book and audit log. The constructor
 * runs the steps in a fixed order because each reads what earlier steps built. The agenda needs
 * the staff's slots, patients need the agenda's history start and its bookings, treatments need
 * registration dates, and the cash book needs payments by day. Only compact indexes are kept, such
 * as each day's first row and prefix sums. A single row is regenerated on request from a Random
 * seeded with a stream and its index, so asking twice gives the same row.
 */
#include "clinic_plan.h"

#include "domain/instalment_series.h"
#include "domain/slot_times.h"

#include <algorithm>
#include <cmath>

namespace quelvara::seed {

namespace {

// Names of staff come from their own stretch of the name sequence, far from the patients'.
constexpr std::uint64_t StaffNames = 999'000;

// Times are hh:mm text. exceptions is a semicolon-separated list of times handed, with start, end
// and interval, to freeSlotTimes.
struct Schedule {
    const char *start, *end, *interval, *exceptions;
};
// Specialists take these in turn by staff index, modulo the number of entries.
const Schedule schedules[] = {
    {"08:00", "17:30", "00:30", "12:00;12:30;13:00"},
    {"09:00", "18:00", "00:30", "12:30;13:00;13:30"},
    {"07:30", "16:30", "00:45", "12:00;12:45"},
    {"13:00", "20:00", "00:20", "16:00;16:20"},
    {"08:00", "12:00", "00:15", ""},
    {"08:00", "18:00", "00:40", "12:00;12:40"},
};

struct Speciality {
    const char *name, *cbos;
};
// Name and code are copied to specialists in turn by index; two entries carry the same code.
const Speciality specialities[] = {
    {"Clínica Geral", "223208"},    {"Ortodontia", "223236"},
    {"Endodontia", "223212"},       {"Implantodontia", "223220"},
    {"Periodontia", "223248"},      {"Odontopediatria", "223240"},
    {"Prótese Dentária", "223256"}, {"Harmonização Orofacial", "223208"},
};

// Fixed month and day pairs, the same in every year.
bool isHoliday(const QDate &date)
{
    static const int fixed[][2] = {{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}};
    for (const auto &h : fixed)
        if (date.month() == h[0] && date.day() == h[1])
            return true;
    return false;
}

// Qt numbers weekdays Monday = 1 to Sunday = 7, so weekends and the listed holidays are closed.
bool clinicOpen(const QDate &date)
{
    return date.dayOfWeek() <= 5 && !isHoliday(date);
}

// Weight of a calendar day in the clinic's activity.
double dayWeight(const QDate &date, double saturday, double sunday)
{
    // A holiday weighs the same as a Sunday, whatever its weekday.
    if (isHoliday(date))
        return sunday;
    return date.dayOfWeek() == 7 ? sunday : date.dayOfWeek() == 6 ? saturday : 1.0;
}

// Spreads total over the history days by weight: starts[d] .. starts[d + 1] - 1 fall on day d.
QVector<qint64> spread(qint64 total, const QDate &first, int days, double saturday, double sunday)
{
    // Example: total 10 over three days weighing 1, 1 and 0.35 gives cumulative 0, 1, 2, 2.35 and
    // starts 0, 4, 9, 10. Day 0 holds rows 0-3, day 1 rows 4-8 and day 2 row 9.
    QVector<double> cumulative(days + 1, 0.0);
    for (int d = 0; d < days; ++d)
        cumulative[d + 1] = cumulative[d] + dayWeight(first.addDays(d), saturday, sunday);
    // Whenever the weights sum above zero, the last start equals total, since cumulative[days] /
    // all is 1. With zero total weight every start is 0 except the last, which is total.
    QVector<qint64> starts(days + 1, 0);
    const double all = cumulative[days];
    for (int d = 0; d <= days; ++d)
        starts[d] = all > 0 ? std::llround(double(total) * cumulative[d] / all) : (d == days ? total : 0);
    return starts;
}

qint64 countFromDistribution(Random &random)
{
    // Nine possible counts, each drawn by random.weighted with the matching weight; the weights
    // add up to 100.
    static const int counts[] = {1, 2, 3, 4, 5, 6, 8, 10, 12};
    return counts[random.weighted({10, 8, 12, 10, 8, 15, 10, 12, 15})];
}

} // namespace

// A fixed small clinic that does not depend on any size factor.
Scale Scale::demo()
{
    Scale s;
    s.specialists = 4;
    s.users = 2;
    s.patients = 100;
    s.agendaRows = 4000;
    s.futureDays = 30;
    s.bookingRate = 0.3;
    s.treatments = 40;
    s.cashBook = 600;
    s.logLines = 3000;
    s.receivables = 24;
    s.supplierBills = 36;
    s.stockMoves = 60;
    return s;
}

Scale Scale::forSize(double size)
{
    // Each figure is its value at size 1, times size, rounded, but never below its floor. Example:
    // size 0.01 gives 500 patients, 10,000 agenda rows, 362 treatments and 2 specialists, since
    // 0.22 rounds to 0 and the floor is 2.
    auto scaled = [size](double atOne, qint64 least) { return std::max<qint64>(least, std::llround(atOne * size)); };
    Scale s;
    s.specialists = int(scaled(22, 2));
    s.users = int(scaled(4, 2));
    s.patients = scaled(50'000, 20);
    s.agendaRows = scaled(1'000'000, 200);
    s.futureDays = 30;
    s.bookingRate = 0.72;
    s.treatments = scaled(200'000 / 5.52, 5); // 5.52 instalments per treatment on average
    s.cashBook = scaled(1'000'000, 50);
    s.logLines = scaled(3'000'000, 100);
    s.receivables = scaled(10'000, 4);
    s.supplierBills = scaled(5'000, 12);
    s.stockMoves = scaled(20'000, 10);
    return s;
}

// The step order matters: each plan step uses data the previous ones filled.
ClinicPlan::ClinicPlan(const SeedOptions &options, const QHash<QString, qint64> &keyBase, int inactiveDays, int pendingDays)
    : m_options(options)
    , m_keyBase(keyBase)
{
    planStaff();
    planPlans();
    planAgenda();
    planPatients(inactiveDays);
    planTreatments(pendingDays);
    planCashBook();
    planLog();
}

// ---- staff ----------------------------------------------------------------------------------

void ClinicPlan::planStaff()
{
    const Scale &scale = m_options.scale;
    Random random(seed(), StreamStaff);
    QStringList logins;
    qint64 nameIndex = 0;
    // Names over 40 characters are skipped, and nameIndex keeps advancing, so staff names always
    // come from the same stretch of the sequence.
    auto nextName = [&]() {
        PersonName name;
        do
            name = personName(nameIndex++, StaffNames);
        while (name.full.size() > 40); // pacientes.Usuario holds the name of who registered
        return name;
    };
    // Example: two staff named Ana Souza get the logins ana.souza and ana.souza2. The suffix is
    // added after the 18-character cut, so a login can run past 18.
    auto loginFor = [&](const PersonName &name) {
        QString login = QString(ascii(name.given) + u'.' + ascii(name.surname)).left(18);
        QString unique = login;
        for (int n = 2; logins.contains(unique); ++n)
            unique = login + QString::number(n);
        logins << unique;
        return unique;
    };
    const City &city = clinicCity();
    // The first scale.specialists entries are specialists and the rest are users, so specialists()
    // and users() return indices in ascending order.
    for (int i = 0; i < scale.specialists + scale.users; ++i) {
        const PersonName name = nextName();
        StaffMember m;
        m.name = name.full;
        m.login = loginFor(name);
        m.specialist = i < scale.specialists;
        m.cpf = cpf(random);
        m.phone = mobile(random, city.ddd);
        m.email = email(random, name.given, name.surname);
        if (m.specialist) {
            // Both tables are cycled by staff index, so with 22 specialists several of them share
            // a speciality and a schedule.
            const Speciality &speciality = specialities[i % std::size(specialities)];
            const Schedule &schedule = schedules[i % std::size(schedules)];
            m.level = 7;
            m.restricted = i % 2 == 1;
            m.speciality = QString::fromUtf8(speciality.name);
            m.cbos = QString::fromLatin1(speciality.cbos);
            m.council = QStringLiteral("CRO");
            m.councilNumber = QString::number(random.between(10000, 99999));
            m.registration = QStringLiteral("CRO-%1 %2").arg(city.uf, m.councilNumber);
            m.commission = double(random.between(6, 10) * 5);
            m.start = QTime::fromString(QString::fromLatin1(schedule.start), QStringLiteral("hh:mm"));
            m.end = QTime::fromString(QString::fromLatin1(schedule.end), QStringLiteral("hh:mm"));
            m.interval = QString::fromLatin1(schedule.interval);
            m.exceptions = QString::fromLatin1(schedule.exceptions);
            // Computed once per specialist. Its size is that specialist's number of agenda rows
            // per open day, and an empty list keeps them off the agenda.
            m.daySlots = freeSlotTimes(m.start, m.end, m.interval, m.exceptions);
            m.room = QStringLiteral("Sala %1").arg(i % 4 + 1);
        } else {
            const int j = i - scale.specialists;
            m.level = j % 2 == 1 ? 8 : 5; // reception, then finance
            m.speciality = j % 2 == 1 ? QStringLiteral("Financeiro") : QStringLiteral("Recepção");
        }
        m_staff << m;
    }
}

QList<int> ClinicPlan::specialists() const
{
    QList<int> list;
    for (int i = 0; i < m_staff.size(); ++i)
        if (m_staff[i].specialist)
            list << i;
    return list;
}

QList<int> ClinicPlan::users() const
{
    QList<int> list;
    for (int i = 0; i < m_staff.size(); ++i)
        if (!m_staff[i].specialist)
            list << i;
    return list;
}

// ---- plans, prices, registers -----------------------------------------------------------------

void ClinicPlan::planPlans()
{
    static const char *names[] = {"PARTICULAR",
                                  "OdontoVida",
                                  "Sorriso Pleno",
                                  "UniDente",
                                  "Dental Total",
                                  "Bem Estar Odonto",
                                  "Plano Servidor Municipal",
                                  "Odonto Empresas",
                                  "Saúde Bucal Brasil",
                                  "Primavera Saúde"};
    static const QPair<const char *, double> procedures[] = {
        {"Consulta", 60},
        {"Profilaxia", 55},
        {"Restauração resina", 90},
        {"Exodontia simples", 80},
        {"Tratamento de canal", 320},
        {"Radiografia periapical", 25},
        {"Aplicação de flúor", 30},
        {"Raspagem periodontal", 110},
    };
    Random random(seed(), StreamPlans);
    for (const char *name : names) {
        HealthPlan plan;
        plan.name = QString::fromUtf8(name);
        const bool particular = plan.name == QLatin1String("PARTICULAR");
        plan.ans = particular ? QString() : QString::number(random.between(300000, 499999));
        const double factor = particular ? 1.0 : 0.6 + 0.05 * double(random.below(8));
        for (const auto &[procedure, price] : procedures)
            plan.indices.append({QString::fromUtf8(procedure), std::round(price * factor * 100) / 100});
        m_plans << plan;
    }
}

const QList<PriceListEntry> &ClinicPlan::priceList()
{
    static const QList<PriceListEntry> list{
        {"Consulta inicial", 150},
        {"Consulta de retorno", 100},
        {"Profilaxia (limpeza)", 180},
        {"Aplicação de flúor", 80},
        {"Restauração em resina", 220},
        {"Restauração em amálgama", 150},
        {"Extração simples", 200},
        {"Extração de siso", 450},
        {"Tratamento de canal - incisivo", 650},
        {"Tratamento de canal - molar", 1100},
        {"Pino de fibra de vidro", 350},
        {"Coroa de porcelana", 1800},
        {"Coroa metalocerâmica", 1300},
        {"Implante dentário", 3200},
        {"Enxerto ósseo", 1500},
        {"Prótese total", 2200},
        {"Prótese parcial removível", 1600},
        {"Clareamento a laser", 900},
        {"Clareamento caseiro", 650},
        {"Aparelho ortodôntico fixo", 2400},
        {"Manutenção ortodôntica", 180},
        {"Contenção ortodôntica", 350},
        {"Raspagem periodontal", 300},
        {"Gengivoplastia", 700},
        {"Radiografia panorâmica", 90},
        {"Radiografia periapical", 35},
        {"Placa de bruxismo", 600},
        {"Faceta de porcelana", 1900},
        {"Selante", 90},
        {"Toxina botulínica", 1200},
    };
    return list;
}

const QList<QString> &ClinicPlan::cashRegisters()
{
    static const QList<QString> names{"Caixa Recepção", "Caixa Financeiro", "Caixa Cartões"};
    return names;
}

const QList<QString> &ClinicPlan::paymentForms()
{
    static const QList<QString> forms{"Cartão de Crédito", "Cheque", "Dinheiro"};
    return forms;
}

// ---- agenda -----------------------------------------------------------------------------------

QDate ClinicPlan::vacationStart(int specialist, int year) const
{
    // Seeded by specialist and year, so the same vacation date comes back on every call without
    // being stored. The month is picked from {1, 7, 12}, the day from between(1, 15).
    Random random(seed(), StreamBlocked, std::uint64_t(specialist) * 4096 + std::uint64_t(year));
    static const int months[] = {1, 7, 12};
    return QDate(year, random.pick(months), int(random.between(1, 15)));
}

bool ClinicPlan::blocked(int specialist, const QDate &date) const
{
    // Vacations starting this year and last year are both tested; each lasts 14 days from its
    // start.
    for (int year : {date.year(), date.year() - 1}) {
        const QDate start = vacationStart(specialist, year);
        if (date >= start && date < start.addDays(14))
            return true;
    }
    // One day off within the open part of the agenda.
    Random random(seed(), StreamBlocked, std::uint64_t(specialist) * 4096 + 4095);
    // The fixed key 4095 gives each specialist one day off, between 3 and futureDays - 1 days
    // after today. std::max keeps the range valid when futureDays is small; with 30 it runs from 3
    // to 29.
    return date == today().addDays(random.between(3, std::max(3, m_options.scale.futureDays - 1)));
}

void ClinicPlan::planAgenda()
{
    // Walks back from the last open-agenda day and stops once agendaRows slots are gathered or 100
    // years are passed. The most recent days are kept, and the last day added may run past
    // agendaRows.
    const QList<int> working = specialists();
    const QDate last = today().addDays(m_options.scale.futureDays);
    QVector<AgendaDay> reversed;
    qint64 total = 0;
    for (QDate date = last; total < m_options.scale.agendaRows && date.year() > today().year() - 100; date = date.addDays(-1)) {
        if (!clinicOpen(date))
            continue;
        // Specialists are visited in reverse, so that after the final reversal the days are in
        // date order, with specialists ascending within a day.
        for (auto s = working.crbegin(); s != working.crend(); ++s) {
            if (blocked(*s, date) || m_staff[*s].daySlots.isEmpty())
                continue;
            reversed.append({date, *s, 0, int(m_staff[*s].daySlots.size())});
            total += m_staff[*s].daySlots.size();
        }
    }
    // firstRow is the running total of slotCount, so the rows of all days form one contiguous
    // numbering from 0.
    m_agendaDays.reserve(reversed.size());
    qint64 row = 0;
    for (auto it = reversed.crbegin(); it != reversed.crend(); ++it) {
        AgendaDay day = *it;
        day.firstRow = row;
        row += day.slotCount;
        m_agendaDays.append(day);
    }
    // The history starts on the earliest agenda day, but never after today. With no agenda, or an
    // agenda only in the future, it starts today.
    m_historyStart = m_agendaDays.isEmpty() ? today() : std::min(today(), m_agendaDays.first().date);
}

qint64 ClinicPlan::agendaRowCount() const
{
    return m_agendaDays.isEmpty() ? 0 : m_agendaDays.last().firstRow + m_agendaDays.last().slotCount;
}

QList<QPair<int, QDate>> ClinicPlan::blockedDays() const
{
    QList<QPair<int, QDate>> list;
    const QDate last = today().addDays(m_options.scale.futureDays);
    for (int s : specialists())
        for (QDate date = m_historyStart; date <= last; date = date.addDays(1))
            if (clinicOpen(date) && blocked(s, date))
                list.append({s, date});
    return list;
}

AgendaRow ClinicPlan::agendaRow(qint64 row) const
{
    // The first day whose firstRow is greater than row comes right after the day holding row. row
    // must lie in [0, agendaRowCount()).
    auto it = std::upper_bound(m_agendaDays.cbegin(), m_agendaDays.cend(), row,
                               [](qint64 r, const AgendaDay &day) { return r < day.firstRow; });
    const AgendaDay &day = *(it - 1);
    const int slot = int(row - day.firstRow);
    AgendaRow result;
    result.specialist = day.specialist;
    result.date = day.date;
    result.time = m_staff[day.specialist].daySlots[slot];

    // Seeded by the row, so the same row always gets the same booking.
    Random random(seed(), StreamAgenda, std::uint64_t(row));
    const double rate = m_options.scale.bookingRate;
    const qint64 ahead = today().daysTo(day.date);
    // Past days use the booking rate as it is. Today adds 0.1, capped at 0.9. Later days fall off
    // linearly, to no less than 10% of the rate. Example with rate 0.72 and 30 future days: today
    // 0.82, 15 days ahead 0.36, 29 ahead 0.072.
    double p = rate;
    if (ahead == 0)
        p = std::min(0.9, rate + 0.1);
    else if (ahead > 0)
        p = rate * std::max(0.1, 1.0 - double(ahead) / double(std::max(1, m_options.scale.futureDays)));
    if (!random.chance(p))
        return result;
    // A patient qualifies once registered by the day, or by today for future days. Each list is
    // ascending because planPatients appends in index order, and registration follows index order.
    // So lower_bound counts the qualifying patients.
    const QVector<qint64> &mine = m_specialistPatients[day.specialist];
    const qint64 registered = patientsRegisteredBy(std::min(day.date, today()));
    const qint64 candidates = std::lower_bound(mine.cbegin(), mine.cend(), registered) - mine.cbegin();
    if (candidates == 0)
        return result;
    result.patient = mine[random.below(candidates)];
    if (ahead < 0) {
        static const QString past[] = {"Atendido", "Faltou", "Desistente"};
        result.status = past[random.weighted({84, 9, 7})];
        if (result.status == QLatin1String("Atendido") && random.chance(0.12)) {
            result.returnVisit = true;
            result.returnDate = day.date.addDays(-random.between(7, 30));
        }
    } else if (ahead == 0) {
        // Today's slots are split by position in the day: the first 40% are over, the next 10% are
        // under way and the rest are awaited. Example with 18 slots: slot 7 (0.39) is over, slot 8
        // (0.44) is under way, slot 9 (0.5) is awaited.
        const double position = double(slot) / double(day.slotCount);
        result.status = position < 0.4   ? (random.chance(0.9) ? QStringLiteral("Atendido") : QStringLiteral("Faltou"))
                        : position < 0.5 ? QStringLiteral("Atendendo")
                                         : QStringLiteral("Aguardando chegada");
    } else {
        result.status = QStringLiteral("Aguardando chegada");
    }
    return result;
}

QPair<qint64, qint64> ClinicPlan::agendaRowsOn(const QDate &date) const
{
    // Returns the half-open row range of every agenda day on that date; days are sorted by date,
    // so binary search finds them. A date without agenda days gives {0, 0}.
    auto first = std::lower_bound(m_agendaDays.cbegin(), m_agendaDays.cend(), date,
                                  [](const AgendaDay &day, const QDate &d) { return day.date < d; });
    auto last =
        std::upper_bound(first, m_agendaDays.cend(), date, [](const QDate &d, const AgendaDay &day) { return d < day.date; });
    if (first == last)
        return {0, 0};
    return {first->firstRow, (last - 1)->firstRow + (last - 1)->slotCount};
}

// ---- patients ---------------------------------------------------------------------------------

void ClinicPlan::planPatients(int inactiveDays)
{
    const int days = historyDays();
    m_patientCount = m_options.scale.patients;
    // A fifth of the patients come from the clinic's files of before the history; the others
    // register one after another over it.
    m_foundingPatients = std::max<qint64>(1, m_patientCount / 5);
    // Example: 100 patients over 200 days gives 20 founding patients, and day d holds 20 + 80 × (d
    // + 1) / 200. Day 0 gives 20 and day 199 gives 100, so everyone is registered by the last
    // history day.
    m_registeredByDay.fill(0, days);
    const qint64 later = m_patientCount - m_foundingPatients;
    for (int d = 0; d < days; ++d)
        m_registeredByDay[d] = m_foundingPatients + (later * (d + 1)) / days;

    // Prefix sums: patient i's plan rows are [m_planRows[i], m_planRows[i + 1]). m_plans must
    // already be filled, which planPlans does first.
    m_planRows.resize(m_patientCount + 1);
    m_planRows[0] = 0;
    m_specialistPatients.fill({}, m_staff.size());
    for (qint64 i = 0; i < m_patientCount; ++i) {
        m_planRows[i + 1] = m_planRows[i] + patientPlans(i).size();
        for (int s : patientSpecialists(i))
            m_specialistPatients[s].append(i);
    }

    // A patient is active when registered in the last 30 days or booked on or after today -
    // inactiveDays. m_pending is filled later, by planTreatments.
    m_active.fill(false, m_patientCount);
    m_pending.fill(false, m_patientCount);
    const QDate recentlyRegistered = today().addDays(-30);
    for (qint64 i = 0; i < m_patientCount; ++i)
        if (registeredOn(i) >= recentlyRegistered)
            m_active[i] = true;
    const QDate seenSince = today().addDays(-inactiveDays);
    // Activity counts from the first row on max(seenSince, history start). When that date has no
    // agenda, the first agenda day on or after seenSince is used, or no row at all. Future
    // bookings count too.
    const QPair<qint64, qint64> fromDay = agendaRowsOn(std::max(seenSince, m_historyStart));
    qint64 first = fromDay.first;
    if (fromDay.first == fromDay.second) {
        auto it = std::lower_bound(m_agendaDays.cbegin(), m_agendaDays.cend(), seenSince,
                                   [](const AgendaDay &day, const QDate &d) { return day.date < d; });
        first = it == m_agendaDays.cend() ? agendaRowCount() : it->firstRow;
    }
    for (qint64 row = first; row < agendaRowCount(); ++row) {
        const AgendaRow a = agendaRow(row);
        if (a.patient >= 0)
            m_active[a.patient] = true;
    }
}

QDate ClinicPlan::registeredOn(qint64 index) const
{
    // Founding patients, and every patient when no later ones exist, register on the first history
    // day.
    const qint64 later = m_patientCount - m_foundingPatients;
    if (index < m_foundingPatients || later <= 0)
        return m_historyStart;
    // the first day d with registeredByDay[d] > index
    const qint64 k = index - m_foundingPatients;
    const qint64 days = historyDays();
    // The inverse of m_registeredByDay. Example with 20 founding, 80 later and 200 days: patient
    // 20 gives (200 + 79) / 80 - 1 = 2, and m_registeredByDay[2] is 21 > 20, while day 1 is still
    // 20. Patient 99 gives day 199.
    return m_historyStart.addDays(((k + 1) * days + later - 1) / later - 1);
}

qint64 ClinicPlan::patientsRegisteredBy(const QDate &date) const
{
    if (date < m_historyStart)
        return 0;
    // Dates past the history are clamped to its last day, so a future date counts every patient.
    const int d = std::min(historyIndex(date), historyDays() - 1);
    return m_registeredByDay[d];
}

QList<int> ClinicPlan::patientSpecialists(qint64 index) const
{
    const QList<int> all = specialists();
    Random random(seed(), StreamPatientPlans, std::uint64_t(index));
    // One specialist, sometimes a second one. A second draw equal to the first moves to the next
    // specialist in the list, wrapping round. Seeded by the patient index, so the answer is always
    // the same.
    QList<int> chosen{all[random.below(all.size())]};
    if (all.size() > 1 && random.chance(0.3)) {
        int other = all[random.below(all.size())];
        if (other == chosen.first())
            other = all[(all.indexOf(other) + 1) % all.size()];
        chosen << other;
    }
    return chosen;
}

QList<int> ClinicPlan::patientPlans(qint64 index) const
{
    // The XOR gives a different key from patientSpecialists' under the same stream, so plan
    // choices vary independently of specialist choices.
    Random random(seed(), StreamPatientPlans, std::uint64_t(index) ^ 0x5A5A5A5Aull);
    const int kind = random.weighted({35, 55, 10}); // none (private), one plan, two plans
    QList<int> chosen;
    const qint64 others = m_plans.size() - 1;
    // Picks are in 1 to others, so plan 0, PARTICULAR, is never listed.
    if (kind >= 1)
        chosen << int(1 + random.below(others));
    if (kind == 2) {
        int second = int(1 + random.below(others));
        // A duplicate moves to the next plan, wrapping. Example with 9 others: 3 becomes 4, and 9
        // becomes 1.
        if (second == chosen.first())
            second = int(1 + second % others);
        chosen << second;
    }
    return chosen;
}

QString ClinicPlan::membership(qint64 index, int plan) const
{
    // The key index × 16 + plan stays unique for each patient and plan while there are fewer than
    // 16 plans. The number has 12 digits, and the first is never 0.
    Random random(seed(), StreamPatientPlans, std::uint64_t(index) * 16 + std::uint64_t(plan));
    QString number = QString::number(random.between(1, 9));
    for (int i = 0; i < 11; ++i)
        number += QChar(u'0' + int(random.below(10)));
    return number;
}

Patient ClinicPlan::patient(qint64 index) const
{
    // The name comes from personName(index, 0), the same call the cash book uses for its
    // descriptions. Everything else is redrawn from the patient's own seed.
    Random random(seed(), StreamPatient, std::uint64_t(index));
    Patient p;
    p.name = personName(index, 0);
    const City &city = random.chance(0.75) ? clinicCity() : random.pick(cities());
    p.street = random.pick(streets());
    p.number = QString::number(random.between(10, 3999));
    p.district = random.pick(districts());
    static const QList<QString> complements{"Apto 12", "Apto 34", "Apto 101", "Apto 82", "Casa 2", "Bloco B", "Fundos", "Sala 3"};
    p.complement = random.chance(0.25) ? random.pick(complements) : QString();
    p.cep = cep(random, city, false);
    p.city = city.name;
    p.uf = city.uf;
    p.phone = random.chance(0.45) ? landline(random, city.ddd) : QString();
    p.mobile = random.chance(0.95) ? mobile(random, city.ddd) : QString();
    p.work = random.chance(0.2) ? mobile(random, city.ddd) : QString();
    p.message = random.chance(0.15) ? mobile(random, city.ddd) : QString();
    p.email = random.chance(0.7) ? email(random, p.name.given, p.name.surname) : QString();
    // Age is the weighted band index times 15 plus between(2, 16). Birth is today minus age × 365
    // days and a further 0-364 days.
    const int age = int(random.weighted({8, 12, 30, 30, 20})) * 15 + int(random.between(2, 16));
    p.birth = today().addDays(-(qint64(age) * 365 + random.between(0, 364)));
    p.sex = p.name.female ? QStringLiteral("F") : QStringLiteral("M");
    static const QList<QString> referrals{
        "", "", "Indicação de paciente", "Internet", "Convênio", "Redes sociais", "Placa da clínica", "Indicação médica"};
    p.referral = random.pick(referrals);
    p.registered = registeredOn(index);
    const qint64 since = p.registered.daysTo(today());
    // A change date is drawn only for patients registered before today, between the day after
    // registration and today.
    p.changed = since > 0 && random.chance(0.3) ? p.registered.addDays(random.between(1, since)) : QDate();
    const QList<int> reception = users();
    p.registeredBy = m_staff[reception[random.below(reception.size())]].name;
    p.rg = rg(random);
    p.cpf = cpf(random);
    p.profession = age >= 18 ? random.pick(professions()) : QStringLiteral("Estudante");
    p.marital = age >= 18 ? random.pick(maritalStatuses()) : QStringLiteral("Solteiro(a)");
    // The SUS number, when drawn, has 15 digits, and its first digit is never 0.
    if (random.chance(0.5)) {
        for (int i = 0; i < 15; ++i)
            p.sus += QChar(u'0' + int(i == 0 ? random.between(1, 9) : random.below(10)));
    }
    // The mother's name is the first two words of randomName followed by the patient's surname.
    p.mother = randomName(random, true).section(u' ', 0, 1) + u' ' + p.name.surname;
    return p;
}

// ---- treatments and instalments ---------------------------------------------------------------

void ClinicPlan::planTreatments(int pendingDays)
{
    const int days = historyDays();
    const qint64 count = m_options.scale.treatments;
    m_treatments.reserve(count);
    m_treatmentDayStart.fill(0, days + 1);
    qint64 instalments = 0, lines = 0;
    for (qint64 t = 0; t < count; ++t) {
        Random random(seed(), StreamTreatment, std::uint64_t(t));
        Treatment tr;
        // Starts are spread evenly over the history, so treatments are in date order.
        // m_treatmentDayStart and the instalment search in treatmentOfInstalment both depend on
        // that order.
        tr.start = m_historyStart.addDays((t * days) / count);
        // The patient is drawn from those registered by the start date; at least one is always
        // assumed.
        const qint64 registered = std::max<qint64>(1, patientsRegisteredBy(tr.start));
        tr.patient = random.below(registered);
        tr.specialist = patientSpecialists(tr.patient).first();
        const int lineCount = 1 + random.weighted({40, 30, 20, 10});
        for (int l = 0; l < lineCount; ++l)
            tr.lines.append({int(random.below(priceList().size())), 1 + random.weighted({70, 20, 10})});
        for (const TreatmentLine &line : tr.lines)
            tr.value += Money::fromDouble(priceList()[line.service].price) * line.quantity;
        // A discount of 5% or 10% of the value, rounded to cents.
        if (random.chance(0.3))
            tr.discount = tr.value.multipliedBy(Money::fromDouble(random.chance(0.5) ? 0.05 : 0.10)).rounded(2);
        tr.total = tr.value - tr.discount;
        tr.instalments = int(countFromDistribution(random));
        // Totals under 300 are capped at two instalments.
        if (tr.total < Money::fromWhole(300))
            tr.instalments = std::min(tr.instalments, 2);
        static const int dueDays[] = {5, 10, 15, 20, 25, 30};
        tr.dueDay = random.pick(dueDays);
        tr.firstDueMonth = tr.start.addMonths(1);
        // If the division fails, the whole total becomes the instalment value.
        tr.instalmentValue = tr.total.dividedBy(tr.instalments).value_or(tr.total).rounded(2);
        tr.end = tr.start.addDays(random.between(7, 30 * tr.instalments));
        tr.fromBudget = random.chance(0.6);
        // Running totals give every treatment a contiguous block of global instalment and line
        // numbers.
        tr.firstInstalment = instalments;
        tr.firstLine = lines;
        instalments += tr.instalments;
        lines += tr.lines.size();
        m_treatments.append(tr);
        // Marks the day after the start with the count so far. The carry-forward below fills the
        // gaps, so entry d is the number of treatments starting before day d. Example: starts on
        // days 0, 0 and 2 over 4 days give [0,2,0,3,0], carried to [0,2,2,3,3], so day 1 is empty.
        m_treatmentDayStart[historyIndex(tr.start) + 1] = t + 1;
    }
    for (int d = 1; d <= days; ++d)
        m_treatmentDayStart[d] = std::max(m_treatmentDayStart[d], m_treatmentDayStart[d - 1]);
    m_instalmentCount = instalments;
    m_lineCount = lines;

    const QDate pendingUntil = today().addDays(-pendingDays);
    m_paymentsByDay.fill({}, days);
    for (qint64 i = 0; i < m_instalmentCount; ++i) {
        const Instalment inst = instalment(i);
        // A due date on or before today - pendingDays marks the patient pending, paid or not.
        if (inst.due <= pendingUntil)
            m_pending[m_treatments[inst.treatment].patient] = true;
        // Paid instalments are indexed by payment day, which always falls within the history
        // because instalment() keeps paidOn between the start and today.
        if (inst.paid)
            m_paymentsByDay[historyIndex(inst.paidOn)].append(i);
    }
}

qint64 ClinicPlan::treatmentOfInstalment(qint64 index) const
{
    // Treatments are sorted by firstInstalment; the one before the first larger start owns index.
    auto it = std::upper_bound(m_treatments.cbegin(), m_treatments.cend(), index,
                               [](qint64 i, const Treatment &t) { return i < t.firstInstalment; });
    return (it - 1) - m_treatments.cbegin();
}

Instalment ClinicPlan::instalment(qint64 index) const
{
    Instalment inst;
    inst.treatment = treatmentOfInstalment(index);
    const Treatment &t = m_treatments[inst.treatment];
    inst.number = int(index - t.firstInstalment + 1);
    inst.due = instalmentDueDate(t.dueDay, t.firstDueMonth, inst.number);
    Random random(seed(), StreamInstalment, std::uint64_t(index));
    // For past due dates, a paid instalment lands up to 7 days early, on the due date or up to 20
    // days late.
    if (inst.due <= today()) {
        inst.paid = random.chance(0.93);
        const int when = random.weighted({60, 25, 15});
        inst.paidOn = when == 0   ? inst.due.addDays(-random.between(1, 7))
                      : when == 1 ? inst.due
                                  : inst.due.addDays(random.between(1, 20));
    } else {
        // Future due dates may be paid in advance, on a day within the last 20 days.
        inst.paid = random.chance(0.04);
        inst.paidOn = today().addDays(-random.between(0, 20));
    }
    // A payment never precedes its treatment's start. One that falls after today, such as a late
    // payment of a recent instalment, counts as unpaid.
    inst.paidOn = std::max(inst.paidOn, t.start);
    if (inst.paidOn > today())
        inst.paid = false;
    // Register, form and user are drawn for every instalment; the cash book copies them into its
    // entry for the payment.
    inst.cashRegister = int(random.below(cashRegisters().size()));
    inst.paymentForm = paymentForms()[random.weighted({40, 20, 40})];
    const QList<int> takers = users();
    inst.user = takers[random.below(takers.size())];
    if (!inst.paid)
        inst.paidOn = QDate();
    return inst;
}

QPair<qint64, qint64> ClinicPlan::treatmentsStartingOn(const QDate &date) const
{
    // A half-open range of treatment indices; dates outside the history give {0, 0}.
    const int d = historyIndex(date);
    if (d < 0 || d >= historyDays())
        return {0, 0};
    return {m_treatmentDayStart[d], m_treatmentDayStart[d + 1]};
}

// ---- cash book ----------------------------------------------------------------------------------

void ClinicPlan::planCashBook()
{
    // Each day's cash rows are its instalment payments first, then other entries. The other
    // entries are the cash book size minus all payments, never below zero, spread with weights
    // 0.35 for Saturdays and 0.01 for Sundays and holidays.
    const int days = historyDays();
    qint64 payments = 0;
    for (const auto &day : m_paymentsByDay)
        payments += day.size();
    const qint64 others = std::max<qint64>(0, m_options.scale.cashBook - payments);
    const QVector<qint64> otherStarts = spread(others, m_historyStart, days, 0.35, 0.01);
    m_cashDayStart.fill(0, days + 1);
    qint64 paid = 0;
    for (int d = 0; d < days; ++d) {
        paid += m_paymentsByDay[d].size();
        // Example: day 0 with 2 payments and 3 other entries covers rows 0-4, of which rows 0-1
        // are payments; day 1 starts at row 5.
        m_cashDayStart[d + 1] = paid + otherStarts[d + 1];
    }
}

QPair<qint64, qint64> ClinicPlan::cashRowsOn(const QDate &date) const
{
    const int d = historyIndex(date);
    if (d < 0 || d >= historyDays())
        return {0, 0};
    return {m_cashDayStart[d], m_cashDayStart[d + 1]};
}

CashEntry ClinicPlan::cashEntry(qint64 row) const
{
    // The day is found by binary search over the prefix starts, and q is the row's position within
    // that day.
    const int d = int(std::upper_bound(m_cashDayStart.cbegin(), m_cashDayStart.cend(), row) - m_cashDayStart.cbegin()) - 1;
    const qint64 q = row - m_cashDayStart[d];
    const qint64 inDay = m_cashDayStart[d + 1] - m_cashDayStart[d];
    Random random(seed(), StreamCashBook, std::uint64_t(row));
    CashEntry e;
    e.date = m_historyStart.addDays(d);
    // Entries are spaced evenly over 36,000 s (ten hours) from 08:00, each jittered by up to one
    // step. Example: 5 entries give a step of 7,200 s, so q = 2 falls between 12:00 and 13:59:59.
    const int step = int(36000 / std::max<qint64>(1, inDay));
    e.time = QTime(8, 0).addSecs(int(q * 36000 / std::max<qint64>(1, inDay)) + int(random.below(std::max(1, step))));
    const QList<int> takers = users();
    e.user = takers[random.below(takers.size())];
    e.cashRegister = int(random.below(cashRegisters().size()));
    e.paymentForm = paymentForms()[random.weighted({40, 20, 40})];

    // The first positions of a day are its payments, in m_paymentsByDay order, and they copy the
    // instalment's user, register and form.
    if (q < m_paymentsByDay[d].size()) {
        const Instalment inst = instalment(m_paymentsByDay[d][q]);
        const Treatment &t = m_treatments[inst.treatment];
        e.description = QStringLiteral("pagamento parcela paciente %1 - %2")
                            .arg(code(QStringLiteral("pacientes"), t.patient))
                            .arg(personName(t.patient, 0).full);
        e.value = t.instalmentValue;
        e.income = true;
        e.patient = t.patient;
        e.user = inst.user;
        e.cashRegister = inst.cashRegister;
        e.paymentForm = inst.paymentForm;
        return e;
    }
    // Other entries pick a patient among those registered by the entry's date.
    const qint64 registered = std::max<qint64>(1, patientsRegisteredBy(e.date));
    switch (random.weighted({50, 30, 10, 10})) {
    case 0: { // a consultation paid at the desk
        e.patient = random.below(registered);
        e.specialist = patientSpecialists(e.patient).first();
        static const int prices[] = {120, 150, 180, 200, 250, 300};
        e.value = Money::fromWhole(random.pick(prices));
        e.description = QStringLiteral("consulta - ") + personName(e.patient, 0).full;
        e.income = true;
        e.commission = m_staff[e.specialist].commission;
        break;
    }
    case 1: { // a procedure paid in full
        e.patient = random.below(registered);
        e.specialist = patientSpecialists(e.patient).first();
        const PriceListEntry &service = priceList()[random.below(priceList().size())];
        e.value = Money::fromDouble(service.price);
        e.description = service.service + QStringLiteral(" - ") + personName(e.patient, 0).full;
        e.income = true;
        e.commission = m_staff[e.specialist].commission;
        break;
    }
    case 2: { // an expense
        struct Expense {
            const char *what;
            int low, high;
        };
        static const Expense expenses[] = {
            {"aluguel", 3500, 6500},
            {"energia elétrica", 600, 1800},
            {"água e esgoto", 150, 450},
            {"telefone e internet", 180, 420},
            {"material de consumo", 80, 900},
            {"material odontológico", 200, 2500},
            {"laboratório de prótese", 300, 2800},
            {"salários", 1800, 4500},
            {"impostos", 800, 5000},
            {"manutenção de equipamentos", 150, 1800},
            {"limpeza", 120, 600},
            {"contabilidade", 600, 1200},
            {"esterilização e descarte", 150, 500},
            {"marketing", 200, 1500},
        };
        const Expense &x = random.pick(expenses);
        e.description = QString::fromUtf8(x.what);
        // The amount lies between low and high, drawn in cents.
        e.value = Money::fromCents(random.between(qint64(x.low) * 100, qint64(x.high) * 100));
        e.income = false;
        break;
    }
    default: { // other income
        static const char *items[] = {"venda de escova e fio dental", "venda de kit clareamento", "segunda via de documento"};
        e.description = QString::fromUtf8(random.pick(items));
        e.value = Money::fromCents(random.between(1500, 12000));
        e.income = true;
        break;
    }
    }
    return e;
}

// ---- audit log ----------------------------------------------------------------------------------

void ClinicPlan::planLog()
{
    // Log lines are spread over the history with weights 0.3 for Saturdays and 0.03 for Sundays
    // and holidays, in the same starts-per-day form as spread().
    m_logDayStart = spread(m_options.scale.logLines, m_historyStart, historyDays(), 0.3, 0.03);
}

} // namespace quelvara::seed
