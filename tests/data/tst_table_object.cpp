// The table objects against the real server: paging in order (NULLs and ties included) with a
// bounded buffer, filters and look-ups with awkward values, edits that write only what changed,
// two stations on one row, a connection that breaks while the server has a write, hooks,
// failures, the one-row tables and the display-only fields.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "dropping_proxy.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace quelvara;
using quelvara::test::DroppingProxy;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Registered so that Failure can be a QTest data column in twoStationsOnOneRow_data.
Q_DECLARE_METATYPE(TableObject::Failure)

class TstTableObject : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Passed to every station that station() builds.
    ScriptedDialogs m_dialogs;
    // Every station gets this fixed time, so the date and time in audit lines are known in advance
    // and can be compared.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5, 7))};
    // The main station used by most slots. Inserted patients, filters and the agenda position
    // carry over from one slot to the next, so later slots depend on the earlier ones having run
    // in order.
    std::unique_ptr<TDmDados> m_dados;

    // Builds one more station on its own connection, as a second workstation would have. A nonzero
    // port replaces the server's port, so the station can be routed through a proxy. The user name
    // set here appears in the audit lines it writes.
    std::unique_ptr<TDmDados> station(int port = 0)
    {
        auto dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        ConnectionSettings settings = m_db->settings();
        if (port)
            settings.port = port;
        dados->openWith(settings);
        dados->session().CurrentUserName = QStringLiteral("Dra. Ana Lúcia");
        return dados;
    }
    // Counts the log rows for one operation, such as salvar or exclusão, and one row key.
    int logLines(const QString &operation, qlonglong reference)
    {
        return m_db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Operacao = '%1' AND Referencia = '%2'")
                         .arg(operation)
                         .arg(reference))
            .toInt();
    }
    // Tells whether a key is among the rows now buffered, by scanning the key column of each
    // buffered row.
    static bool buffered(TableObject &table, qlonglong key)
    {
        for (int row = 0; row < table.bufferedRowCount(); ++row)
            if (table.bufferedValue(row, table.fieldIndex(table.keyColumn())).toLongLong() == key)
                return true;
        return false;
    }

    // Every key of the table in the order the server gives for ORDER BY order, key.
    QList<qlonglong> serverOrder(const QString &sql)
    {
        // Keys are taken from the first column of each row the statement returns.
        QList<qlonglong> keys;
        QSqlQuery q(m_db->connection());
        q.exec(sql);
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The main station below must open every table object: failedTables is empty.
        m_db = std::make_unique<TestDatabase>(QStringLiteral("tableobject"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_dados = station();
        QVERIFY(m_dados->failedTables().isEmpty());
        m_dados->session().CurrentUserName = QStringLiteral("Dra. Ana Lúcia");
        // 1,000 appointments over a few days and times, some without date or time, many ties.
        QString values;
        // Worked rows: a multiple of 37 has no date (0, 37 … 999, so 28 rows) and a multiple of 41
        // has no time. The day is 1 + i mod 5, the hour is 8 + i mod 3, and odd i gets minute 30.
        // So i = 2 is day 3 at 10:00 for patient P2, and i = 0 has neither date nor time. With so
        // few date and time pairs, only Codigo separates the many ties.
        for (int i = 0; i < 1000; ++i) {
            const QString date =
                i % 37 == 0 ? QStringLiteral("NULL") : QStringLiteral("'2015-03-%1'").arg(1 + i % 5, 2, 10, QLatin1Char('0'));
            const QString time =
                i % 41 == 0 ? QStringLiteral("NULL") : QStringLiteral("'%1:%2:00'").arg(8 + i % 3).arg(i % 2 ? 30 : 0);
            // Every tuple except the first starts with a comma, and each patient is P followed by
            // the loop index.
            values += QStringLiteral("%1(%2, %3, 1, 1, 'P%4')").arg(i ? QStringLiteral(",") : QString(), date, time).arg(i);
        }
        // One multi-row INSERT sent straight to the server, bypassing the table objects.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Data, Hora, Especialista, Convenio, Paciente) VALUES ") + values));
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }

    void pagesFollowTheServersOrderBothWays()
    {
        TableObject &agenda = m_dados->TblAgenda();
        // The server sorts NULL dates and times first in ascending order, and Codigo breaks the
        // ties.
        const QList<qlonglong> expected = serverOrder(QStringLiteral("SELECT Codigo FROM agenda ORDER BY Data, Hora, Codigo"));
        QCOMPARE(expected.size(), 1000);

        // first() reads a single page. Walking forward must then match the server's order over all
        // 1,000 rows while the buffer stays within MaxBufferedRows.
        QVERIFY(agenda.first());
        QCOMPARE(agenda.bufferedRowCount(), TableObject::PageSize); // never the whole table
        QList<qlonglong> forward;
        while (!agenda.eof()) {
            forward << agenda.key();
            agenda.next();
            QVERIFY(agenda.bufferedRowCount() <= TableObject::MaxBufferedRows); // pages far behind are released
        }
        QCOMPARE(forward, expected);

        // The same check backwards from the end, prepending each key so the list comes out in
        // ascending order.
        QVERIFY(agenda.last());
        QList<qlonglong> backward;
        while (!agenda.bof()) {
            backward.prepend(agenda.key());
            agenda.prior();
            QVERIFY(agenda.bufferedRowCount() <= TableObject::MaxBufferedRows);
        }
        QCOMPARE(backward, expected);

        // A look-up in the middle reads around it; moving on from there stays in order.
        const qlonglong middle = expected[611];
        QVERIFY(agenda.locate(QStringLiteral("Codigo"), middle));
        QCOMPARE(agenda.key(), middle);
        // From position 611, 288 steps forward must follow expected exactly, crossing page
        // boundaries. From 611 again, 311 steps back reach position 300.
        for (int i = 612; i < 900; ++i) {
            agenda.next();
            QCOMPARE(agenda.key(), expected[i]);
        }
        QVERIFY(agenda.locate(QStringLiteral("Codigo"), middle));
        for (int i = 610; i >= 300; --i) {
            agenda.prior();
            QCOMPARE(agenda.key(), expected[i]);
        }
    }

    // Sorting by a column that leads an index reads pages in that index's order, both ways.
    void sortingByAnIndexedColumnPagesBothWays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("order");
        // Each row names a sort field and the full ORDER BY the server must match. A descending
        // date also sorts time and key descending, a patient sort adds the key as the tie-breaker,
        // and an empty field brings back the declared Data, Hora, Codigo order.
        QTest::newRow("date, descending") << "Data" << true << "Data DESC, Hora DESC, Codigo DESC";
        QTest::newRow("patient") << "Paciente" << false << "Paciente, Codigo";
        QTest::newRow("key, descending") << "Codigo" << true << "Codigo DESC";
        QTest::newRow("declared order again") << "" << false << "Data, Hora, Codigo";
    }
    void sortingByAnIndexedColumnPagesBothWays()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        QFETCH(QString, order);
        TableObject &agenda = m_dados->TblAgenda();
        // After a successful sortBy the buffer holds exactly one page.
        QVERIFY(agenda.sortBy(field, descending ? Qt::DescendingOrder : Qt::AscendingOrder));
        const QList<qlonglong> expected = serverOrder(QStringLiteral("SELECT Codigo FROM agenda ORDER BY ") + order);
        QCOMPARE(agenda.bufferedRowCount(), TableObject::PageSize);
        QList<qlonglong> forward;
        while (!agenda.eof()) {
            forward << agenda.key();
            agenda.next();
        }
        QCOMPARE(forward, expected);
        QVERIFY(agenda.last());
        QList<qlonglong> backward;
        while (!agenda.bof()) {
            backward.prepend(agenda.key());
            agenda.prior();
        }
        QCOMPARE(backward, expected);
        // A look-up under the new order, followed by 199 steps forward.
        QVERIFY(agenda.locate(QStringLiteral("Codigo"), expected[500]));
        for (int i = 501; i < 700; ++i) {
            agenda.next();
            QCOMPARE(agenda.key(), expected[i]);
        }
        // Goes back to the declared order for the slots that follow.
        agenda.sortBy({});
    }

    void onlyColumnsThatLeadAnIndexSort()
    {
        TableObject &agenda = m_dados->TblAgenda();
        // The exact fields, in this order, that sortableFields must give for agenda.
        QCOMPARE(agenda.sortableFields(), (QStringList{"Codigo", "Especialista", "Data", "Paciente"}));
        QVERIFY(agenda.first());
        const qlonglong first = agenda.key();
        QVERIFY(!agenda.sortBy(QStringLiteral("Hora"))); // second column of an index only
        QVERIFY(!agenda.sortBy(QStringLiteral("Convenio")));
        // A refused sort changes neither the sort field nor the current row.
        QCOMPARE(agenda.sortField(), QString());
        QCOMPARE(agenda.key(), first);
    }

    void filtersBecomeConditionsOnTheServer()
    {
        TableObject &agenda = m_dados->TblAgenda();
        // Two conditions joined with && must select the same rows as the equivalent WHERE, in the
        // same order, and recordCount must give their number.
        QVERIFY(agenda.setFilter(Filter::equals(QStringLiteral("Data"), QDate(2015, 3, 2)) &&
                                 Filter::isNotNull(QStringLiteral("Hora"))));
        const QList<qlonglong> expected = serverOrder(QStringLiteral(
            "SELECT Codigo FROM agenda WHERE Data = '2015-03-02' AND Hora IS NOT NULL ORDER BY Data, Hora, Codigo"));
        QList<qlonglong> seen;
        for (agenda.first(); !agenda.eof(); agenda.next())
            seen << agenda.key();
        QCOMPARE(seen, expected);
        QCOMPARE(agenda.recordCount(), qlonglong(expected.size()));
        // A filter that names an unknown column is refused.
        QVERIFY(!agenda.setFilter(Filter::equals(QStringLiteral("NoSuchColumn"), 1)));
        // A sub-query names a table and columns of the catalog, or is refused.
        QVERIFY(!agenda.setFilter(
            Filter::inSubquery(QStringLiteral("Codigo"), QStringLiteral("nosuchtable"), QStringLiteral("Codigo"), Filter())));
        QVERIFY(
            !agenda.setFilter(Filter::inSubquery(QStringLiteral("Codigo"), QStringLiteral("agenda_ind"), QStringLiteral("Agenda"),
                                                 Filter::equals(QStringLiteral("NoSuchColumn"), 1))));
        // A valid sub-query is accepted. Here its condition selects no agenda_ind row, so the
        // table is expected to be empty.
        QVERIFY(agenda.setFilter(Filter::inSubquery(QStringLiteral("Codigo"), QStringLiteral("agenda_ind"),
                                                    QStringLiteral("Agenda"), Filter::equals(QStringLiteral("Indice"), -1))));
        QVERIFY(agenda.isEmpty());
        // An empty IN list selects nothing, not everything.
        QVERIFY(agenda.setFilter(Filter::in(QStringLiteral("Codigo"), {})));
        QVERIFY(agenda.isEmpty());
        agenda.clearFilter();
        // Clearing the filter brings back all 1,000 rows.
        QCOMPARE(agenda.recordCount(), 1000);
    }

    // A search inside the text reads each page's keys from the index that holds the agenda's
    // order and the name, then the page: the same rows in the same order both ways, also on a
    // database still without that index.
    void aSearchInsideTheTextReadsThePageKeysFromAnIndex()
    {
        // The expected keys are the patients P0 to P999 whose names contain a 1. They fill more
        // than one page, so paging in both directions is exercised.
        const QList<qlonglong> expected =
            serverOrder(QStringLiteral("SELECT Codigo FROM agenda WHERE Paciente LIKE '%1%' ORDER BY Data, Hora, Codigo"));
        QVERIFY(expected.size() > TableObject::PageSize);
        // walk applies the contains filter on a station and collects keys forward and backward.
        // When sent is given it also records each statement sent. The observer is removed
        // afterwards, so later statements go unrecorded.
        const auto walk = [&](TDmDados &dados, QStringList *sent) {
            TableObject &agenda = dados.TblAgenda();
            dados.runner().setObserver([sent](const QString &sql, const QVariantList &) {
                if (sent)
                    *sent << sql;
            });
            agenda.setFilter(Filter::contains(QStringLiteral("Paciente"), QStringLiteral("1")));
            QList<qlonglong> forward, backward;
            for (agenda.first(); !agenda.eof(); agenda.next())
                forward << agenda.key();
            for (agenda.last(); !agenda.bof(); agenda.prior())
                backward.prepend(agenda.key());
            agenda.clearFilter();
            dados.runner().setObserver({});
            QCOMPARE(forward, expected);
            QCOMPARE(backward, expected);
        };
        QStringList sent;
        walk(*m_dados, &sent);
        // At least two of the recorded statements must carry the index hint.
        QVERIFY(sent.filter(QStringLiteral("FORCE INDEX (`ix_agenda_ordem_paciente`)")).size() >= 2);

        // A station opened after the index is dropped must still give the same rows in the same
        // order. The index is then created again with its four columns, so later slots find it.
        QVERIFY(m_db->exec(QStringLiteral("DROP INDEX ix_agenda_ordem_paciente ON agenda")));
        auto older = station();
        walk(*older, nullptr);
        QVERIFY(m_db->exec(QStringLiteral("CREATE INDEX ix_agenda_ordem_paciente ON agenda (Data, Hora, Codigo, Paciente)")));
    }

    // Each name is stored through a table object and must come back unchanged, and must be found
    // by exact, prefix and filter look-ups. The names cover quotes, backslashes, the LIKE
    // wildcards and text shaped like SQL.
    void awkwardValuesAreStoredAndFoundVerbatim_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << QStringLiteral("Joana D'Arc \"Jô\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\pasta\\n\\'x");
        QTest::newRow("percent and underscore") << QStringLiteral("100% _certo");
        QTest::newRow("sql") << QStringLiteral("x'); DROP TABLE pacientes; --");
    }
    void awkwardValuesAreStoredAndFoundVerbatim()
    {
        QFETCH(QString, name);
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.insert());
        QVERIFY(patients.setValue(QStringLiteral("Nome"), name));
        // These patient rows stay in the table; wildcardsInAPrefixAreLiteral relies on the one
        // named 100% _certo.
        QVERIFY2(patients.post(), qPrintable(patients.lastError()));
        // post learns the key the server assigned to the new row.
        const qlonglong key = patients.key();
        QVERIFY(key > 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Nome FROM pacientes WHERE Codigo = %1").arg(key)).toString(), name);

        QVERIFY(patients.first());
        QVERIFY(patients.locate(QStringLiteral("Nome"), name));
        QCOMPARE(patients.key(), key);
        // {true, true} looks up a prefix while ignoring case, so the first five characters in
        // upper case still find a matching row.
        QVERIFY(patients.locate(QStringLiteral("Nome"), name.left(5).toUpper(), {true, true}));
        QVERIFY(patients.text(QStringLiteral("Nome")).startsWith(name.left(5), Qt::CaseInsensitive));
        QVERIFY(patients.setFilter(Filter::equals(QStringLiteral("Nome"), name)));
        // Exactly one row equals the name, which shows that equals compares the whole value.
        QCOMPARE(patients.recordCount(), 1);
        patients.clearFilter();
    }

    void wildcardsInAPrefixAreLiteral()
    {
        TableObject &patients = m_dados->TblPacientes();
        // The prefix 100% finds only 100% _certo. The prefix 1_0 would match 100 if _ acted as a
        // wildcard, so it must match no row.
        QVERIFY(patients.setFilter(Filter::startsWith(QStringLiteral("Nome"), QStringLiteral("100%"))));
        QCOMPARE(patients.recordCount(), 1);
        QVERIFY(patients.setFilter(Filter::startsWith(QStringLiteral("Nome"), QStringLiteral("1_0"))));
        QCOMPARE(patients.recordCount(), 0);
        patients.clearFilter();
    }

    void locateByPrefixIgnoresCaseAndExactDoesNot()
    {
        TableObject &patients = m_dados->TblPacientes();
        // Three names in mixed case that share their first letters, added with append and saved
        // with post.
        for (const char *name : {"Maria da Silva", "mariana Souza", "MARCOS Lima"}) {
            QVERIFY(patients.append());
            patients.setValue(QStringLiteral("Nome"), QString::fromUtf8(name));
            QVERIFY(patients.post());
        }
        // Traced: MARIAN, ignoring case, cannot match the first name, whose sixth character is a
        // space, and finds the lower-case second one; marcos finds the upper-case third. With no
        // options the match is exact and case-sensitive, so the lower-cased first name fails.
        // {true, false} ignores case but needs the whole value, and succeeds.
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("MARIAN"), {true, true}));
        QCOMPARE(patients.text(QStringLiteral("Nome")), QStringLiteral("mariana Souza"));
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("marcos"), {true, true}));
        QCOMPARE(patients.text(QStringLiteral("Nome")), QStringLiteral("MARCOS Lima"));
        QVERIFY(!patients.locate(QStringLiteral("Nome"), QStringLiteral("maria da silva")));
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("maria da silva"), {true, false}));
    }

    void twoStationsChangingDifferentColumnsBothSurvive()
    {
        // A second station edits the same row at the same time. It saves Cidade first, then this
        // station saves Telefone. Both values end up stored, and this station then shows Cidade
        // too. Its save therefore neither overwrote Cidade with its older value nor kept showing
        // that older value.
        auto other = station();
        TableObject &mine = m_dados->TblPacientes();
        TableObject &theirs = other->TblPacientes();
        QVERIFY(mine.locate(QStringLiteral("Nome"), QStringLiteral("Maria da Silva")));
        QVERIFY(theirs.locate(QStringLiteral("Nome"), QStringLiteral("Maria da Silva")));
        QVERIFY(mine.edit() && theirs.edit());
        mine.setValue(QStringLiteral("Telefone"), QStringLiteral("(11)3333-4444"));
        theirs.setValue(QStringLiteral("Cidade"), QStringLiteral("Campinas"));
        QVERIFY(theirs.post());
        QVERIFY(mine.post());
        QCOMPARE(mine.text(QStringLiteral("Telefone")), QStringLiteral("(11)3333-4444"));
        QCOMPARE(mine.text(QStringLiteral("Cidade")), QStringLiteral("Campinas"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT(Telefone, '|', Cidade) FROM pacientes WHERE Nome = 'Maria da Silva'"))
                     .toString(),
                 QStringLiteral("(11)3333-4444|Campinas"));
    }

    void aHookCanVetoAPostAndTheRowStaysInEdit()
    {
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("MARCOS Lima")));
        // addBeforeSave returns an id used below to disable the hook; the hook refuses the save
        // while Sexo is X.
        const int veto =
            patients.addBeforeSave([](TableObject &t) { return t.text(QStringLiteral("Sexo")) != QLatin1String("X"); });
        QVERIFY(patients.edit());
        patients.setValue(QStringLiteral("Sexo"), QStringLiteral("X"));
        // A refused post keeps the row in Edit, still holding the typed value.
        QVERIFY(!patients.post());
        QCOMPARE(patients.state(), TableObject::State::Edit);
        QCOMPARE(patients.text(QStringLiteral("Sexo")), QStringLiteral("X"));
        QVERIFY(!patients.next()); // moving on must save first, and cannot
        patients.setValue(QStringLiteral("Sexo"), QStringLiteral("M"));
        QVERIFY(patients.post());
        // Disabled so that the hook cannot affect later slots that save patients.
        patients.setHookEnabled(veto, false);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Sexo FROM pacientes WHERE Nome = 'MARCOS Lima'")).toString(),
                 QStringLiteral("M"));
    }

    void aFailingStatementLeavesTheTableUsable()
    {
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("mariana Souza")));
        int errors = 0;
        // Counts how many times a save fails.
        patients.addSaveFailed([&errors](TableObject &) {
            ++errors;
            return true;
        });
        QVERIFY(patients.edit());
        patients.setValue(QStringLiteral("Uf"), QStringLiteral("São Paulo")); // two letters at most
        // The server refuses the statement. The failure hook runs once, an error text is kept, and
        // the row stays in Edit until cancel returns it to Browse.
        QVERIFY(!patients.post());
        QCOMPARE(errors, 1);
        QVERIFY(!patients.lastError().isEmpty());
        QCOMPARE(patients.state(), TableObject::State::Edit);
        patients.cancel();
        QCOMPARE(patients.state(), TableObject::State::Browse);
        QVERIFY(patients.edit());
        patients.setValue(QStringLiteral("Uf"), QStringLiteral("SP"));
        QVERIFY(patients.post());
        // After a correct save, refresh keeps the same row current.
        QVERIFY(patients.refresh());
        QCOMPARE(patients.text(QStringLiteral("Nome")), QStringLiteral("mariana Souza"));
        QCOMPARE(patients.text(QStringLiteral("Uf")), QStringLiteral("SP"));
    }

    // Each table follows its own logging rule. Patients log the name and address on save. Caixas
    // log the key and name on both save and delete. Config logs nothing. Atalhos log only deletes
    // and Receber only saves. PlanoContas logs a save under the key the user typed.
    void auditLinesFollowEachTablesRule()
    {
        // The log is emptied first so that the expected line count starts from zero.
        m_db->exec(QStringLiteral("DELETE FROM log"));
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.insert());
        patients.setValue(QStringLiteral("Nome"), QStringLiteral("Paciente Auditado"));
        patients.setValue(QStringLiteral("Endereco"), QStringLiteral("Rua das Flores, 10"));
        QVERIFY(patients.post());
        const qlonglong patient = patients.key();

        TableObject &registers = m_dados->TblCaixas();
        QVERIFY(registers.insert());
        registers.setValue(QStringLiteral("Nome"), QStringLiteral("Caixa 2"));
        QVERIFY(registers.post());
        const qlonglong registerCode = registers.key();
        QVERIFY(registers.remove());

        TableObject &config = m_dados->TblConfig();
        // config holds one row; editing it updates that row in place and the count stays at one.
        QVERIFY(config.first() && config.edit());
        config.setValue(QStringLiteral("Retorno"), 45);
        QVERIFY(config.post());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Retorno FROM config")).toInt(), 45);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM config")).toInt(), 1);

        TableObject &shortcuts = m_dados->TblAtalhos();
        QVERIFY(shortcuts.insert());
        shortcuts.setValue(QStringLiteral("Modulo"), QStringLiteral("agenda"));
        QVERIFY(shortcuts.post());
        QVERIFY(shortcuts.remove());

        TableObject &receivables = m_dados->TblReceber();
        QVERIFY(receivables.insert());
        receivables.setValue(QStringLiteral("Nome"), QStringLiteral("Devedor"));
        QVERIFY(receivables.post());
        QVERIFY(receivables.remove());

        TableObject &accounts = m_dados->TblPlanoContas();
        QVERIFY(accounts.insert());
        accounts.setValue(QStringLiteral("Codigo"), 3101);
        accounts.setValue(QStringLiteral("Conta"), QStringLiteral("RECEITAS"));
        QVERIFY(accounts.post());

        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(
            QStringLiteral("SELECT Usuario, Data, Hora, Tabela, Operacao, Referencia, Campo1, Campo2 FROM log ORDER BY Codigo")));
        QStringList lines;
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < 8; ++i)
                f << q.value(i).toString();
            lines << f.join(QLatin1Char('|'));
        }
        // Each log row is joined as Usuario|Data|Hora|Tabela|Operacao|Referencia|Campo1|Campo2,
        // with the fixed clock's date and time.
        const QString who = QStringLiteral("Dra. Ana Lúcia|2015-03-03|09:05:07|");
        QCOMPARE(lines.size(), 6); // nothing for config, for saving a shortcut or deleting a receivable
        QCOMPARE(lines[0], who + QStringLiteral("TblPacientes|salvar|%1|Paciente Auditado|Rua das Flores, 10").arg(patient));
        QCOMPARE(lines[1], who + QStringLiteral("TblCaixas|salvar|%1|%1|Caixa 2").arg(registerCode));
        QCOMPARE(lines[2], who + QStringLiteral("TblCaixas|exclusão|%1|%1|Caixa 2").arg(registerCode));
        QVERIFY2(lines[3].startsWith(who + QStringLiteral("TblAtalhos|exclusão|")) &&
                     lines[3].endsWith(QLatin1String("|agenda|")),
                 qPrintable(lines[3]));
        QVERIFY2(lines[4].startsWith(who + QStringLiteral("TblReceber|salvar|")), qPrintable(lines[4]));
        QCOMPARE(lines[5], who + QStringLiteral("TblPlanoContas|salvar|3101|3101|RECEITAS"));
    }

    void aFailingLogLineNeverStopsTheSave()
    {
        // With the log table renamed away, writing the audit line fails, yet the post must
        // succeed. saved is checked only after the rename back, because a failing QVERIFY returns
        // at once and would leave later slots without a log table.
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE log TO log_away")));
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.insert());
        patients.setValue(QStringLiteral("Nome"), QStringLiteral("Sem Log"));
        const bool saved = patients.post();
        QVERIFY(patients.remove());
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE log_away TO log")));
        QVERIFY(saved);
    }

    void displayOnlyFieldsShowTheReferencedName()
    {
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("Maria da Silva")));
        const qlonglong maria = patients.key();
        // A cash entry that refers to the first located patient by key; the key goes in as a
        // double.
        TableObject &cash = m_dados->TblFinanceiro();
        QVERIFY(cash.insert());
        cash.setValue(QStringLiteral("Descricao"), QStringLiteral("Consulta"));
        cash.setValue(QStringLiteral("Valor"), 150.5);
        cash.setValue(QStringLiteral("Paciente"), double(maria));
        cash.setValue(QStringLiteral("Caixa"), 1);
        QVERIFY(cash.post());
        // PacienteNome is filled from the referenced patient, and the amount is shown with a comma
        // as the decimal separator.
        QCOMPARE(cash.text(QStringLiteral("PacienteNome")), QStringLiteral("Maria da Silva"));
        QCOMPARE(cash.text(QStringLiteral("Valor")), QStringLiteral("150,5"));
        // A display-only field cannot be written: either edit or setValue on that field is
        // refused.
        QVERIFY(!cash.edit() || !cash.setValue(QStringLiteral("PacienteNome"), QStringLiteral("x")));
        cash.cancel();
        // The display field can be filtered on as well, ignoring case, and it matches only this
        // entry.
        QVERIFY(cash.setFilter(Filter::startsWith(QStringLiteral("PacienteNome"), QStringLiteral("maria"))));
        QCOMPARE(cash.recordCount(), 1);
        cash.clearFilter();
    }

    void picturesAreReadForTheRowThatAsks()
    {
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("Maria da Silva")));
        // 300 KB of varied bytes, well beyond the 64 KB a plain BLOB holds.
        QByteArray photo(300 * 1024, '\0');
        for (int i = 0; i < photo.size(); ++i)
            photo[i] = char(i * 7);
        QVERIFY(patients.edit());
        patients.setValue(QStringLiteral("Foto"), photo);
        QVERIFY(patients.post());
        QVERIFY(patients.refresh());
        // After refresh the buffer holds no picture; value() reads the whole picture for the
        // current row.
        QVERIFY(patients.bufferedValue(patients.currentIndex(), patients.fieldIndex(QStringLiteral("Foto"))).isNull());
        QCOMPARE(patients.value(QStringLiteral("Foto")).toByteArray(), photo);
        // Changing another column leaves the picture alone.
        QVERIFY(patients.edit());
        patients.setValue(QStringLiteral("Bairro"), QStringLiteral("Centro"));
        QVERIFY(patients.post());
        // Only Bairro was written, so the stored picture keeps its full length.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT LENGTH(Foto) FROM pacientes WHERE Nome = 'Maria da Silva'")).toInt(),
                 photo.size());
    }

    void refreshingAfterTheLastRowsWereRemovedElsewhereKeepsTheOthers()
    {
        // The current last row is deleted directly on the server. refresh must then land on the
        // new last row and still allow moving back.
        TableObject &agenda = m_dados->TblAgenda();
        QVERIFY(agenda.last());
        const qlonglong lastKey = agenda.key();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM agenda WHERE Codigo = %1").arg(lastKey)));
        QVERIFY(agenda.refresh());
        QVERIFY(agenda.hasCurrentRow());
        QCOMPARE(agenda.key(), serverOrder(QStringLiteral("SELECT Codigo FROM agenda ORDER BY Data, Hora, Codigo")).last());
        QVERIFY(agenda.prior());
        QVERIFY(agenda.hasCurrentRow());
    }

    // Moving back from a row just looked up, where the order columns hold NULLs (rows without a
    // date come first, and within a day those without a time).
    void movingBackFromALookUpOverNulls_data()
    {
        QTest::addColumn<int>("position"); // in the server's order
        const QList<qlonglong> order = serverOrder(QStringLiteral("SELECT Codigo FROM agenda ORDER BY Data, Hora, Codigo"));
        // undated counts the rows without a date, so undated - 1 is the last of them and undated
        // is the first dated row. The count of rows before the second day gives the position where
        // that day starts.
        const int undated = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Data IS NULL")).toInt();
        const int firstOfSecondDay =
            m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Data IS NULL OR Data < '2015-03-02'")).toInt();
        QTest::newRow("last row without a date") << undated - 1;
        QTest::newRow("first dated row") << undated;
        QTest::newRow("first row of a day, without a time") << firstOfSecondDay;
        QTest::newRow("first timed row of a day") << firstOfSecondDay + 1;
        QTest::newRow("deep in the table") << int(order.size()) / 2;
    }
    void movingBackFromALookUpOverNulls()
    {
        QFETCH(int, position);
        const QList<qlonglong> order = serverOrder(QStringLiteral("SELECT Codigo FROM agenda ORDER BY Data, Hora, Codigo"));
        TableObject &agenda = m_dados->TblAgenda();
        QVERIFY(agenda.last()); // the row looked up is not among the rows read: it is read afresh
        QVERIFY(agenda.locate(QStringLiteral("Codigo"), order[position]));
        QList<qlonglong> seen;
        // Walking back to the start must visit exactly the positions 0 through position, crossing
        // the groups where Data or Hora is NULL.
        while (!agenda.bof()) {
            seen.prepend(agenda.key());
            QVERIFY(agenda.prior());
        }
        QCOMPARE(seen, order.mid(0, position + 1));
    }

    // The last row of a page read is deleted: the next page takes its place, nothing is skipped.
    void deletingTheLastRowOfAPage()
    {
        // Removes the last buffered row of the first page. Afterwards the current row is the one
        // that followed it, the walk forward misses nothing, and exactly one exclusão line is
        // logged.
        TableObject &agenda = m_dados->TblAgenda();
        QList<qlonglong> order = serverOrder(QStringLiteral("SELECT Codigo FROM agenda ORDER BY Data, Hora, Codigo"));
        agenda.clearFilter(); // the first page read afresh
        // PageSize - 1 steps from the first row reach the last row buffered.
        for (int i = 1; i < TableObject::PageSize; ++i)
            QVERIFY(agenda.next());
        QCOMPARE(agenda.currentIndex(), agenda.bufferedRowCount() - 1); // the last row read so far
        const qlonglong gone = agenda.key();
        QVERIFY2(agenda.remove(), qPrintable(agenda.lastError()));
        order.removeOne(gone);
        // After the removal the following row takes the same position, order[PageSize - 1].
        QCOMPARE(agenda.key(), order[TableObject::PageSize - 1]);
        QList<qlonglong> rest;
        while (!agenda.eof()) {
            rest << agenda.key();
            agenda.next();
        }
        QCOMPARE(rest, order.mid(TableObject::PageSize - 1));
        QCOMPARE(logLines(QStringLiteral("exclusão"), gone), 1);
        // Reaching eof leaves the last row current, as this assertion shows, so prior reaches the
        // next-to-last row.
        QVERIFY(agenda.prior());
        QCOMPARE(agenda.key(), order[order.size() - 2]);
    }

    // Two stations at one row: this station's save or delete comes after the other station's.
    void twoStationsOnOneRow_data()
    {
        // theirs is what the other station does first, and mine is what this station then does
        // with its stale copy. failure and message are what this station must report. In the last
        // case this station writes 3333, the value already stored, and succeeds.
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<TableObject::Failure>("failure");
        QTest::addColumn<QString>("message");
        const QString changed =
            QStringLiteral("Este registro foi alterado por outra estação. Os dados atuais foram carregados; repita a alteração.");
        const QString deleted = QStringLiteral("Este registro foi excluído por outra estação.");
        QTest::newRow("both change the same column") << "change"
                                                     << "change" << TableObject::Failure::ChangedElsewhere << changed;
        QTest::newRow("saving a row deleted meanwhile") << "delete"
                                                        << "change" << TableObject::Failure::DeletedElsewhere << deleted;
        QTest::newRow("deleting a row deleted meanwhile") << "delete"
                                                          << "delete" << TableObject::Failure::DeletedElsewhere << deleted;
        QTest::newRow("saving what the other already wrote") << "change"
                                                             << "same" << TableObject::Failure::None << QString();
    }
    void twoStationsOnOneRow()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(TableObject::Failure, failure);
        QFETCH(QString, message);
        // The name includes the data tag, so each case works on its own row, inserted directly
        // with no audit line.
        const QString name = QStringLiteral("Disputado %1").arg(QTest::currentDataTag());
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Telefone) VALUES ('%1', '1111')").arg(name)));
        auto other = station();
        TableObject &here = m_dados->TblPacientes();
        TableObject &there = other->TblPacientes();
        QVERIFY(here.locate(QStringLiteral("Nome"), name) && there.locate(QStringLiteral("Nome"), name));
        const qlonglong key = here.key();
        // This station starts editing before the other station acts, so its copy is stale by the
        // time it saves.
        if (mine != QLatin1String("delete")) {
            QVERIFY(here.edit());
            here.setValue(QStringLiteral("Telefone"),
                          mine == QLatin1String("same") ? QStringLiteral("3333") : QStringLiteral("2222"));
        }
        if (theirs == QLatin1String("change")) {
            QVERIFY(there.edit());
            there.setValue(QStringLiteral("Telefone"), QStringLiteral("3333"));
            QVERIFY(there.post());
        } else {
            QVERIFY(there.remove());
        }

        const bool done = mine == QLatin1String("delete") ? here.remove() : here.post();
        QCOMPARE(done, failure == TableObject::Failure::None);
        QCOMPARE(here.failure(), failure);
        if (!message.isEmpty())
            QCOMPARE(here.lastError(), message);
        // In every case this station ends in Browse. A row deleted elsewhere drops out of the
        // buffer, and only the other station's delete is logged. Otherwise Telefone is 3333 here
        // as well, and the salvar lines count the other station's save, plus this one's when it
        // succeeded.
        QCOMPARE(here.state(), TableObject::State::Browse); // the stale edit is not kept
        const int stored = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes WHERE Codigo = %1").arg(key)).toInt();
        if (theirs == QLatin1String("delete")) {
            QCOMPARE(stored, 0);
            QVERIFY(!buffered(here, key)); // no longer shown
            QCOMPARE(logLines(QStringLiteral("exclusão"), key), 1);
            QCOMPARE(logLines(QStringLiteral("salvar"), key), 0);
        } else {
            // The earlier change survives, and this station shows it.
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT Telefone FROM pacientes WHERE Codigo = %1").arg(key)).toString(),
                     QStringLiteral("3333"));
            QCOMPARE(here.key(), key);
            QCOMPARE(here.text(QStringLiteral("Telefone")), QStringLiteral("3333"));
            QCOMPARE(logLines(QStringLiteral("salvar"), key), failure == TableObject::Failure::None ? 2 : 1);
        }
    }

    // A delete the server refuses (another station holds the row) writes no audit line.
    void aFailedDeleteLeavesNoAuditLine()
    {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('Preso')")));
        TableObject &patients = m_dados->TblPacientes();
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("Preso")));
        const qlonglong key = patients.key();
        // A second connection locks the row inside a transaction. With a one-second lock wait for
        // this station, its delete times out and fails with Error instead of waiting.
        QSqlDatabase holder = m_db->connection(QStringLiteral("holder"));
        QVERIFY(holder.transaction());
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("SELECT Codigo FROM pacientes WHERE Codigo = %1 FOR UPDATE").arg(key)));
        QVERIFY(m_dados->runner().run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
        QVERIFY(!patients.remove());
        QCOMPARE(patients.failure(), TableObject::Failure::Error);
        holder.rollback();
        // The session's lock wait goes back to 50 seconds, the InnoDB default, for later slots.
        QVERIFY(m_dados->runner().run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 50")));
        // The failed delete wrote no audit line and the row is still current. Once the lock is
        // released, the delete succeeds and logs one line.
        QCOMPARE(logLines(QStringLiteral("exclusão"), key), 0);
        QCOMPARE(patients.key(), key); // still there, still shown
        QVERIFY(patients.remove());
        QCOMPARE(logLines(QStringLiteral("exclusão"), key), 1);
    }

    // The connection breaks while the server has the insert, or its commit: the row is written
    // once or not at all, and the save says which.
    void aConnectionLostDuringAWrite_data()
    {
        QTest::addColumn<bool>("duringCommit");
        QTest::addColumn<bool>("saved");
        QTest::newRow("during the insert") << false << false;
        QTest::newRow("during its commit") << true << true;
    }
    void aConnectionLostDuringAWrite()
    {
        QFETCH(bool, duringCommit);
        QFETCH(bool, saved);
        // The proxy sits between a new station and the server and cuts the connection at a chosen
        // point.
        DroppingProxy proxy(m_db->settings().port);
        QVERIFY(proxy.listening());
        auto dados = station(proxy.port());
        QVERIFY(dados->failedTables().isEmpty());
        TableObject &patients = dados->TblPacientes();
        const QString name = QStringLiteral("Uma Vez %1").arg(QTest::currentDataTag());
        QVERIFY(patients.insert());
        patients.setValue(QStringLiteral("Nome"), name);
        // In the commit case the connection is cut after COMMIT is sent, and the row is expected
        // to be stored. In the other case it is cut after the INSERT runs, and the row is expected
        // not to be stored.
        if (duringCommit)
            proxy.dropAfterQuery("COMMIT");
        else
            proxy.dropAfterExecuting("INSERT INTO `pacientes`");
        const bool posted = patients.post();
        QVERIFY(proxy.dropped());
        const auto stored = [&] {
            return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes WHERE Nome = '%1'").arg(name)).toInt();
        };
        QCOMPARE(posted, saved);
        QCOMPARE(stored(), saved ? 1 : 0);
        // A lost save keeps the row in Insert with the typed name, and a second post succeeds.
        // Either way the table ends with one such row and one salvar line.
        if (!saved) {
            QCOMPARE(patients.failure(), TableObject::Failure::ConnectionLost);
            QCOMPARE(patients.lastError(), QStringLiteral("A conexão com o servidor de banco de dados caiu; o registro não foi "
                                                          "gravado. Tente novamente."));
            QCOMPARE(patients.state(), TableObject::State::Insert); // what was typed is still there
            QVERIFY2(patients.post(), qPrintable(patients.lastError()));
        }
        QCOMPARE(stored(), 1);
        QCOMPARE(patients.text(QStringLiteral("Nome")), name);
        QCOMPARE(logLines(QStringLiteral("salvar"), patients.key()), 1);
        // The station goes on working on its new connection.
        QVERIFY(patients.locate(QStringLiteral("Nome"), QStringLiteral("Maria da Silva")));
    }

    void insertingLearnsTheKeyAndCancelLeavesNothing()
    {
        // insert emits rowInserted once, and a cancel before post writes nothing, so convenios
        // must still be empty. After post the key equals the one the server assigned.
        TableObject &plans = m_dados->TblConvenios();
        QSignalSpy inserted(&plans, &TableObject::rowInserted);
        QVERIFY(plans.insert());
        QCOMPARE(inserted.size(), 1);
        plans.setValue(QStringLiteral("Nome"), QStringLiteral("Nunca Salvo"));
        plans.cancel();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM convenios")).toInt(), 0);
        QVERIFY(plans.insert());
        plans.setValue(QStringLiteral("Nome"), QStringLiteral("Unimed"));
        QVERIFY(plans.post());
        QCOMPARE(plans.key(), m_db->scalar(QStringLiteral("SELECT Codigo FROM convenios WHERE Nome = 'Unimed'")).toLongLong());
    }
};

QTEST_GUILESS_MAIN(TstTableObject)
#include "tst_table_object.moc"
