/*
 * Holds the clinic benchmark. ClinicState saves, under a name, copies of the patients' name and
 * status columns and of the financial rows without a cash book, plus the last log and presence
 * codes; restore puts these back before runs that change data. clinicOperations lists timed
 * operations with samples read once from the clinic: the start-of-day routine in its previous and
 * current forms, log filters, patient and agenda searches, agenda reads and the mailing
 * operations. Each operation has a setup step that runs before it, and a body wrapped so the
 * runner records statements only while the body runs. The destructor drops every saved copy.
 */
#include "clinic_operations.h"
#include "mailing_bench.h"

#include "previous_start_of_day.h"
#include "program_runs.h"

#include "system/frm_log.h"
#include "system/patient_upkeep.h"
#include "system/start_of_day.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace quelvara::bench {

namespace {

// Returns the first row's columns, or an empty list when the query fails or returns no row.
QVariantList firstRow(TDmDados &dados, const QString &sql)
{
    QVariantList out;
    if (auto q = dados.runner().run(sql); q && q->next())
        for (int i = 0; i < q->record().count(); ++i)
            out << q->value(i);
    return out;
}

// A search nobody's name answers: the whole table is looked at.
const QString NoMatch = QStringLiteral("qzxw");

} // namespace

// A name saved twice appears twice in m_saved; IF EXISTS makes the second drop do nothing.
ClinicState::~ClinicState()
{
    for (const QString &name : std::as_const(m_saved))
        m_dados.runner().run(QStringLiteral("DROP TABLE IF EXISTS `qvbench_pacientes_%1`, `qvbench_financeiro_%1`").arg(name));
}

bool ClinicState::save(const QString &name)
{
    const SqlRunner &sql = m_dados.runner();
    // COALESCE gives 0 for an empty table, so restore later deletes every row added after the
    // save.
    const auto last = firstRow(m_dados, QStringLiteral("SELECT (SELECT COALESCE(MAX(Codigo), 0) FROM log), "
                                                       "(SELECT COALESCE(MAX(Codigo), 0) FROM status)"));
    // An empty result means the query failed, and nothing is recorded.
    if (last.isEmpty())
        return false;
    m_lastLine.insert(name, last.value(0).toLongLong());
    m_lastPresence.insert(name, last.value(1).toLongLong());
    m_saved << name;
    // Dropping first lets saving a name again replace its copies. The patient copy keeps Codigo as
    // its key and only the columns that restore writes back. The financial copy holds the rows
    // whose Caixa is NULL or 0. The && chain stops at the first statement that fails and returns
    // false.
    return sql.run(QStringLiteral("DROP TABLE IF EXISTS `qvbench_pacientes_%1`, `qvbench_financeiro_%1`").arg(name)) &&
           sql.run(QStringLiteral("CREATE TABLE `qvbench_pacientes_%1` (PRIMARY KEY (Codigo)) "
                                  "SELECT Codigo, Nome, Ativo, Pendente FROM pacientes")
                       .arg(name)) &&
           sql.run(
               QStringLiteral("CREATE TABLE `qvbench_financeiro_%1` SELECT * FROM financeiro WHERE Caixa IS NULL OR Caixa = 0")
                   .arg(name));
}

void ClinicState::restore(const QString &name)
{
    // A state never saved (its operations left out with --only) has nothing to put back: the
    // statements below would empty the log and the presence table.
    if (!m_lastLine.contains(name))
        return;
    const SqlRunner &sql = m_dados.runner();
    // `<=>` is NULL-safe equality, so a change to or from NULL also counts, and only rows that
    // differ are written.
    sql.run(QStringLiteral("UPDATE pacientes p JOIN `qvbench_pacientes_%1` s ON s.Codigo = p.Codigo "
                           "SET p.Nome = s.Nome, p.Ativo = s.Ativo, p.Pendente = s.Pendente "
                           "WHERE NOT (p.Nome <=> s.Nome AND p.Ativo <=> s.Ativo AND p.Pendente <=> s.Pendente)")
                .arg(name));
    // Removes the log lines added after the save.
    sql.run(QStringLiteral("DELETE FROM log WHERE Codigo > ?"), {m_lastLine.value(name)});
    // Adds back saved financial rows that were deleted; IGNORE skips rows that conflict with ones
    // still present instead of failing the statement.
    sql.run(QStringLiteral("INSERT IGNORE INTO financeiro SELECT * FROM `qvbench_financeiro_%1`").arg(name));
    sql.run(QStringLiteral("DELETE FROM status WHERE Codigo > ?"), {m_lastPresence.value(name)});
    // Removes the rows the mailing operations add under the bench campaign.
    sql.run(QStringLiteral("DELETE FROM campanhas WHERE Campanha = ?"), {BenchCampaign});
    // Waits for the purge to finish, so the next timed run does not pay for the purge work left by
    // these deletes.
    waitForPurge(sql);
}

