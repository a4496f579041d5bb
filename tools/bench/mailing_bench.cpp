/*
 * Adds the timed patient selections of the letters, e-mail, envelope and birthday windows, a
 * campaign write, and an agenda chart count. The specialist, plan and last log code are looked up
 * once, before any operation is built. Each run installs the harness's recorder as the runner's
 * observer, sends its query through one of the data module's query objects, reads the row count
 * and clears the observer. The campaign is added twice. Both copies have a prepare step that
 * deletes the campaign's rows and the log lines written after the build, so every run writes from
 * the same start.
 */
#include "mailing_bench.h"

#include "clinic_operations.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "mailing/campaign.h"
#include "mailing/chart_sources.h"
#include "mailing/patient_selection.h"
#include "widgets/background_work.h"

#include <QSqlRecord>

namespace quelvara::bench {

namespace {

// Returns the first column of the first row, or an invalid QVariant when the query fails or
// returns no rows.
QVariant firstValue(TDmDados &dados, const QString &sql)
{
    auto q = dados.runner().run(sql);
    return q && q->next() ? q->value(0) : QVariant();
}

} // namespace

void addMailingOperations(QList<Operation> &operations, TDmDados &dados, const QString &size, int repetitions)
{
    // The specialist and the plan with the most patients.
    const QVariant specialist = firstValue(dados, QStringLiteral("SELECT Especialista FROM pac_esp GROUP BY Especialista "
                                                                 "ORDER BY COUNT(*) DESC LIMIT 1"));
    const QVariant plan = firstValue(dados, QStringLiteral("SELECT Convenio FROM pac_conv GROUP BY Convenio "
                                                           "ORDER BY COUNT(*) DESC LIMIT 1"));
    // Returns a run closure for one selection. The criteria, base and columns are copied in, so
    // each operation keeps its own, while dados is held by reference.
    const auto selection = [&dados](PatientCriteria criteria, SelectionBase base, QStringList columns) {
        return [&dados, criteria, base, columns](const std::function<void(const QString &, const QVariantList &)> *record) {
            dados.runner().setObserver(record ? *record : SqlRunner::Observer());
            QueryObject &q = dados.SqlCartas();
            selecaopacientes(q, criteria, base, SelectionOrder::ByName, columns);
            // Reading the row count inside the timed run makes the whole selection count, not just
            // opening the query.
            q.rowCount();
            dados.runner().setObserver({});
        };
    };
    const auto add = [&](const QString &name,
                         std::function<void(const std::function<void(const QString &, const QVariantList &)> *)> run) {
        operations.append({name, size, {}, std::move(run), false, repetitions});
    };

    add(QStringLiteral("cartas: pacientes ativos"), selection(PatientCriteria(), SelectionBase::EveryPatient, letterColumns()));
    PatientCriteria may;
    // The month from 5 to 5 keeps birthdays in May only.
    may.mesDe = 5;
    may.mesAte = 5;
    add(QStringLiteral("aniversariantes de um mês"), selection(may, SelectionBase::EveryPatient, birthdayColumns()));
    PatientCriteria bySpecialist;
    // An invalid QVariant, as when pac_esp is empty, converts to 0 here.
    bySpecialist.especialista = specialist.toLongLong();
    add(QStringLiteral("envelopes: pacientes de um especialista"),
        selection(bySpecialist, SelectionBase::EveryPatient, envelopeColumns()));
    PatientCriteria byPlan;
    byPlan.convenio = plan.toLongLong();
    byPlan.ignorarPendentes = false;
    add(QStringLiteral("envelopes: pacientes de um convênio, sem pendências"),
        selection(byPlan, SelectionBase::EveryPatient, envelopeColumns()));
    PatientCriteria returning;
    // Both dates are fixed when the operations are built, not at each run: from today to the same
    // day of the next month.
    returning.retornoDe = QDate::currentDate();
    returning.retornoAte = QDate::currentDate().addMonths(1);
    add(QStringLiteral("cartas: retorno no próximo mês"), selection(returning, SelectionBase::EveryPatient, letterColumns()));
    add(QStringLiteral("e-mail: pacientes com endereço"), selection(PatientCriteria(), SelectionBase::WithEmail, emailColumns()));

    // "Criar campanha" of every active patient: the rows and their audit lines as the window
    // writes them, against one INSERT … SELECT of the same rows. The rows and lines of the
    // previous run are taken away before each.
    const QString campaign = BenchCampaign;
    // The highest log code before any run. The prepare step deletes every line above it, so only
    // lines written by the runs are removed. On an empty log, COALESCE gives 0.
    const qlonglong lastLine = firstValue(dados, QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) FROM log")).toLongLong();
    const QDate today = dados.clock().today();
    QString planError;
    // The plan covers every active patient over thirty days from today and is built once. When
    // campaignPlan returns nothing, neither campaign operation is added.
    if (const auto plan =
            campaignPlan(dados, PatientCriteria(), SelectionBase::EveryPatient, campaign, today, today.addDays(30), &planError)) {
        Operation op{QStringLiteral("campanha: pacientes ativos"), size,
                     [&dados, campaign, lastLine] {
                         dados.runner().run(QStringLiteral("DELETE FROM campanhas WHERE Campanha = ?"), {campaign});
                         dados.runner().run(QStringLiteral("DELETE FROM log WHERE Codigo > ?"), {lastLine});
                         // Waiting for the purge keeps the server's clean-up of these deletions
                         // out of the timed run that follows.
                         waitForPurge(dados.runner());
                     },
                     [&dados, plan = *plan](const std::function<void(const QString &, const QVariantList &)> *record) {
                         dados.runner().setObserver(record ? *record : SqlRunner::Observer());
                         // A flag that stays false, so the write is never asked to stop; the
                         // progress callback ignores its counts.
                         const std::atomic<bool> never = false;
                         QString error;
                         writeCampaign(WorkContext(dados.runner(), never, [](int, int) {}), plan, error);
                         dados.runner().setObserver({});
                     },
                     false, repetitions};
        // The same work in the client: the statements the program sent (the lock of the last
        // code, the rows, their audit lines), replayed as they are.
        Operation sameWork = op;
        sameWork.name = QStringLiteral("campanha: pacientes ativos, contra as mesmas instruções");
        const SelectionStatement rows = campaignRowsStatement(*plan);
        op.bare = {{rows.sql, rows.binds}};
        operations.append(op);
        operations.append(sameWork);
    }

    ChartCriteria perPlan;
    perPlan.visao = QStringLiteral("convênio");
    // The chart statement is built once; each run only sets it on the query object and opens it.
    const auto chart = *chartStatement(QStringLiteral("Agendamentos"), perPlan);
    add(QStringLiteral("gráfico: agendamentos por convênio"), [&dados, chart](const auto *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
        QueryObject &q = dados.SqlGrafico();
        q.setText(chart.sql, chart.binds);
        q.open();
        // The row count makes the counted rows part of the timed run.
        q.rowCount();
        dados.runner().setObserver({});
    });
}

} // namespace quelvara::bench
