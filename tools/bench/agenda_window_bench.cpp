/*
 * Builds timed operations that run the AgendaBook loaders and the monthly agenda report against
 * the data module, for one specialist and one day taken from the database when the list is built.
 * Each operation body installs the given recorder as the SQL runner's observer and removes it at
 * the end, so only statements sent inside the body are recorded. The book and the sample values
 * are captured by the operations and reused on every repetition.
 */
#include "agenda_window_bench.h"

#include "agenda/agenda_book.h"
#include "agenda/agenda_print.h"
#include "agenda/blocked_days.h"
#include "data/dm_dados.h"
#include "reports/data_rows.h"

#include <memory>

namespace quelvara::bench {

namespace {

// Returns the first row's columns, or an empty list when the query fails or returns no row.
QVariantList firstRow(TDmDados &dados, const QString &sql)
{
    QVariantList values;
    if (auto q = dados.runner().run(sql); q && q->next())
        for (int i = 0; i < q->record().count(); ++i)
            values << q->value(i);
    return values;
}

} // namespace

QList<Operation> agendaWindowOperations(TDmDados &dados, DialogService &dialogs, const QString &size, int repetitions)
{
    // The shared_ptr copied into each lambda keeps the book alive after this function returns.
    auto book = std::make_shared<AgendaBook>(dados, dialogs);
    // The latest day, up to today, that has a booked appointment (Paciente not empty); with no
    // such row, the sample is empty and value() yields specialist 0 and a null date.
    const QVariantList sample =
        firstRow(dados, QStringLiteral("SELECT Especialista, Data FROM agenda WHERE Data = (SELECT MAX(Data) FROM agenda WHERE "
                                       "Data <= CURDATE()) AND Paciente <> '' LIMIT 1"));
    const qlonglong specialist = sample.value(0).toLongLong();
    const QDate day = sample.value(1).toDate();
    // loadWeek takes the specialist's name as well as the code.
    const QString specialistName =
        firstRow(dados, QStringLiteral("SELECT Nome FROM especialistas WHERE Codigo = %1").arg(specialist)).value(0).toString();
    // A null recorder installs a default-constructed Observer, which ends recording.
    const auto recordOn = [&dados](const std::function<void(const QString &, const QVariantList &)> *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };

    QList<Operation> operations;
    operations.append({QStringLiteral("agenda diária: carregar um dia"),
                       size,
                       {},
                       [=, &dados](const auto *record) {
                           recordOn(record);
                           book->loadDay(specialist, day, dados.SqlAgenda());
                           dados.SqlAgenda().rowCount();
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    operations.append({QStringLiteral("agenda semanal: carregar uma semana"),
                       size,
                       {},
                       [=, &dados](const auto *record) {
                           recordOn(record);
                           // The seven weekday listings, SqlAgenda to SqlAgenda6, go to loadWeek
                           // in this order, and each is counted afterwards.
                           const QList<QueryObject *> days{&dados.SqlAgenda(),  &dados.SqlAgenda1(), &dados.SqlAgenda2(),
                                                           &dados.SqlAgenda3(), &dados.SqlAgenda4(), &dados.SqlAgenda5(),
                                                           &dados.SqlAgenda6()};
                           book->loadWeek(specialist, specialistName, day, days);
                           for (QueryObject *listing : days)
                               listing->rowCount();
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    operations.append({QStringLiteral("agenda: dias do mês em negrito"),
                       size,
                       {},
                       [=](const auto *record) {
                           recordOn(record);
                           book->daysWithAppointments(specialist, day);
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});

    // The agenda report of the specialist's month ("Imprimir Agenda"), as the window prints it:
    // the listing and the blocked days it reads, alone and with the report laid out page by page.
    const QDate monthStart(day.year(), day.month(), 1);
    // The first day of the next month, minus one day, is the last day of this month; e.g. for a
    // day in a 30-day month the range runs from the 1st to the 30th.
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    // Both bounds are formatted as dd/MM/yyyy text in the print request.
    const AgendaPrintRequest month{
        specialist, monthStart.toString(QStringLiteral("dd/MM/yyyy")), monthEnd.toString(QStringLiteral("dd/MM/yyyy")), {}, {}};
    // Two operations share this body: one only opens the listing and reads the blocked days, and
    // the other also lays out the whole report.
    for (const bool laidOut : {false, true})
        operations.append({laidOut ? QStringLiteral("relatório da agenda de um mês")
                                   : QStringLiteral("relatório da agenda de um mês: só os dados"),
                           size,
                           {},
                           [=, &dados](const auto *record) {
                               recordOn(record);
                               QueryObject &listing = dados.SqlAgenda();
                               listing.setCondition(*agendaPrintCondition(month));
                               listing.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")});
                               listing.open();
                               // When no blocked days are returned, the report gets an empty set.
                               const auto blocked = blockedDaysOf(dados.runner(), specialist, monthStart, monthEnd);
                               if (laidOut) {
                                   QueryRows rows(listing);
                                   agendaReport(ClinicData::load(dados.runner()), &rows, blocked.value_or(QSet<QDate>()))
                                       .layout();
                               }
                               else
                                   listing.rowCount();
                               // SqlAgenda is also used by the day and week operations, so it is
                               // reset after every run.
                               resetAgendaListing(listing);
                               recordOn(nullptr);
                           },
                           false,
                           repetitions});
    return operations;
}

} // namespace quelvara::bench
