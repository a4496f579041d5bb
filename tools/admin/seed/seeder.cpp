/*
 * Fills a clinic database with generated rows by splitting the writing into tasks, each run on a
 * thread of its own with its own named connection. seedClinic first opens a main connection to
 * read the highest key of every keyed table and two day counts from `config`, and builds one const
 * ClinicPlan from them that every task reads. All tasks then run at once, and their per-table row
 * counts and progress lines are gathered under one mutex. After every thread has joined, a
 * successful run refreshes the statistics of the largest tables, and the main connection is
 * removed last. refusal is a separate check a caller can run before seeding.
 */
#include "seeder.h"

#include "data/schema/catalog.h"
#include "data/schema/schema_manager.h"
#include "security/password_hash.h"
#include "table_writers.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <mutex>
#include <thread>

namespace quelvara::seed {

namespace {

// For each catalog table with a key column, reads its largest key and hands the hash to
// ClinicPlan. A query that fails leaves that table out of the hash instead of stopping the run.
QHash<QString, qint64> highestKeys(QSqlDatabase &db)
{
    QHash<QString, qint64> keys;
    for (const schema::Table &table : schema::tables()) {
        if (table.key.isEmpty())
            continue;
        QSqlQuery q(db);
        // COALESCE turns the NULL that MAX gives on an empty table into 0.
        if (q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                       .arg(quoteIdentifier(table.key), quoteIdentifier(table.name))) &&
            q.next())
            keys.insert(table.name, q.value(0).toLongLong());
    }
    return keys;
}

// One piece of work on a connection of its own.
struct Task {
    // The names are used twice: to count how many tasks write each table, and to know when a table
    // is complete.
    QStringList tables; // what it writes, for the progress report
    // Returns false on failure, leaving the message in the context's error, which seedClinic
    // copies into the result.
    std::function<bool(WriteContext &)> run;
};

// Splits [0, count) into parts of about equal size.
QList<QPair<qint64, qint64>> parts(qint64 count, int pieces)
{
    QList<QPair<qint64, qint64>> list;
    for (int p = 0; p < pieces; ++p) {
        const qint64 first = count * p / pieces, last = count * (p + 1) / pieces;
        if (last > first)
            list.append({first, last});
    }
    return list;
}

} // namespace

qint64 SeedResult::rows() const
{
    qint64 total = 0;
    for (const TableRows &t : tables)
        total += t.rows;
    return total;
}

// The checks run in a fixed order: missing tables or columns first, then an old structure, and
// only then the patient count. Problems are recognised by the text that schema::check puts at
// their start.
std::optional<QString> refusal(QSqlDatabase &db, bool force)
{
    const QStringList problems = schema::check(db);
    for (const QString &problem : problems)
        if (problem.startsWith(QLatin1String("missing table")) || problem.startsWith(QLatin1String("missing column")))
            return QStringLiteral("database %1 has no clinic tables yet (%2); create them first with: quelvara-admin db create")
                .arg(db.databaseName(), problem);
    for (const QString &problem : problems)
        if (problem.startsWith(QLatin1String("structure version")) || problem.contains(QLatin1String("narrower")))
            return QStringLiteral("database %1 is older than this program (%2); run: quelvara-admin db upgrade")
                .arg(db.databaseName(), problem);
    QSqlQuery q(db);
    // A count that cannot be read refuses the database rather than treating it as empty.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM `pacientes`")) || !q.next())
        return QStringLiteral("cannot read the patients of database %1").arg(db.databaseName());
    const qint64 patients = q.value(0).toLongLong();
    // force skips only this check, never the two structure checks above.
    if (patients > 0 && !force)
        return QStringLiteral("database %1 already holds %2 patients; generated rows go only into an empty clinic "
                              "(add --force to add them anyway)")
            .arg(db.databaseName())
            .arg(patients);
    return std::nullopt;
}

