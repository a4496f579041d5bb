// Every series the program writes — receivables, supplier bills, a treatment's instalments,
// sessions, promissory notes — is written whole or not at all, through one writer: a row the
// server refuses, a connection dropped at an INSERT, and a connection dropped while the COMMIT is
// under way (the series was written: the writer learns it, so nobody repeats it).
#include "dropping_proxy.h"
#include "finance_fixture.h"

#include "agenda/session_series.h"
#include "data/table_object.h"
#include "domain/note_series.h"
#include "finance/instalments.h"
#include "finance/promissory_notes.h"
#include "finance/receivables.h"
#include "finance/supplier_bills.h"

#include <QScopeGuard>
#include <QTest>

using namespace quelvara;
using namespace quelvara::finance;
using namespace quelvara::test;

namespace {

// One entry per kind of series; its strings are pasted straight into SQL by the test, so each must
// be valid for its own table.
struct Caller {
    QString table;       // where the series goes
    QString objectName;  // its table object
    QString thirdRow;    // a trigger's condition on NEW: the series' third row
    QString seriesRows;  // a WHERE clause: the rows of the series
};

const QHash<QString, Caller> &callers()
{
    // Built once, on the first call; the keys are the caller names used by the data rows and by
    // writeThree, and a name missing here gives a Caller with empty strings.
    static const QHash<QString, Caller> all{
        {QStringLiteral("receivables"), {QStringLiteral("receber"), QStringLiteral("TblReceber"), QStringLiteral("NEW.Parcela = '3/3'"), QStringLiteral("Parcela LIKE '_/3'")}},
        {QStringLiteral("supplier bills"), {QStringLiteral("fornecedor_pagamentos"), QStringLiteral("TblFornecedor_Pagamentos"), QStringLiteral("NEW.Parcela = '3/3'"), QStringLiteral("Parcela LIKE '_/3'")}},
        {QStringLiteral("treatment instalments"), {QStringLiteral("parcelas"), QStringLiteral("TblParcelas"), QStringLiteral("NEW.Parcela = '3/3'"), QStringLiteral("Parcela LIKE '_/3'")}},
        {QStringLiteral("sessions"), {QStringLiteral("sessoes"), QStringLiteral("TblSessoes"), QStringLiteral("NEW.Sessao = '3'"), QStringLiteral("Sessao IN ('1', '2', '3')")}},
        {QStringLiteral("promissory notes"), {QStringLiteral("promissoria"), QStringLiteral("TblPromissoria"), QStringLiteral("NEW.Numero = '3/3'"), QStringLiteral("Numero LIKE '_/3'")}},
    };
    return all;
}

// Three instalments, the count given as text, each of 1000000 units: 100 when a unit is a
// ten-thousandth, as in the commission rows. The treatment code defaults to 0 for the writers that
// take no treatment.
InstalmentSeriesInput threeOf100(qint64 treatment = 0)
{
    InstalmentSeriesInput input;
    input.dueDay = 10;
    input.startMonthYear = QStringLiteral("01/2024");
    input.count = QStringLiteral("3");
    input.value = Money::fromUnits(1000000);
    input.treatmentCode = treatment;
    return input;
}

} // namespace