// Polls the InnoDB history list length every 20 ms and returns once it reaches 0, or when the
// query fails or gives no row; after 10 s it gives up without a report.
void waitForPurge(const SqlRunner &sql)
{
    QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        auto q = sql.run(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_history_list_length'"));
        if (!q || !q->next() || q->value(1).toLongLong() == 0)
            return;
        QThread::msleep(20);
    }
}

void startOfDay(TDmDados &dados, DialogService &dialogs, int daysLater)
{
    // The cash book is tidied before the patient plan is read, in the same order the routine uses.
    StartOfDay routine(dados, dialogs);
    routine.tidyCashBook();
    PatientUpkeepPlan plan = routine.patientPlan();
    // daysLater moves all three limit dates of the plan forward, so with 1 the routine works as it
    // would the next day.
    plan.recentAppointments = plan.recentAppointments.addDays(daysLater);
    plan.recentlyRegistered = plan.recentlyRegistered.addDays(daysLater);
    plan.overdue = plan.overdue.addDays(daysLater);
    const PatientUpkeepResult result = PatientUpkeep(dados.runner()).run(plan);
    // The patient filter is cleared only after a successful upkeep.
    if (result.ok)
        dados.TblPacientes().clearFilter();
}

QList<Operation> clinicOperations(Clinic &clinic, ClinicState &state, DialogService &dialogs, int repetitions)
{
    // The operations keep pointers to what outlives them: the clinic's data module, the dialogs
    // and the saved state.
    TDmDados *dados = clinic.dados.get();
    DialogService *silent = &dialogs;
    ClinicState *saved = &state;
    const QString size = clinic.label;
    // The operation's body, with what it sends recorded when asked.
    const auto recorded = [dados](std::function<void()> body) {
        return [dados, body = std::move(body)](const std::function<void(const QString &, const QVariantList &)> *record) {
            dados->runner().setObserver(record ? *record : SqlRunner::Observer());
            body();
            dados->runner().setObserver({});
        };
    };

    // Each sample is the first row at or after half of the largest Codigo, so it comes from the
    // middle of the table.
    const QVariantList logSample = firstRow(
        *dados, QStringLiteral("SELECT Usuario, Data, Campo1 FROM log WHERE Codigo >= (SELECT MAX(Codigo) DIV 2 FROM log) "
                               "ORDER BY Codigo LIMIT 1"));
    const QVariantList patientSample =
        firstRow(*dados, QStringLiteral("SELECT Nome FROM pacientes WHERE Codigo >= (SELECT MAX(Codigo) DIV 2 FROM pacientes) "
                                        "ORDER BY Codigo LIMIT 1"));
    const QVariantList agendaSample =
        firstRow(*dados, QStringLiteral("SELECT Especialista, Data FROM agenda WHERE Data = (SELECT MAX(Data) FROM agenda WHERE "
                                        "Data <= CURDATE()) AND Paciente <> '' LIMIT 1"));
    const QString patientName = patientSample.value(0).toString();
    // The first six characters of the sample name serve as the prefix search.
    const QString prefix = patientName.left(6);
    // The surname is the second space-separated word, and it is empty when the name has only one
    // word.
    const QString surname = patientName.section(QLatin1Char(' '), 1, 1); // a part of many names
    const QVariant specialist = agendaSample.value(0);
    const QDate day = agendaSample.value(1).toDate();
    // dayOfWeek is 1 for Monday and 7 for Sunday, so a Wednesday (3) goes back 2 days.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    // At least 3 runs, otherwise a third of the repetitions: 10 repetitions give 3 runs, and 30
    // give 10.
    const int routineRuns = qMax(3, repetitions / 3);

    QList<Operation> ops;
    // Both routine forms start each run from the state saved as "gerado".
    ops.append({QStringLiteral("rotina de início do dia: forma anterior"), size,
                [saved] { saved->restore(QStringLiteral("gerado")); }, recorded([dados] {
                    previousManagePatients(*dados);
                    previousMakeNamesUnique(*dados);
                }),
                false, 1, 1}); // slow (minutes on a large clinic): one warm-up, one timed run
    ops.append({QStringLiteral("rotina de início do dia: primeiro início"), size,
                [saved] { saved->restore(QStringLiteral("gerado")); }, recorded([dados, silent] { startOfDay(*dados, *silent); }),
                false, routineRuns});
    // A day when little changed: the clinic as one start has left it.
    auto settled = std::make_shared<bool>(false);
    ops.append({QStringLiteral("rotina de início do dia: dia sem mudanças"), size,
                [dados, silent, saved, settled] {
                    if (!*settled) {
                        saved->restore(QStringLiteral("gerado"));
                        startOfDay(*dados, *silent);
                        *settled = saved->save(QStringLiteral("dia"));
                    }
                    // Each run starts from the clinic as one start of day left it.
                    saved->restore(QStringLiteral("dia"));
                },
                recorded([dados, silent] { startOfDay(*dados, *silent); }), false, routineRuns});
    // A changed day: the clinic as the day before's start left it, the routine of the next day
    // (the patients whose last appointment or registration has just grown too old change).
    ops.append({QStringLiteral("rotina de início do dia: dia seguinte"), size,
                [dados, silent, saved, settled] {
                    if (!*settled) {
                        saved->restore(QStringLiteral("gerado"));
                        startOfDay(*dados, *silent);
                        *settled = saved->save(QStringLiteral("dia"));
                    }
                    saved->restore(QStringLiteral("dia"));
                },
                recorded([dados, silent] { startOfDay(*dados, *silent, 1); }), false, routineRuns});

    ops.append({QStringLiteral("log: primeira página"),
                size,
                {},
                recorded([dados] {
                    dados->TblLog().clearFilter();
                    dados->TblLog().first();
                }),
                false,
                repetitions});
    // The setup clears the filter, so each run applies its filter to the unfiltered log.
    ops.append({QStringLiteral("filtro do log: usuário e data"), size, [dados] { dados->TblLog().clearFilter(); },
                recorded([dados, logSample] {
                    // std::get throws std::bad_variant_access when logFilter returns its other
                    // alternative.
                    const auto filter = logFilter(logSample.value(0).toString(),
                                                  logSample.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")), {}, {}, {});
                    dados->TblLog().setFilter(std::get<Filter>(filter));
                }),
                false, repetitions});
    ops.append({QStringLiteral("filtro do log: referência 1"), size, [dados] { dados->TblLog().clearFilter(); },
                recorded([dados, logSample] {
                    // The sample's Campo1 value goes in as the fourth argument, the reference
                    // field.
                    const auto filter = logFilter({}, {}, {}, logSample.value(2).toString(), {});
                    dados->TblLog().setFilter(std::get<Filter>(filter));
                }),
                false, repetitions});
    ops.append({QStringLiteral("localizar paciente por início do nome"), size, [dados] { dados->TblPacientes().first(); },
                recorded([dados, prefix] {
                    dados->TblPacientes().locate(QStringLiteral("Nome"), prefix, {true, true});
                }),
                false, repetitions});
    ops.append({QStringLiteral("pacientes: ativos, inativos, pendentes"),
                size,
                {},
                recorded([dados] {
                    TableObject &patients = dados->TblPacientes();
                    // Three filters are set one after another in one timed run: active and not
                    // pending (Pendente 0 or NULL), then inactive, then pending.
                    patients.setFilter(
                        Filter::equals(QStringLiteral("Ativo"), 1) &&
                        (Filter::equals(QStringLiteral("Pendente"), 0) || Filter::isNull(QStringLiteral("Pendente"))));
                    patients.setFilter(Filter::equals(QStringLiteral("Ativo"), 0));
                    patients.setFilter(Filter::equals(QStringLiteral("Pendente"), 1));
                }),
                false,
                repetitions});

    // "Contains" searches: the table object's page by keys read from an index, and the plain
    // query it sent before, for a part of many names and for a text no name holds.
    const auto searches = [&](const QString &what, const QString &objectName, const QString &column, const QString &plainSql) {
        // For each table there are two texts, a surname and NoMatch, and each text gets two
        // operations: the table object's filter and the plain LIKE query.
        for (const auto &[text, label] : {std::pair{surname, QStringLiteral("um sobrenome")},
                                          std::pair{NoMatch, QStringLiteral("um texto que nenhum nome tem")}}) {
            ops.append({QStringLiteral("%1 contém %2").arg(what, label),
                        size,
                        {},
                        recorded([dados, objectName, column, text] {
                            TableObject &table = *dados->table(objectName);
                            table.setFilter(Filter::contains(column, text));
                        }),
                        false,
                        repetitions});
            ops.append({QStringLiteral("%1 contém %2: consulta simples (antes)").arg(what, label),
                        size,
                        {},
                        recorded([dados, plainSql, text] {
                            // The rows are read through to the end, so fetching them is part of
                            // the time.
                            if (auto q = dados->runner().run(plainSql, {likePattern(text, false)}))
                                while (q->next()) {
                                }
                        }),
                        false,
                        repetitions});
        }
    };
    // The same pair of searches is run on patient names and on agenda patient names.
    searches(QStringLiteral("pacientes: nome"), QStringLiteral("TblPacientes"), QStringLiteral("Nome"),
             QStringLiteral("SELECT t.* FROM pacientes t WHERE t.Nome LIKE ? ORDER BY t.Nome, t.Codigo LIMIT 200"));
    searches(QStringLiteral("agenda: paciente"), QStringLiteral("TblAgenda"), QStringLiteral("Paciente"),
             QStringLiteral("SELECT t.* FROM agenda t WHERE t.Paciente LIKE ? ORDER BY t.Data, t.Hora, t.Codigo LIMIT 200"));

    const auto readAgenda = [dados](const Filter &filter) {
        TableObject &agenda = dados->TblAgenda();
        agenda.setFilter(filter);
        // Every row is visited and its Paciente value read, so the whole filtered set is fetched.
        for (; !agenda.eof(); agenda.next())
            agenda.value(QStringLiteral("Paciente"));
    };
    ops.append({QStringLiteral("agenda: especialista e dia"),
                size,
                {},
                recorded([=] {
                    readAgenda(Filter::equals(QStringLiteral("Especialista"), specialist) &&
                               Filter::equals(QStringLiteral("Data"), day));
                }),
                false,
                repetitions});
    ops.append({QStringLiteral("agenda: especialista e semana"),
                size,
                {},
                recorded([=] {
                    // The range runs from Monday to Saturday, monday.addDays(5).
                    readAgenda(Filter::equals(QStringLiteral("Especialista"), specialist) &&
                               Filter::greaterOrEqual(QStringLiteral("Data"), monday) &&
                               Filter::lessOrEqual(QStringLiteral("Data"), monday.addDays(5)));
                }),
                false,
                repetitions});
    ops.append({QStringLiteral("listagem da agenda de um dia"),
                size,
                {},
                recorded([dados, specialist, day] {
                    QueryObject &listing = dados->SqlAgenda();
                    // The column is written as agenda.Especialista.
                    listing.setCondition(Filter::equals(QStringLiteral("agenda.Especialista"), specialist) &&
                                         Filter::equals(QStringLiteral("Data"), day));
                    listing.open();
                    listing.rowCount();
                }),
                false,
                repetitions});
    // Scrolling the whole agenda is long: measured once after the warm-up runs.
    ops.append({QStringLiteral("rolar a agenda inteira"), size, [dados] { dados->TblAgenda().clearFilter(); },
                recorded([dados] { scrollAgenda(*dados); }), false, 1});
    // The mailing operations are added to the same list, with the same size label and repetitions.
    addMailingOperations(ops, *dados, size, repetitions);
    return ops;
}

} // namespace quelvara::bench