SeedResult seedClinic(const ConnectionSettings &settings, const SeedOptions &options,
                      const std::function<void(const QString &line)> &progress)
{
    SeedResult result;
    QElapsedTimer clock;
    clock.start();
    // Guards piecesLeft, rowsSoFar and result, and serialises every call to progress made from the
    // worker threads.
    std::mutex lock;
    auto say = [&](const QString &line) {
        if (progress)
            progress(line);
    };

    const QString mainName = QStringLiteral("quelvara-seed-main");
    QHash<QString, qint64> keys;
    // These defaults stand when `config` has no row, the query fails, or a column is NULL.
    int inactiveDays = 90, pendingDays = 5;
    {
        const ConnectResult opened = openConnection(mainName, settings);
        // A failed main connection returns before any thread is started.
        if (!opened.ok()) {
            result.ok = false;
            result.error = opened.message;
            return result;
        }
        QSqlDatabase db = QSqlDatabase::database(mainName);
        keys = highestKeys(db);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT `Inativos`, `Pendentes` FROM `config` LIMIT 1")) && q.next()) {
            if (!q.value(0).isNull())
                inactiveDays = q.value(0).toInt();
            if (!q.value(1).isNull())
                pendingDays = q.value(1).toInt();
        }
    }

    const ClinicPlan plan(options, keys, inactiveDays, pendingDays);
    say(QStringLiteral("planned: %1 patients, %2 agenda rows from %3 to %4, %5 treatments with %6 instalments, "
                       "%7 cash-book entries, %8 audit-log lines (%9 s)")
            .arg(plan.patientCount())
            .arg(plan.agendaRowCount())
            .arg(plan.historyStart().toString(QStringLiteral("dd/MM/yyyy")),
                 plan.today().addDays(options.scale.futureDays).toString(QStringLiteral("dd/MM/yyyy")))
            .arg(plan.treatments().size())
            .arg(plan.instalmentCount())
            .arg(plan.cashBookCount())
            .arg(plan.logCount())
            .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));

    // Hashed once here and shared by every task through its WriteContext.
    const QString passwordHash = hashPassword(options.loginPassword);

    // The big tables are written in pieces, each on its own connection.
    QList<Task> tasks;
    tasks.append({{"especialistas", "convenios", "indices", "pacientes", "pac_conv", "pac_esp", "bloqueio_agenda", "dados"},
                  [](WriteContext &c) { return writeClinicData(c) && writeRegistry(c); }});
    tasks.append(
        {{"servicos_geral", "caixas", "planocontas", "fornecedor_categorias", "fornecedores", "materiais", "tratamentos",
          "tratamento_servicos", "parcelas", "orcamentos", "orcamento_itens", "receber", "fornecedor_pagamentos", "estoque"},
         [](WriteContext &c) { return writeTreatmentsAndFinance(c); }});
    tasks.append(
        {{"cid", "modelos", "resultados_modelos", "servicos"}, [](WriteContext &c) { return writeDocumentTemplates(c); }});
    // The agenda row count also decides the split of the cash book, which has no threshold of its
    // own.
    const int pieces = plan.agendaRowCount() > 200'000 ? 2 : 1;
    for (const auto &[first, last] : parts(plan.agendaRowCount(), pieces))
        tasks.append({{"agenda"}, [first, last](WriteContext &c) { return writeAgenda(c, first, last); }});
    for (const auto &[first, last] : parts(plan.cashBookCount(), pieces))
        tasks.append({{"financeiro"}, [first, last](WriteContext &c) { return writeCashBook(c, first, last); }});
    // The log is split by ranges of history days rather than rows, because writeLog walks whole
    // days; it uses four pieces above 300,000 lines.
    for (const auto &[first, last] : parts(plan.historyDays(), plan.logCount() > 300'000 ? 4 : 1))
        tasks.append({{"log"}, [first, last](WriteContext &c) { return writeLog(c, int(first), int(last)); }});

    // A table is reported when all its pieces are written.
    QHash<QString, int> piecesLeft;
    QHash<QString, qint64> rowsSoFar;
    // Example: with two agenda pieces, piecesLeft["agenda"] starts at 2, and the table is reported
    // only after both pieces have called done.
    for (const Task &task : tasks)
        for (const QString &table : task.tables)
            ++piecesLeft[table];

    std::vector<std::thread> threads;
    for (int i = 0; i < tasks.size(); ++i) {
        // Everything is captured by reference except i; each thread uses the connection name
        // quelvara-seed-i, so no two threads share a connection.
        threads.emplace_back([&, i]() {
            const QString name = QStringLiteral("quelvara-seed-%1").arg(i);
            {
                const ConnectResult opened = openConnection(name, settings);
                QSqlDatabase db = QSqlDatabase::database(name, false);
                WriteContext context{db, plan, {}, passwordHash, {}};
                // Each writer calls done once per finished table; the time shown is measured from
                // the start of the whole run.
                context.done = [&](const QString &table, qint64 rows) {
                    std::lock_guard<std::mutex> guard(lock);
                    rowsSoFar[table] += rows;
                    if (--piecesLeft[table] > 0)
                        return;
                    const double seconds = double(clock.elapsed()) / 1000.0;
                    result.tables.append({table, rowsSoFar[table], seconds});
                    say(QStringLiteral("  %1 %2 rows  (%3 s)").arg(table, -22).arg(rowsSoFar[table], 9).arg(seconds, 6, 'f', 1));
                };
                // A task whose connection failed is not run, but it still falls through to the
                // error report below.
                const bool ok = opened.ok() && tasks[i].run(context);
                if (!ok) {
                    std::lock_guard<std::mutex> guard(lock);
                    // Only the first failure is kept; later failures from other threads are
                    // dropped.
                    if (result.ok) {
                        result.ok = false;
                        result.error = opened.ok() ? context.error : opened.message;
                    }
                }
                // The inner scope destroys this QSqlDatabase handle before removeDatabase, which
                // Qt requires so the connection is not still in use.
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    // Every thread is joined even after a failure, so the remaining tasks run to their end.
    for (std::thread &t : threads)
        t.join();

    if (result.ok) {
        // Fresh statistics, so the first queries on the new rows get good plans.
        QSqlDatabase db = QSqlDatabase::database(mainName);
        for (const char *table : {"agenda", "financeiro", "log", "pacientes", "parcelas", "tratamentos", "pac_conv", "pac_esp"}) {
            QSqlQuery q(db);
            // Errors from ANALYZE are ignored; they do not change the result.
            q.exec(QStringLiteral("ANALYZE TABLE %1").arg(quoteIdentifier(QString::fromLatin1(table))));
        }
    }
    {
        // Closes the main connection on the failure path too; false keeps this lookup from
        // reopening it.
        QSqlDatabase db = QSqlDatabase::database(mainName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(mainName);
    result.seconds = double(clock.elapsed()) / 1000.0;
    return result;
}

} // namespace quelvara::seed
