// Query objects, the script runner, the log viewer and the grid/edit-box bindings over the
// table objects.
#include "data/dm_dados.h"
#include "data/script_runner.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/frm_log.h"
#include "test_database.h"
#include "widgets/data_grid_model.h"
#include "widgets/field_binding.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Runs every slot against one test database opened once. QtTest calls the slots in declaration
// order, so rows one test inserts, changes or leaves behind are seen by the tests after it: the
// financeiro line, the specialist's new commission, the log lines and the renamed plan.
class TstQueriesAndLog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Records each dialog the code under test shows, with its kind and text. The log viewer test
    // reads this list to see that a bad date is reported as an error.
    ScriptedDialogs m_dialogs;
    // Fixed moment for every date and time the code under test asks for.
    // setLinesFollowTheRuleOfOneLine expects the log lines it writes to carry this 2015-03-03
    // 09:05:07.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5, 7))};
    // Created only after the database exists and destroyed before it; see cleanupTestCase.
    std::unique_ptr<TDmDados> m_dados;

private Q_SLOTS:
    // The database is created first, then the data module is opened on its settings, and only then
    // are the rows seeded. Each agenda row covers one case: plan 99 matches no convenio,
    // specialist 8 has no especialistas row, and 2015-03-04 is another day.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("queries"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // An empty list means every table object opened; a later test would otherwise fail on a
        // table that never opened.
        QVERIFY(m_dados->failedTables().isEmpty());
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Codigo, Nome) VALUES (1, 'Particular'), (2, 'Unimed')")));
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO especialistas (Codigo, Nome, Comissao, Saude) VALUES (7, 'Dr. Paulo', 40, 1)")));
        QVERIFY(m_db->exec(QStringLiteral(
            "INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente, Status) VALUES "
            "(7, '2015-03-03', '09:00', 2, 'Ana', 'Atendido'), (7, '2015-03-03', '08:30', 1, '', 'aguardando chegada'), "
            "(7, '2015-03-03', '10:00', 99, 'Sem Convênio', ''), (8, '2015-03-03', '10:00', 1, 'Sem Especialista', ''), "
            "(7, '2015-03-04', '08:00', 1, 'Outro Dia', '')")));
    }
    // Teardown runs in the reverse of creation order, so the data module goes before the database
    // it was opened on.
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }

    void agendaListingJoinsPlansAndSpecialists()
    {
        // SqlAgenda returns one shared query object. Each test sets its own condition on it before
        // opening it.
        QueryObject &listing = m_dados->SqlAgenda();
        // The code column is named with its table because the listing's own Especialista value
        // holds the specialist's name ("Dr. Paulo"), not the code 7.
        QVERIFY(listing.setCondition(Filter::equals(QStringLiteral("agenda.Especialista"), 7) &&
                                     Filter::equals(QStringLiteral("Data"), QDate(2015, 3, 3))));
        QVERIFY2(listing.open(), qPrintable(listing.lastError()));
        QStringList seen;
        // Walks the open cursor from the first row until eof. 08:30 comes out before 09:00 even
        // though it was inserted second, and its empty patient gives "08:30 /Particular/Dr.
        // Paulo".
        for (; !listing.eof(); listing.next())
            seen << listing.value(QStringLiteral("Hora")).toTime().toString(QStringLiteral("hh:mm")) + QLatin1Char(' ') +
                        listing.value(QStringLiteral("Paciente")).toString() + QLatin1Char('/') +
                        listing.value(QStringLiteral("Convenio")).toString() + QLatin1Char('/') +
                        listing.value(QStringLiteral("Especialista")).toString();
        // The appointment whose plan matches no row is left out by the inner join.
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("08:30 /Particular/Dr. Paulo"), QStringLiteral("09:00 Ana/Unimed/Dr. Paulo")}));
        // The listing exposes exactly these eleven names, in this order.
        QCOMPARE(listing.fieldNames(), (QStringList{"Retorno", "Sala", "Matricula", "Codigo", "Data", "Hora", "Paciente",
                                                    "Status", "Convenio", "Especialista", "EspecialistaCodigo"}));
    }

    // A listing converts its values as they are read. Values read after the connection was lost
    // and opened again come from the statement run again on the new connection, with the same
    // rows; values read before stay as they were.
    void aListingReadAfterTheConnectionWasOpenedAgain()
    {
        QueryObject &listing = m_dados->SqlAgenda();
        // Specialist 7 has four appointments. The plan-99 one is dropped by the join, which leaves
        // 03-03 08:30 (no patient), 03-03 09:00 Ana and 03-04 08:00 Outro Dia once they are
        // ordered by Data and then Hora.
        QVERIFY(listing.setCondition(Filter::equals(QStringLiteral("agenda.Especialista"), 7)));
        QVERIFY(listing.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")}));
        QVERIFY2(listing.open(), qPrintable(listing.lastError()));
        QCOMPARE(listing.rowCount(), 3);
        const int patient = listing.fieldIndex(QStringLiteral("Paciente"));
        // Row 0 is converted here, on the first connection. Rows 1 and 2 are left unread until
        // after the reconnect.
        QCOMPARE(listing.bufferedValue(0, patient).toString(), QString());
        // Asks the runner for the id of its own connection, so that connection can be killed from
        // the test database's separate connection.
        auto id = m_dados->runner().run(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(id && id->next());
        // Snapshot of the runner's connection generation, compared after the reconnect.
        const quint64 before = m_dados->runner().generation();
        QVERIFY(m_db->exec(QStringLiteral("KILL %1").arg(id->value(0).toLongLong())));
        // The result that came from the killed connection is released before the runner is used
        // again.
        id.reset();
        auto again = m_dados->runner().run(QStringLiteral("SELECT 1")); // a read is repeated on a new connection
        QVERIFY(again && again->next());
        // A new generation proves the runner opened a new connection and did not reuse the killed
        // one.
        QVERIFY(m_dados->runner().generation() != before);
        QStringList rest;
        // Rows 1 and 2 are read only now, so their values come from the statement run again on the
        // new connection. The test expects the same patients as before.
        for (int row = 1; row < 3; ++row)
            rest << listing.bufferedValue(row, patient).toString();
        QCOMPARE(rest, (QStringList{QStringLiteral("Ana"), QStringLiteral("Outro Dia")}));
        // Row 0, read before the kill, keeps its empty patient.
        QCOMPARE(listing.bufferedValue(0, patient).toString(), QString());
        // Closed so the shared listing starts closed for whoever opens it next.
        listing.close();
    }

    void commissionsUseTheSpecialistsCurrentPercentage()
    {
        // The row stores its own Comissao of 10 on a value of 200.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO financeiro (Descricao, Valor, Entrada, Especialista, Caixa, Comissao) "
                                          "VALUES ('Consulta', 200, 1, 7, 1, 10)")));
        QueryObject &commissions = m_dados->SqlRelComissoes();
        QVERIFY(commissions.setCondition(Filter::equals(QStringLiteral("financeiro.Especialista"), 7)));
        QVERIFY(commissions.open());
        // 80 is 200 × 40 %, the specialist's percentage. The 10 stored on the row is not used.
        QCOMPARE(commissions.value(QStringLiteral("Comissao")).toDouble(), 80.0);
        QVERIFY(m_db->exec(QStringLiteral("UPDATE especialistas SET Comissao = 50 WHERE Codigo = 7")));
        // Opening again recomputes with the new percentage: 200 × 50 % = 100.
        QVERIFY(commissions.open());
        QCOMPARE(commissions.value(QStringLiteral("Comissao")).toDouble(), 100.0);
    }

    void generalQueriesTakeTheirTextAndBoundValues()
    {
        QueryObject &general = m_dados->SqlGeral();
        // The ? takes the bound "%i%". Both "Particular" and "Unimed" contain an i, hence two
        // rows.
        general.setText(QStringLiteral("SELECT Nome FROM convenios WHERE Nome LIKE ? ORDER BY Nome"), {QStringLiteral("%i%")});
        QVERIFY(general.open());
        QCOMPARE(general.rowCount(), 2);
        // "uni" finds "Unimed", so with the last argument true the lookup ignores case and accepts
        // a partial value.
        QVERIFY(general.locate(QStringLiteral("Nome"), QStringLiteral("uni"), true));
        QCOMPARE(general.value(QStringLiteral("Nome")).toString(), QStringLiteral("Unimed"));
        // No bound values this time. The failed open must leave a non-empty lastError.
        general.setText(QStringLiteral("SELECT * FROM tabela_que_nao_existe"));
        QVERIFY(!general.open());
        QVERIFY(!general.lastError().isEmpty());
    }

    void scriptsSplitAtTheSemicolonsThatEndStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // A trailing semicolon does not produce an empty extra statement.
        QTest::newRow("plain") << QStringLiteral("SELECT 1; SELECT 2;") << QStringList{"SELECT 1", "SELECT 2"};
        // Semicolons inside single, double or backtick quotes do not split. A doubled single quote
        // stays inside its string.
        QTest::newRow("quoted semicolons") << QStringLiteral("INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`);\nSELECT 'it''s; ok'")
                                           << QStringList{"INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`)", "SELECT 'it''s; ok'"};
        // A backslash before a quote keeps the string open, so the ';' after it belongs to the
        // string.
        QTest::newRow("escaped quote") << QStringLiteral("SELECT 'a\\';b'; SELECT 3")
                                       << QStringList{"SELECT 'a\\';b'", "SELECT 3"};
        QTest::newRow("comments")
            << QStringLiteral("-- a; comment\nSELECT 1; # another; one\n/* block; */ SELECT 2;\n/*!40101 SET NAMES utf8mb4 */;")
            << QStringList{"SELECT 1", "/* block; */ SELECT 2", "/*!40101 SET NAMES utf8mb4 */"};
        // A comment line without a semicolon joins the next statement, newline included. The
        // script's trailing newline is not kept.
        QTest::newRow("dump sandbox line") << QStringLiteral(
                                                  "/*M!999999\\- enable the sandbox mode */\nINSERT INTO t VALUES (1);\n")
                                           << QStringList{"/*M!999999\\- enable the sandbox mode */\nINSERT INTO t VALUES (1)"};
        // Blanks and bare semicolons give no statements at all.
        QTest::newRow("empty") << QStringLiteral(" ;; \n") << QStringList{};
    }
    void scriptsSplitAtTheSemicolonsThatEndStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(splitStatements(script), statements);
        // The same statements when the script arrives a byte at a time (a dump read in pieces).
        StatementSplitter splitter;
        // The splitter works on UTF-8 bytes, so each byte goes in as its own feed.
        const QByteArray bytes = script.toUtf8();
        for (const char byte : bytes)
            splitter.feed(QByteArrayView(&byte, 1));
        // finish releases the text after the last semicolon, for example "SELECT 3" in the
        // escaped-quote row.
        splitter.finish();
        QStringList pieces;
        SqlStatement statement;
        while (splitter.next(statement))
            pieces << QString::fromUtf8(statement.text);
        QCOMPARE(pieces, statements);
    }

    void statementsKnowTheirLine()
    {
        StatementSplitter splitter;
        splitter.feed("-- header\n\nSELECT 1;\nINSERT INTO t VALUES ('a\nb'),\n('c');\n\n/*!40101 SET NAMES utf8mb4 */;\nSELECT");
        splitter.finish();
        QList<qint64> lines;
        SqlStatement statement;
        while (splitter.next(statement))
            lines << statement.line;
        QCOMPARE(lines, (QList<qint64>{3, 4, 8, 9}));
        // The text ends outside any quote or comment, but its last statement has no closing
        // semicolon.
        QVERIFY(splitter.endedInCode());
        QVERIFY(!splitter.lastStatementEnded());
    }

    void theScriptRunnerStopsAtTheFirstFailure()
    {
        // The quoted ';' in 'A;1' does not split, so there are three statements. The second names
        // a table that does not exist.
        const ScriptRunner::Result result = m_dados->BackupRestore().run(QStringLiteral(
            "INSERT INTO caixas (Nome) VALUES ('A;1'); INSERT INTO nada VALUES (1); INSERT INTO caixas (Nome) VALUES ('B')"));
        QVERIFY(!result.ok);
        // executed counts the statements that succeeded (1). failedAt is the zero-based index of
        // the failing one (1).
        QCOMPARE(result.executed, 1);
        QCOMPARE(result.failedAt, 1);
        // The third statement never ran, and the first one's row stays in place.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome) FROM caixas")).toString(), QStringLiteral("A;1"));
    }

    void theLogViewerFiltersExactlyOnTheServer()
    {
        // Emptied so the grid holds only the four lines below. Column 5 of the grid shows
        // Referencia, which the checks use as a row key.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM log")));
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO log (Usuario, Data, Hora, Tabela, Operacao, Referencia, Campo1, Campo2) VALUES "
                           "('Ana', '2015-03-03', '09:05:07', 'TblPacientes', 'salvar', '1', 'Maria', 'Rua A'), "
                           "('Ana', '2015-03-03', '09:05:08', 'TblPacientes', 'salvar', '2', 'João', 'Rua B'), "
                           "('ana', '2015-03-03', '09:05:07', 'TblCaixas', 'exclusão', '3', '3', 'Caixa'), "
                           "('O''Neil', '2015-03-04', '10:00:00', 'TblAgenda', 'salvar', '4', '7', '04/03/2015')")));
        TFrmLog window(*m_dados, m_dialogs);
        window.show();
        const auto shown = [&window] {
            QStringList keys;
            for (int r = 0; r < window.grid()->model()->rowCount(); ++r)
                keys << window.grid()->model()->index(r, 5).data().toString();
            return keys;
        };
        // Column 3 shows the Tabela column under the header "Módulo".
        QCOMPARE(window.grid()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Módulo"));
        QCOMPARE(shown(), (QStringList{"1", "2", "3", "4"}));

        QTest::keyClicks(window.userBox(), QStringLiteral("Ana"));
        // Typed as bare digits, as a masked time box takes them.
        QTest::keyClicks(window.timeBox(), QStringLiteral("090507"));
        window.filtrar();
        QCOMPARE(shown(), QStringList{"1"}); // exact: neither "ana" nor 09:05:08

        // Clears every filter box and the active filter before the next case.
        window.limpar();
        // The quote in the name has to reach the server as part of the value for row 4 to match.
        QTest::keyClicks(window.userBox(), QStringLiteral("O'Neil"));
        window.filtrar();
        QCOMPARE(shown(), QStringList{"4"});

        m_dialogs.clear();
        // Only the box is emptied, not the filter. The O'Neil filter stays in force, which the
        // last check relies on.
        window.userBox()->clear();
        // 31/02/2015 is not a date.
        QTest::keyClicks(window.dateBox(), QStringLiteral("31022015"));
        window.filtrar();
        QCOMPARE(m_dialogs.shown.size(), 1);
        QCOMPARE(m_dialogs.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(shown(), QStringList{"4"}); // the filter did not change

        window.limpar();
        // The second reference box matches Campo2 as text.
        QTest::keyClicks(window.reference2Box(), QStringLiteral("04/03/2015"));
        window.filtrar();
        QCOMPARE(shown(), QStringList{"4"});
        window.limpar();
        QCOMPARE(shown().size(), 4);
        // Inserted behind the window's back. The grid shows it only after atualizar re-reads the
        // log.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO log (Usuario, Tabela) VALUES ('Bia', 'TblStatus')")));
        window.atualizar();
        QCOMPARE(shown().size(), 5);
    }

    // The audit lines written for a whole set of rows in one statement (the start-of-day
    // routine's) follow the same rule as the line of one save: same reference and values.
    void setLinesFollowTheRuleOfOneLine_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("row"); // inserted as the table's only row
        // Caixas gives a line from two fields, the code and the name.
        QTest::newRow("two fields: code and name") << "TblCaixas"
                                                   << "INSERT INTO caixas (Nome) VALUES ('Caixa da frente')";
        QTest::newRow("a date as second value") << "TblStatus"
                                                << "INSERT INTO status (Usuario, Data) VALUES ('Ana', '2015-03-04')";
        // The patient has no address, so the set line must store NULL in Campo2 just as the single
        // save does; the checks read it through COALESCE.
        QTest::newRow("patients, a NULL address") << "TblPacientes"
                                                  << "INSERT INTO pacientes (Nome) VALUES ('O''Neil')";
        // For this row insertLinesSelect returns no statement.
        QTest::newRow("a number with decimals: no set form")
            << "TblAgenda"
            << "INSERT INTO agenda (Especialista, Data) VALUES (7.5, '2015-03-04')";
    }
    void setLinesFollowTheRuleOfOneLine()
    {
        QFETCH(QString, object);
        QFETCH(QString, row);
        // The table object is looked up by the name in the data row.
        TableObject &table = *m_dados->table(object);
        QVERIFY(m_db->exec(row));
        // The row was inserted on the test database's connection, so LAST_INSERT_ID on that same
        // connection gives its key.
        const qlonglong code = m_db->scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
        // The highest log code before the test. Both new lines sit above it, and the cleanup
        // deletes everything above it.
        const qlonglong lastLine = m_db->scalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) FROM log")).toLongLong();
        // Filtering to the new key makes it the current row, which both forms of the line read.
        QVERIFY(table.setFilter(Filter::equals(table.keyColumn(), code)) && table.hasCurrentRow());
        const auto statement = AuditLog::insertLinesSelect(table);
        if (object == QLatin1String("TblAgenda")) {
            QVERIFY(!statement);
        } else {
            QVERIFY(statement);
            // First line: written the single-save way from the current row.
            m_dados->log(table, QStringLiteral("salvar"), table.text(AuditLog::referenceField(table)));
            // Second line: the set statement gets a FROM clause with the table aliased t. Its
            // binds are the line values for an empty user, the clock's time, the object and
            // "salvar", followed by the code for the final ?.
            QVERIFY(
                m_dados->runner().run(*statement + QStringLiteral("FROM %1 t WHERE t.Codigo = ?").arg(table.tableName()),
                                      AuditLog::lineBinds(QString(), m_clock.now(), object, QStringLiteral("salvar")) << code));
            // The first arg fills %1 with lastLine and leaves %2 for the offset: 0 picks the first
            // new line and 1 the second.
            const QString line = QStringLiteral("SELECT CONCAT_WS('|', Tabela, Data, Hora, Referencia, Campo1, "
                                                "COALESCE(Campo2, 'NULL')) FROM log WHERE Codigo > %1 ORDER BY Codigo "
                                                "LIMIT 1 OFFSET %2")
                                     .arg(lastLine);
            // The two lines must match in Tabela, Data, Hora, Referencia, Campo1 and Campo2. The
            // user is not compared.
            QCOMPARE(m_db->scalar(line.arg(1)).toString(), m_db->scalar(line.arg(0)).toString());
            QVERIFY(m_db->scalar(line.arg(0)).toString().startsWith(object + QStringLiteral("|2015-03-03|09:05:07|")));
        }
        // Removes the filter, the new log lines and the row itself, so the next data row's insert
        // is again the table's only row.
        table.clearFilter();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM log WHERE Codigo > %1").arg(lastLine)));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = %2").arg(table.tableName()).arg(code)));
    }

    void theLogViewerShowsNewLinesWhenOpenedAgain()
    {
        TFrmLog window(*m_dados, m_dialogs);
        window.show();
        QAbstractItemModel *grid = window.grid()->model();
        // Counts rows left by the earlier tests, which ran first in declaration order.
        const int before = grid->rowCount();
        QVERIFY(before > 0);
        // Hidden and shown again, because the check is that showing re-reads the log.
        window.hide();

        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.insert());
        patients.setValue(QStringLiteral("Nome"), QStringLiteral("Linha Nova"));
        // Saving the patient writes one log line whose reference is the new key.
        QVERIFY(patients.post());
        window.show();
        // The reopened grid holds exactly one more row, and it is at the end.
        QCOMPARE(grid->rowCount(), before + 1);
        QCOMPARE(grid->index(before, 5).data().toString(), QString::number(patients.key()));
    }

    // A click on the header of a column that leads an index sorts the log by it (again:
    // reversed); other headers leave the order alone; closing gives the log its own order back.
    // Enter in a filter box filters.
    void theLogViewerSortsByItsIndexedColumns()
    {
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM log")));
        // The codes are set explicitly so the log's own order gives references 7 2 3 9. The users,
        // dates, times and tables differ in ways that make each sort below distinguishable.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO log (Codigo, Usuario, Data, Hora, Tabela, Operacao, Referencia) VALUES "
                                          "(1, 'Carla', '2015-03-02', '08:00:00', 'TblPacientes', 'salvar', '7'), "
                                          "(2, 'Ana', '2015-03-03', '09:00:00', 'TblCaixas', 'exclusão', '2'), "
                                          "(3, 'Bia', '2015-03-01', '10:00:00', 'TblPacientes', 'salvar', '3'), "
                                          "(4, 'Ana', '2015-03-03', '07:00:00', 'TblAgenda', 'salvar', '9')")));
        TFrmLog window(*m_dados, m_dialogs);
        window.show();
        QHeaderView *header = window.grid()->horizontalHeader();
        const auto keys = [&window] {
            QStringList shown;
            for (int r = 0; r < window.grid()->model()->rowCount(); ++r)
                shown << window.grid()->model()->index(r, 5).data().toString();
            return shown.join(QLatin1Char(' '));
        };
        // Clicks 4 pixels inside the section's left edge, halfway down the header, so the click
        // lands on that column's section.
        const auto click = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
        };
        QCOMPARE(keys(), QStringLiteral("7 2 3 9"));
        click(0); // Usuário
        // Ascending by user gives Ana (2, 9), Bia (3), Carla (7).
        QCOMPARE(keys(), QStringLiteral("2 9 3 7"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(0);
        // A second click on the same header reverses the whole order, ties included.
        QCOMPARE(keys(), QStringLiteral("7 3 9 2"));
        click(1); // Data, then Hora
        // A new column starts ascending. By date and then time: 03-01 (3), 03-02 (7), 03-03 07:00
        // (9), 03-03 09:00 (2).
        QCOMPARE(keys(), QStringLiteral("3 7 9 2"));
        click(3); // Módulo, then the record
        // By table and then reference: TblAgenda (9), TblCaixas (2), TblPacientes with 3 before 7.
        QCOMPARE(keys(), QStringLiteral("9 2 3 7"));
        click(4); // Operação leads no index: no sort
        QCOMPARE(keys(), QStringLiteral("9 2 3 7"));
        QCOMPARE(header->sortIndicatorSection(), 3);
        // Only headers that lead an index carry a tooltip.
        QVERIFY(!window.grid()->model()->headerData(4, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(window.grid()->model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
        window.close();
        // Closing clears the sort field on the log table object itself.
        QCOMPARE(m_dados->TblLog().sortField(), QString());
        window.show();
        QCOMPARE(keys(), QStringLiteral("7 2 3 9"));
        QVERIFY(!header->isSortIndicatorShown());
        // Enter in a filter box filters.
        QTest::keyClicks(window.userBox(), QStringLiteral("Bia"));
        // Return alone, with no filtrar call, applies the typed user.
        QTest::keyClick(window.userBox(), Qt::Key_Return);
        QCOMPARE(keys(), QStringLiteral("3"));
        window.limpar();
        window.close();
    }

    void gridsAndEditBoxesFollowTheCurrentRow()
    {
        QTableView view;
        // The grid model has one column, bound to Nome and headed "Convênio".
        DataGridModel model(m_dados->TblConvenios(), {{QStringLiteral("Nome"), QStringLiteral("Convênio"), {}, true}});
        model.attach(&view);
        QLineEdit name;
        // The binding is on the same table object as the grid, so both follow its single current
        // row.
        FieldBinding binding(m_dados->TblConvenios());
        binding.bind(&name, QStringLiteral("Nome"));
        TableObject &plans = m_dados->TblConvenios();
        QVERIFY(plans.first());
        QCOMPARE(model.rowCount(), 2);
        // first already filled the box; no extra refresh is needed.
        QCOMPARE(name.text(), QStringLiteral("Particular"));
        // Choosing a grid row moves the table's current row, and the box follows it.
        view.setCurrentIndex(model.index(1, 0));
        QCOMPARE(plans.text(QStringLiteral("Nome")), QStringLiteral("Unimed"));
        QCOMPARE(name.text(), QStringLiteral("Unimed"));

        // Typing puts the row in edit; moving to another row saves it.
        name.selectAll();
        QTest::keyClicks(&name, QStringLiteral("Unimed Paulistana"));
        QCOMPARE(plans.state(), TableObject::State::Edit);
        // The grid shows the unsaved edit straight from the row in edit.
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Unimed Paulistana"));
        // Leaving the row posts it. The database holds the new name and the table is back in
        // Browse.
        view.setCurrentIndex(model.index(0, 0));
        QCOMPARE(plans.state(), TableObject::State::Browse);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Nome FROM convenios WHERE Codigo = 2")).toString(),
                 QStringLiteral("Unimed Paulistana"));
        QCOMPARE(name.text(), QStringLiteral("Particular"));

        // In-place edit from the grid.
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("Particular (sem plano)"), Qt::EditRole));
        QVERIFY(plans.post());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Nome FROM convenios WHERE Codigo = 1")).toString(),
                 QStringLiteral("Particular (sem plano)"));
    }
};

QTEST_MAIN(TstQueriesAndLog)
#include "tst_queries_and_log.moc"
