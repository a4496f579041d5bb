// Promissory notes: a note saved with its amount and due date in words, series by a fixed day
// and by an interval of days (with their refusals), "Excluir Todas" on the filtered list, and the
// printed note.
#include "finance_fixture.h"
#include "report_test_support.h"

#include "domain/note_series.h"
#include "finance/frm_promissoria.h"
#include "reports/report_output.h"
#include "widgets/currency_edit.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

// Each slot runs on the promissory fixture set up once in initTestCase; init gives every slot an
// empty promissoria table, fresh dialog queues and a new window.
class TstPromissoryNotes : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // Holds the layouts of every preview the window asks for, in call order; init clears it, so a
    // test counts only its own previews.
    QList<ReportLayout> m_previews;
    // Created in init and reset in cleanup, so no edit state or form filter carries over into the
    // next slot.
    std::unique_ptr<TFrmPromissoria> m_window;

    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }
    // Inserts a note directly, not through the window, with an empty Numero and a fixed issuer,
    // address and description; Bairro is "Campinas - SP", which later reads back as the place of
    // payment. Returns the new Codigo, or 0 if the insert fails.
    qlonglong addNote(const QString &due, const QString &value, int paid = 0)
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO promissoria (Numero, Vencimento, Valor, Emitente, Cpf, Rg, Endereco, Bairro, Data, "
                                 "Descricao, QuemFavorecido, Favorecido, Pago) VALUES ('', ?, ?, 'JOSÉ DE SOUZA', "
                                 "'123.456.789-09', '12.345.678-9', 'Rua B, 2', 'Campinas - SP', '2024-01-05', "
                                 "'tratamento ortodôntico', 1, ?, ?)"));
        for (const QVariant &v : QVariantList{due, value.toDouble(), m_clinic.maria, paid})
            q.addBindValue(v);
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // Lists every note as "Numero dd/mm/yyyy Bairro Valor", ordered by due date and then Codigo,
    // so a series reads in due order. An empty Numero leaves a leading space, which callers trim.
    QStringList notes()
    {
        QSqlQuery q(m_clinic.db->connection());
        q.exec(QStringLiteral("SELECT Numero, DATE_FORMAT(Vencimento, '%d/%m/%Y'), Bairro, Valor FROM promissoria "
                              "ORDER BY Vencimento, Codigo"));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return rows;
    }