class TstSeriesWriters : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    TDmDados &dados() { return *m_clinic.dados; }

    // Writes the caller's series of three on the station: whether it says the series was written.
    bool writeThree(const QString &caller, TDmDados &station)
    {
        // Each writer reports success in its own shape (an optional result, a written flag or a
        // bool); every branch reduces it to one bool.
        if (caller == QLatin1String("receivables"))
            return Receivables(station).generate(threeOf100(), {QStringLiteral("JOÃO DEVEDOR"), QStringLiteral("SÉRIE"), {}, 0}).has_value();
        if (caller == QLatin1String("supplier bills"))
            return SupplierBills(station).generate(1, threeOf100(), QStringLiteral("SÉRIE"), false).has_value();
        if (caller == QLatin1String("treatment instalments")) {
            // init leaves exactly one treatment, so MAX(Codigo) is the one it inserted.
            const qlonglong treatment = m_clinic.scalar(QStringLiteral("SELECT MAX(Codigo) FROM tratamentos")).toLongLong();
            return Instalments(station).generate(treatment, gerarParcelas(threeOf100(treatment))).written;
        }
        if (caller == QLatin1String("sessions"))
            return writeSessionSeries(station, m_clinic.jose, *plannedSessions({3, 7, QDate(2024, 3, 20)}));
        // The note the series is made from is the current row of the notes' table object.
        const qlonglong source = m_clinic.scalar(QStringLiteral("SELECT MAX(Codigo) FROM promissoria")).toLongLong();
        // The note was inserted on another connection, so the table object is refreshed before
        // locate makes it the current row; if it is not found, the series counts as not written.
        station.TblPromissoria().refresh();
        if (!station.TblPromissoria().locate(QStringLiteral("Codigo"), source))
            return false;
        // Three notes, 30 days apart.
        return PromissoryNotes(station).generateSeries(3, NoteSeriesStep::Interval, 30);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_clinic.setUp(QStringLiteral("series")), qPrintable(m_clinic.error())); }

    void init()
    {
        // Every table a writer touches, and the log, is emptied, so the counts in the test see
        // only this data row's series.
        for (const char *table : {"receber", "fornecedor_pagamentos", "parcelas", "tratamentos", "sessoes", "promissoria", "log"})
            QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO tratamentos (Tratamento, Inicio, Paciente, Especialista, Valor, Desconto, "
                                                 "Total, Finalizado) VALUES ('CANAL', '2024-03-01', %1, %2, 300, 0, 300, 0)")
                                      .arg(m_clinic.jose)
                                      .arg(m_clinic.ana)));
        // The source note's Numero is '1', which the promissory notes' clause '_/3' does not
        // match, so it is never counted as part of the series.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO promissoria (Numero, Vencimento, Valor, Emitente, Pago) "
                                                 "VALUES ('1', '2024-04-10', 100, 'JOSÉ', 0)")));
        // Messages from the previous data row are dropped.
        m_clinic.dialogs.clear();
    }

    void aSeriesIsWrittenWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("stored");
        for (const QString &caller : {QStringLiteral("receivables"), QStringLiteral("supplier bills"),
                                      QStringLiteral("treatment instalments"), QStringLiteral("sessions"),
                                      QStringLiteral("promissory notes")}) {
            // Only the COMMIT case expects the three rows to be stored: the server received the
            // COMMIT before the connection was cut.
            QTest::addRow("%s: the third refused by the server", qPrintable(caller)) << caller << "refused" << 0;
            QTest::addRow("%s: connection lost at the second INSERT", qPrintable(caller)) << caller << "insert" << 0;
            QTest::addRow("%s: connection lost at the COMMIT", qPrintable(caller)) << caller << "commit" << 3;
        }
    }
    void aSeriesIsWrittenWholeOrNotAtAll()
    {
        QFETCH(QString, caller);
        QFETCH(QString, failure);
        QFETCH(int, stored);
        const Caller &c = callers()[caller];
        // The station reaches the server through the proxy, which can cut its connection, while
        // m_clinic.db checks the server directly.
        DroppingProxy proxy(m_clinic.db->settings().port);
        QVERIFY(proxy.listening());
        ConnectionSettings settings = m_clinic.db->settings();
        settings.port = proxy.port();
        TDmDados station(InstallationSettings::load(), m_clinic.dialogs, m_clinic.clock);
        station.openWith(settings);
        // The station takes the logged-in session of the shared data module.
        station.session() = dados().session();
        QVERIFY(station.failedTables().isEmpty());
        int inserts = 0;
        // The guard drops the trigger however the test ends, so a trigger left behind cannot
        // refuse rows in later data rows.
        const auto dropTrigger = qScopeGuard([this] { m_clinic.db->exec(QStringLiteral("DROP TRIGGER IF EXISTS serie_recusa")); });
        if (failure == QLatin1String("refused")) {
            QVERIFY(m_clinic.db->exec(QStringLiteral("CREATE TRIGGER serie_recusa BEFORE INSERT ON %1 FOR EACH ROW BEGIN IF %2 "
                                                     "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusada'; END IF; END")
                                          .arg(c.table, c.thirdRow)));
        } else if (failure == QLatin1String("commit")) {
            // The proxy passes the COMMIT on and then drops the connection, so the client never
            // sees the reply.
            proxy.dropAfterQuery("COMMIT");
        } else {
            // Counts the inserts made through the station's table object; on the second, it arms
            // the proxy to drop the connection once that INSERT has run. Returning true lets each
            // save go on.
            station.table(c.objectName)->addBeforeSave([&proxy, &inserts, c](TableObject &rows) {
                if (rows.state() == TableObject::State::Insert && ++inserts == 2)
                    proxy.dropAfterExecuting(QStringLiteral("INSERT INTO `%1`").arg(c.table).toUtf8());
                return true;
            });
        }
        const bool written = writeThree(caller, station);
        // A refused row ends the series with the connection still up; the other two failures must
        // have cut it.
        QCOMPARE(proxy.dropped(), failure != QLatin1String("refused"));
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(c.table, c.seriesRows)).toInt(), stored);
        // What the caller says is what the server has: a series written is never offered again.
        QCOMPARE(written, stored == 3);
        // After any failure, the station's table object must be back in Browse and not left inside
        // an insert.
        QCOMPARE(station.table(c.objectName)->state(), TableObject::State::Browse);
    }
};

QTEST_MAIN(TstSeriesWriters)
#include "tst_series_writers.moc"