private Q_SLOTS:
    // Runs once before all slots: builds the database, gives the payee patient a CPF that
    // thePrintedNotes looks for on the page, and logs in as receptionist before any window exists.
    void initTestCase()
    {
        QVERIFY2(m_clinic.setUp(QStringLiteral("promissory")), qPrintable(m_clinic.error()));
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("UPDATE pacientes SET Cpf = '987.654.321-00' WHERE Codigo = %1").arg(m_clinic.maria)));
        m_clinic.loginAsReceptionist();
    }
    void init()
    {
        // Empties the notes so that row counts and notes() see only what the current slot inserts.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM promissoria")));
        // Queued answers and inputs are taken in order by the window's dialogs; clearing them
        // stops leftovers from a failed slot answering the next one.
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
        m_clinic.dialogs.inputs.clear();
        m_previews.clear();
        m_window = std::make_unique<TFrmPromissoria>(dados(), m_clinic.dialogs);
        // Replaces the preview output, so imprimir records the laid-out pages instead of opening a
        // preview window.
        m_window->outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        // The table object lives in dados across slots; clearing its filter undoes the "Pago"
        // filter set by deletingTheFilteredNotes.
        dados().TblPromissoria().clearFilter();
        m_window->show();
    }
    void cleanup() { m_window.reset(); }

    // Rows call noteSeriesDueDates directly. FixedDay puts each later note on the given day of the
    // following months, falling back to the month's last day. Interval adds the step in days. An
    // empty list means the series is refused outright, with not even the first date.
    void dueDatesOfASeries_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fixedDay");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("dates");
        // From 15/01/2024 by day 30: the first note keeps its own date. February 2024 has 29 days,
        // so its note falls on 29/02; March and April have a 30th.
        QTest::newRow("fixed day 30 through February of a leap year")
            << QDate(2024, 1, 15) << 4 << true << 30 << QStringList{"15/01/2024", "29/02/2024", "30/03/2024", "30/04/2024"};
        QTest::newRow("fixed day 30 in February of another year")
            << QDate(2023, 1, 30) << 2 << true << 30 << QStringList{"30/01/2023", "28/02/2023"};
        QTest::newRow("fixed day over the new year")
            << QDate(2024, 12, 5) << 2 << true << 5 << QStringList{"05/12/2024", "05/01/2025"};
        // Interval 30 from 10/05/2024: May has 31 days, so adding 30 gives 09/06, and adding 30
        // again gives 09/07.
        QTest::newRow("interval 30") << QDate(2024, 5, 10) << 3 << false << 30
                                     << QStringList{"10/05/2024", "09/06/2024", "09/07/2024"};
        QTest::newRow("fixed day 31 is refused") << QDate(2024, 1, 15) << 3 << true << 31 << QStringList{};
        QTest::newRow("an interval of 0 is refused") << QDate(2024, 1, 15) << 3 << false << 0 << QStringList{};
    }
    void dueDatesOfASeries()
    {
        QFETCH(QDate, first);
        QFETCH(int, count);
        QFETCH(bool, fixedDay);
        QFETCH(int, step);
        QFETCH(QStringList, dates);
        QStringList got;
        // The last argument is read as a day of the month for FixedDay and as a number of days for
        // Interval.
        for (const QDate &d :
             noteSeriesDueDates(first, count, fixedDay ? NoteSeriesStep::FixedDay : NoteSeriesStep::Interval, step))
            got << d.toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(got, dates);
    }

    // "Gerar série" through the window, by day and by interval; the source note becomes "1/N" and
    // keeps its due date; every note keeps "Pagável em".
    void seriesThroughTheWindow_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("fixedDay");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        // Inputs are the note count and then the day or interval. The expected rows are "Numero
        // date" pairs; the common tail is added in the slot.
        QTest::newRow("4 by fixed day 30") << "2024-01-15" << true << QStringList{"4", "30"}
                                           << QStringList{"1/4 15/01/2024", "2/4 29/02/2024", "3/4 30/03/2024", "4/4 30/04/2024"}
                                           << "série de promissórias geradas com sucesso";
        QTest::newRow("3 by 30 days") << "2024-05-10" << false << QStringList{"3", "30"}
                                      << QStringList{"1/3 10/05/2024", "2/3 09/06/2024", "3/3 09/07/2024"}
                                      << "série de promissórias geradas com sucesso";
        // A refused series leaves only the unnumbered source note, hence the leading space before
        // its date, and shows exactly one message.
        QTest::newRow("day 31") << "2024-01-15" << true << QStringList{"4", "31"} << QStringList{" 15/01/2024"}
                                << "dia informada é inválido.  refaça a operação";
        // When the count is not a number, only the count is queued as input.
        QTest::newRow("no number") << "2024-01-15" << true << QStringList{"quatro"} << QStringList{" 15/01/2024"}
                                   << "o número informado é inválido.  refaça a operação";
        QTest::newRow("interval not a number")
            << "2024-01-15" << false << QStringList{"3", "trinta"} << QStringList{" 15/01/2024"}
            << "período informado é inválido.  refaça a operação";
    }
    void seriesThroughTheWindow()
    {
        QFETCH(QString, due);
        QFETCH(bool, fixedDay);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        // The source amount is 150.5, so the words must carry both reais and centavos.
        const qlonglong source = addNote(due, QStringLiteral("150.5"));
        // refresh lets the table see the row inserted behind its back; locate then makes it the
        // current record that gerarSerie starts from.
        dados().TblPromissoria().refresh();
        QVERIFY(dados().TblPromissoria().locate(QStringLiteral("Codigo"), source));
        // The first answer is yes to going ahead; the second chooses between fixed day (true) and
        // interval (false).
        m_clinic.dialogs.answers << true << fixedDay;
        for (const QString &i : inputs)
            m_clinic.dialogs.inputs << i;
        m_window->gerarSerie();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{message});
        QStringList expected;
        // Every note of a series shares the source's Bairro and Valor, so only number and date
        // vary. Both sides are trimmed because an unnumbered row begins with a space.
        for (const QString &row : rows)
            expected << QString(row + QStringLiteral(" Campinas - SP 150.5")).trimmed();
        QStringList got = notes();
        for (QString &g : got)
            g = g.trimmed();
        QCOMPARE(got, expected);
        // Words are checked only when a series was made; "2/%" picks the second note, one the
        // window wrote itself.
        if (rows.size() > 1) {
            // Notes of a series carry the receipt-style words and the due date in words.
            QCOMPARE(scalar(QStringLiteral("SELECT ValorExtenso FROM promissoria WHERE Numero LIKE '2/%'")).toString(),
                     QStringLiteral("cento e cinquenta reais, e cinquenta centavos."));
            QVERIFY(!scalar(QStringLiteral("SELECT DataExtenso FROM promissoria WHERE Numero LIKE '2/%'")).toString().isEmpty());
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT Favorecido) FROM promissoria")).toLongLong(), 1);
        }
    }

    // "Salvar" writes the words in the note style.
    void savingANote()
    {
        // novo must fill Data with 15/03/2024, the day the fixture works on.
        m_window->novo();
        TableObject &notes = dados().TblPromissoria();
        QCOMPARE(notes.value(QStringLiteral("Data")).toDate(), QDate(2024, 3, 15));
        // Fields are set on the table record directly rather than typed into widgets, so this slot
        // checks only what salvar writes.
        notes.setValue(QStringLiteral("Vencimento"), QDate(2015, 5, 10));
        notes.setValue(QStringLiteral("Valor"), 1234.56);
        notes.setValue(QStringLiteral("Emitente"), QStringLiteral("JOSÉ"));
        m_window->salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        // The note-style words are compared exactly: no commas, two spaces before "e", and a
        // trailing space. They differ from the series words checked in seriesThroughTheWindow.
        QCOMPARE(scalar(QStringLiteral("SELECT ValorExtenso FROM promissoria")).toString(),
                 QStringLiteral("um mil duzentos e trinta e quatro reais  e cinquenta e seis centavos "));
        // The due date, not the issue date, is the one written in words.
        QCOMPARE(scalar(QStringLiteral("SELECT DataExtenso FROM promissoria")).toString(),
                 QStringLiteral("dez dia(s) do mês de maio do ano de dois mil e quinze"));
    }

    // A note with no amount, or one the words cannot be written for, is not saved, and the person
    // is told why; what was typed stays on screen to be put right.
    void aNoteWithoutAUsableAmountIsNotSaved_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Nothing and zero both get the request for an amount. A negative amount gets a range
        // message that starts with the typed number, so only the start of the message is compared.
        QTest::newRow("nothing typed") << ""
                                       << "informe o valor da promissória";
        QTest::newRow("zero") << "0,00"
                              << "informe o valor da promissória";
        QTest::newRow("below zero") << "-5"
                                    << "-5 valor fora da faixa";
    }
    void aNoteWithoutAUsableAmountIsNotSaved()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        m_window->novo();
        // The guard cancels the new record on every exit from the slot, including one that stops
        // early at a failed check.
        const auto giveUp = qScopeGuard([this] { m_window->cancelar(); });
        auto *emitente = m_window->findChild<QLineEdit *>(QStringLiteral("EdEmitente"));
        QVERIFY(emitente);
        // Keys are typed into the widgets, unlike savingANote, so the form's own reading of the
        // text is exercised.
        emitente->setFocus();
        QTest::keyClicks(emitente, QStringLiteral("JOSÉ"));
        auto *value = m_window->findChild<QLineEdit *>(QStringLiteral("EdValor"));
        QVERIFY(value);
        value->setFocus();
        QTest::keyClicks(value, typed);
        m_window->salvar();
        // No "Registro Salvo" notice, exactly one message, no row written, the record still in
        // edit mode, and the typed issuer still on screen.
        QVERIFY(m_clinic.dialogs.notices().isEmpty());
        QCOMPARE(m_clinic.dialogs.messages().size(), 1);
        QVERIFY2(m_clinic.dialogs.messages().first().startsWith(message), qPrintable(m_clinic.dialogs.messages().first()));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM promissoria")).toInt(), 0);
        QVERIFY(dados().TblPromissoria().isEditing());
        QCOMPARE(emitente->text(), QStringLiteral("JOSÉ"));
    }

    // "Excluir Todas" with the filter "Pago" = "Sim" deletes only the paid notes, after two Yes.
    void deletingTheFilteredNotes()
    {
        // Two paid notes and one unpaid, so the filter must leave two.
        addNote(QStringLiteral("2024-01-15"), QStringLiteral("10"), 1);
        addNote(QStringLiteral("2024-02-15"), QStringLiteral("10"), 1);
        addNote(QStringLiteral("2024-03-15"), QStringLiteral("10"), 0);
        // The first filter input is the "Pago" choice; the other two are left empty.
        m_window->setFilterInputs(QStringLiteral("Sim"), QString(), QString());
        m_window->filtrar();
        QCOMPARE(dados().TblPromissoria().recordCount(), 2);
        // Yes to the first question and no to the second abandons the deletion, so all three notes
        // stay.
        m_clinic.dialogs.answers << true << false;
        m_window->excluirTodas();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM promissoria")).toInt(), 3);
        m_clinic.dialogs.answers << true << true;
        m_window->excluirTodas();
        // mid(2) skips the two questions of the abandoned run; the second run asks the same two,
        // in the same order.
        QCOMPARE(m_clinic.dialogs.questions().mid(2),
                 (QStringList{"deseja realmente excluir todas as promissórias do filtro?", "processo sem volta!  continua?"}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM promissoria")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM promissoria")).toInt(), 0);
        // After limpar the table lists the one unpaid note left, which shows the rows were removed
        // from the database and not only hidden by the filter.
        m_window->limpar();
        QCOMPARE(dados().TblPromissoria().recordCount(), 1);
    }

    // The printed notes of a range of codes, in due-date order: the payee patient and CPF, the
    // amount in words written afresh, "Pagável em"; a note of 0 cannot print.
    void thePrintedNotes()
    {
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE dados SET Logo = NULL")));
        // The February note is inserted first, so printing January first proves ordering by due
        // date rather than by insertion.
        const qlonglong second = addNote(QStringLiteral("2024-02-15"), QStringLiteral("100"));
        const qlonglong first = addNote(QStringLiteral("2024-01-15"), QStringLiteral("100"));
        m_clinic.dialogs.answers << true;
        // The two inputs are the ends of the code range, given here as the February note's code
        // and then the January note's.
        m_clinic.dialogs.inputs << QString::number(second) << QString::number(first);
        m_window->imprimir();
        QCOMPARE(m_previews.size(), 1);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("promissoria.pdf"));
        QVERIFY(writePdf(m_previews[0], pdf));
        const auto words = testing::pdfWords(pdf);
        QStringList all;
        for (const auto &w : words)
            all << w.text;
        // Words are joined with plain spaces, and non-breaking spaces become plain ones, so
        // phrases split across PDF words match as whole strings.
        const QString text = all.join(u' ').replace(QChar(0x00A0), u' ');
        for (const QString &expected :
             {QStringLiteral("Vencimento em 15/01/2024"), QStringLiteral("por esta NOTA PROMISSÓRIA a MARIA DA SILVA"),
              QStringLiteral("CNPJ / CPF 987.654.321-00"), QStringLiteral("ou a sua ordem a quantia de cem reais"),
              QStringLiteral("Pagável em Campinas - SP"),
              QStringLiteral("Esta nota promissória refere-se a tratamento ortodôntico"),
              QStringLiteral("Emitente JOSÉ DE SOUZA")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        QVERIFY(text.indexOf(QStringLiteral("15/01/2024")) < text.indexOf(QStringLiteral("15/02/2024")));
        // The page image is saved only when the environment variable names a folder.
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty())
            testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/promissoria.png"));

        // A note of 0: the print must stop, with no new preview and a range message giving the
        // bounds 0,01..4294967295,99.
        const qlonglong zero = addNote(QStringLiteral("2024-03-15"), QStringLiteral("0"));
        m_clinic.dialogs.answers << true;
        m_clinic.dialogs.inputs << QString::number(zero) << QString::number(zero);
        m_window->imprimir();
        QCOMPARE(m_previews.size(), 1);
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("0 valor fora da faixa 0,01..4294967295,99")});
        m_clinic.dialogs.answers << true;
        // A non-number as the first code gives the invalid-number message; only that one input is
        // queued.
        m_clinic.dialogs.inputs << QStringLiteral("a");
        m_window->imprimir();
        QCOMPARE(m_clinic.dialogs.messages().last(), QStringLiteral("número informado é inválido.  refaça a operação"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TstPromissoryNotes)
#include "tst_promissory_notes.moc"
