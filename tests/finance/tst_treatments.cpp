// Treatments and instalments: the series made by "Gerar" (due dates at the ends of months, the
// count and value as typed, a value that adds up to the cent), the payment that marks the
// instalment and books its cash-book entry together (also when two stations pay at once), the
// payment by barcode (found, not found, the same number on two treatments), the service lines and
// the procedure voucher, the deletion of a treatment, and the printed treatment, booklet and
// instalment report.
#include "finance_fixture.h"
#include "report_test_support.h"

#include "finance/frm_carne_config.h"
#include "finance/frm_carnes.h"
#include "finance/frm_tratamentos.h"
#include "finance/instalments.h"
#include "finance/lookup_edit.h"
#include "finance/money_reports.h"
#include "reports/report_output.h"
#include "widgets/currency_edit.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include <latch>
#include <thread>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

class TstTreatments : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // Key of the service row that initTestCase inserts and looks up by name; the service-line,
    // budget, deletion and printed-treatment tests attach it to treatments through m_cleaning.
    qlonglong m_cleaning = 0; // price 100,00
    // Layouts captured by the preview hooks set in init and by the report window's own hook;
    // cleared before each test, so size checks count only that test's previews.
    QList<ReportLayout> m_previews;
    // Layouts the treatments window sends to the default printer, such as the procedure voucher
    // and its second copy, captured instead of printed.
    QList<ReportLayout> m_printed;
    // Rebuilt in init and reset in cleanup, so every test starts with a fresh window and booklet
    // window; carnes() dereferences it and is only valid between the two.
    std::unique_ptr<TFrmTratamentos> m_window;

    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }
    // The booklet window reached through the treatments window, so the test and the patient window
    // both drive the same instance.
    TFrmCarnes &carnes() { return *m_window->carnes(); }

    // Writes the treatment row straight into the table with Total set to value minus discount,
    // e.g. "200" and "10" give Total 190, and a fixed name, start and specialist; returns the new
    // key, or 0 when the insert fails.
    qlonglong addTreatment(qlonglong patient, const QString &value, const QString &discount = QStringLiteral("0"))
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO tratamentos (Tratamento, Inicio, Paciente, Especialista, Valor, Desconto, Total, "
                                 "Finalizado) VALUES ('Ortodontia', '2024-03-01', ?, ?, ?, ?, ?, 0)"));
        for (const QVariant &v :
             QVariantList{patient, m_clinic.ana, value.toDouble(), discount.toDouble(), value.toDouble() - discount.toDouble()})
            q.addBindValue(v);
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // Writes an instalment directly, bypassing "Gerar", so a test can set any label, due date,
    // barcode or paid flag, including the same barcode on two treatments; by default it is 50 and
    // unpaid.
    qlonglong addInstalment(qlonglong treatment, const QString &label, const QString &due, const QString &barcode,
                            const QString &value = QStringLiteral("50"), int paid = 0)
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO parcelas (Tratamento, Parcela, Vencimento, Barras, Valor, Pago) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{treatment, label, due, barcode, value.toDouble(), paid})
            q.addBindValue(v);
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // "dd/mm/yyyy k/N value" of each instalment of the treatment, in due-date order.
    QStringList instalmentRows(qlonglong treatment)
    {
        QSqlQuery q(m_clinic.db->connection());
        // Codigo breaks ties between instalments due on the same day, so they keep the order they
        // were inserted in.
        q.exec(QStringLiteral("SELECT DATE_FORMAT(Vencimento, '%d/%m/%Y'), Parcela, Valor, Barras FROM parcelas WHERE "
                              "Tratamento = %1 ORDER BY Vencimento, Codigo")
                   .arg(treatment));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(q.value(0).toString(), q.value(1).toString(), Money::fromDouble(q.value(2).toDouble()).toString(4));
        return rows;
    }
    // Replaces the booklet window's register question, so "Pago" gets this answer without a
    // dialog; std::nullopt behaves like the dialog closed with no register chosen.
    void payWith(std::optional<qlonglong> cashRegister)
    {
        carnes().registerChoice() = [cashRegister] { return cashRegister; };
    }

private Q_SLOTS:
    // Runs once for the whole class: the clinic database is set up under the name "treatments",
    // the service and one patient's address are added for the booklet and voucher checks, and all
    // later actions run as the receptionist.
    void initTestCase()
    {
        QVERIFY2(m_clinic.setUp(QStringLiteral("treatments")), qPrintable(m_clinic.error()));
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO servicos_geral (Servico, Valor) VALUES ('Limpeza', 100)")));
        m_cleaning = scalar(QStringLiteral("SELECT Codigo FROM servicos_geral WHERE Servico = 'Limpeza'")).toLongLong();
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE pacientes SET Endereco = 'Rua A, 1', Cidade = 'Campinas', Uf = 'SP' "
                                                 "WHERE Codigo = %1")
                                      .arg(m_clinic.maria)));
        m_clinic.loginAsReceptionist();
    }
    void init()
    {
        // Every table the tests write to is emptied, so counts such as SELECT COUNT(*) FROM
        // financeiro see only the rows of the running test.
        for (const char *table : {"tratamentos", "tratamento_servicos", "parcelas", "financeiro", "carne_cfg", "log"})
            QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        // Shown dialogs, queued yes/no answers and queued text inputs are all cleared; an answer
        // left over from an earlier test would otherwise be taken by the next question.
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
        m_clinic.dialogs.inputs.clear();
        m_previews.clear();
        m_printed.clear();
        // The window is built only after the tables are empty, so it never starts on a row deleted
        // above.
        m_window = std::make_unique<TFrmTratamentos>(dados(), m_clinic.dialogs);
        // Both windows get hooks that lay the document out and store the pages, so tests can
        // inspect or write them as PDF without a preview dialog.
        m_window->outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        m_window->outputs().printOnDefault = [this](const ReportDocument &document, QWidget *) { m_printed << document.layoutAll(); };
        carnes().outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        // The shared treatment table is re-read and the shared instalment table loses any filter
        // left by the previous test.
        dados().TblTratamentos().refresh();
        dados().TblParcelas().clearFilter();
    }
    void cleanup()
    {
        // The window goes first, then the shared instalment filter it may have set is cleared, so
        // the next test's init starts from an unfiltered table.
        m_window.reset();
        dados().TblParcelas().clearFilter();
    }

    // "Gerar" through the window: the due dates at the ends of months, "k/N" labels and barcodes.
    void seriesThroughGerar_data()
    {
        // Each row gives the due day, the first month, the count as typed in the box, and the
        // expected "dd/mm/yyyy k/N" rows; an empty list means "Gerar" must refuse.
        QTest::addColumn<int>("dueDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("day 10 from 03/2024") << 10 << "03/2024"
                                             << "3" << QStringList{"10/03/2024 1/3", "10/04/2024 2/3", "10/05/2024 3/3"};
        // A due day past the month's end moves to that month's last day: day 30 falls on the 29th
        // in a leap-year February, and the next month goes back to day 30.
        QTest::newRow("day 30: February's 28th in a leap year")
            << 30 << "01/2024"
            << "3" << QStringList{"30/01/2024 1/3", "28/02/2024 2/3", "30/03/2024 3/3"};
        QTest::newRow("day 31 over the new year") << 31 << "12/2024"
                                                  << "2" << QStringList{"31/12/2024 1/2", "31/01/2025 2/2"};
        QTest::newRow("day 31 in a 30-day month") << 31 << "03/2024"
                                                  << "3" << QStringList{"31/03/2024 1/3", "30/04/2024 2/3", "31/05/2024 3/3"};
        // The leading zero in "02" is still read as a count of 2.
        QTest::newRow("the count as the box holds it") << 5 << "06/2024"
                                                       << "02" << QStringList{"05/06/2024 1/2", "05/07/2024 2/2"};
        // A start on day 29 of a February that has only 28 days is rejected, not moved to the
        // 28th, so no instalment is made at all.
        QTest::newRow("29/02/2023 is not a date") << 29 << "02/2023"
                                                  << "3" << QStringList{};
        QTest::newRow("a count that is not a number") << 10 << "03/2024"
                                                      << "três" << QStringList{};
    }
    void seriesThroughGerar()
    {
        QFETCH(int, dueDay);
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QStringList, dates);
        // A treatment of 300 with no discount, so the value box offers 300,00 when it is chosen.
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("300"));
        carnes().chooseTreatment(treatment);
        QCOMPARE(carnes().valueBox()->text(), QStringLiteral("300,00"));
        carnes().setSeriesInputs(dueDay, start, count);
        carnes().instalmentValueBox()->selectAll();
        // Typing replaces the computed 100,00 (300 in 3); every instalment then gets 40,00 even
        // though the series no longer adds up to the treatment's value.
        QTest::keyClicks(carnes().instalmentValueBox(), QStringLiteral("40")); // typed: every instalment's value
        // Queued answer for the confirmation "Gerar" asks before writing anything.
        m_clinic.dialogs.answers << true;
        carnes().gerar();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("posso gerar as parcelas?")});
        QStringList got;
        for (const QString &row : instalmentRows(treatment)) {
            QVERIFY2(row.endsWith(QStringLiteral(" 40,0000")), qPrintable(row));
            // chopped(8) drops the " 40,0000" suffix checked above, leaving "dd/mm/yyyy k/N" to
            // compare with the data row.
            got << row.chopped(8);
        }
        QCOMPARE(got, dates);
        if (dates.isEmpty()) {
            QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parâmetros incorretos.  tente de novo.")});
        } else {
            // The barcode: treatment, number, due date as yyyyddmm; the list shows the series.
            const QDate first = QDate::fromString(dates.first().left(10), QStringLiteral("dd/MM/yyyy"));
            // The expected barcode joins the treatment key, the digit 1 for the first instalment
            // and the due date with the day before the month, so day 10 of month 03 ends in "1003"
            // after the year.
            QCOMPARE(scalar(QStringLiteral("SELECT Barras FROM parcelas WHERE Parcela LIKE '1/%'")).toString(),
                     QString::number(treatment) + u'1' + first.toString(QStringLiteral("yyyyddMM")));
            // The shared instalment table now holds exactly the generated series, so the window's
            // list is filtered to this treatment.
            QCOMPARE(dados().TblParcelas().recordCount(), dates.size());
        }
    }

    // 100,00 in 3: the box holds 33,3333 and shows 33,33; the series adds up to 100,00 exactly, the
    // first instalment carrying the cent left over (also after passing through the box). A value
    // typed per instalment is every instalment's.
    void hundredInThree()
    {
        // A treatment of 100 split in three, the case where equal shares cannot add up in cents.
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("100"));
        carnes().chooseTreatment(treatment);
        carnes().setSeriesInputs(10, QStringLiteral("03/2024"), QStringLiteral("3"));
        // The box keeps four decimals: 100 / 3 is stored as 333333 units, i.e. 33,3333, while the
        // text shows 33,33.
        QCOMPARE(carnes().instalmentValueBox()->value(), Money::fromUnits(333333));
        QCOMPARE(carnes().instalmentValueBox()->text(), QStringLiteral("33,33"));
        m_clinic.dialogs.answers << true;
        carnes().gerar();
        // Three times 33,33 is 99,99, so the missing cent goes on the first instalment, 33,34, and
        // the sum is exactly 100,00.
        QCOMPARE(instalmentRows(treatment),
                 (QStringList{"10/03/2024 1/3 33,3400", "10/04/2024 2/3 33,3300", "10/05/2024 3/3 33,3300"}));
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(Valor) FROM parcelas")).toDouble(), 100.0);

        // Nothing is left to finance now: the boxes say so, and "Gerar" again makes nothing.
        QCOMPARE(carnes().valueBox()->text(), QStringLiteral("0,00"));
        QCOMPARE(carnes().instalmentValueBox()->text(), QStringLiteral("0,00"));
        m_clinic.dialogs.answers << true;
        carnes().gerar();
        // "Gerar" with nothing left to finance shows the message and the row count stays at the
        // three made before.
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("não há valor a parcelar.  informe o valor.")});
        QCOMPARE(instalmentRows(treatment).size(), 3);

        // Rows are deleted behind the window, and choosing the treatment again recomputes the
        // offer from the table.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM parcelas")));
        carnes().chooseTreatment(treatment);
        // commit() rounds the box to 3333 cents; the next series still puts the extra cent on the
        // first instalment, so the rounding is not lost.
        QCOMPARE(carnes().instalmentValueBox()->commit(), Money::fromCents(3333));
        m_clinic.dialogs.answers << true;
        carnes().gerar();
        QCOMPARE(instalmentRows(treatment),
                 (QStringList{"10/03/2024 1/3 33,3400", "10/04/2024 2/3 33,3300", "10/05/2024 3/3 33,3300"}));

        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM parcelas")));
        carnes().chooseTreatment(treatment);
        // A value the person types is taken as each instalment's value: 33,33 three times gives
        // 99,99, and no cent is moved to the first.
        CurrencyEdit *each = carnes().instalmentValueBox();
        each->setFocus();
        each->selectAll();
        QTest::keyClicks(each, QStringLiteral("33,33"));
        m_clinic.dialogs.answers << true;
        carnes().gerar();
        QCOMPARE(instalmentRows(treatment),
                 (QStringList{"10/03/2024 1/3 33,3300", "10/04/2024 2/3 33,3300", "10/05/2024 3/3 33,3300"}));
    }

    // Choosing a treatment offers what is left to finance of it (after its discount and the
    // instalments already entered, paid or not), and "Valor das Parcelas" follows it: nothing of
    // the treatment shown before stays.
    void theSeriesBoxesFollowTheTreatmentShown_data()
    {
        // Each row: the treatment's value and discount, the values of instalments already entered,
        // the offer the value box must show, and the per-instalment value for 3.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("entered"); // instalments already there
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("each"); // "Valor das Parcelas" for the 3 instalments typed before
        QTest::newRow("a new treatment") << "100" << "0" << QStringList{} << "100,00" << "33,33";
        QTest::newRow("after its discount") << "1200" << "300" << QStringList{} << "900,00" << "300,00";
        // 1200 less the 200 discount less 250 and 250 already entered leaves 500,00; 500 / 3 shows
        // as 166,67.
        QTest::newRow("less what is entered") << "1200" << "200" << QStringList{"250", "250"} << "500,00" << "166,67";
        // An instalment that already covers the whole value leaves 0,00 to offer and 0,00 per
        // instalment.
        QTest::newRow("all entered") << "300" << "0" << QStringList{"300"} << "0,00" << "0,00";
    }
    void theSeriesBoxesFollowTheTreatmentShown()
    {
        QFETCH(QString, value);
        QFETCH(QString, discount);
        QFETCH(QStringList, entered);
        QFETCH(QString, offered);
        QFETCH(QString, each);
        // Another patient's treatment of 1200 is chosen first with 3 instalments, 400,00 each, so
        // any value kept from it would show in the checks below.
        const qlonglong before = addTreatment(m_clinic.jose, QStringLiteral("1200"));
        carnes().chooseTreatment(before);
        carnes().setSeriesInputs(10, QStringLiteral("03/2024"), QStringLiteral("3"));
        QCOMPARE(carnes().instalmentValueBox()->text(), QStringLiteral("400,00"));
        const qlonglong treatment = addTreatment(m_clinic.maria, value, discount);
        for (const QString &v : entered)
            addInstalment(treatment, QStringLiteral("1/1"), QStringLiteral("2024-02-10"), QStringLiteral("e"), v, 1);
        carnes().chooseTreatment(treatment);
        QCOMPARE(carnes().valueBox()->text(), offered);
        QCOMPARE(carnes().instalmentValueBox()->text(), each);
        // The per-instalment value came from the computation, so it is not marked as typed by the
        // person.
        QVERIFY(!carnes().instalmentValueBox()->changedByUser());
    }

    // The patient window's "Tratamentos" and "Carnês": on that patient's treatment, or a message
    // that there is none — never the treatment of the patient shown before.
    void thePatientsTreatmentOrNone_data()
    {
        QTest::addColumn<bool>("booklets");
        QTest::addColumn<bool>("hasTreatment");
        QTest::newRow("Tratamentos, a treatment") << false << true;
        QTest::newRow("Tratamentos, none") << false << false;
        QTest::newRow("Carnês, a treatment") << true << true;
        QTest::newRow("Carnês, none") << true << false;
    }
    void thePatientsTreatmentOrNone()
    {
        QFETCH(bool, booklets);
        QFETCH(bool, hasTreatment);
        // The other patient's treatment is shown first, so a window that kept it would give the
        // wrong key below.
        const qlonglong others = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong own = hasTreatment ? addTreatment(m_clinic.jose, QStringLiteral("200")) : 0;
        dados().TblTratamentos().refresh();
        QVERIFY(m_window->showTreatment(others));
        QWidget *opened = nullptr;
        qlonglong shown = 0;
        // The windows are opened modally, so a timer polls every 10 ms, records the first modal
        // widget, reads which treatment it shows and rejects it; without the reject execOnPatient
        // would never return.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            // Acts only once, and only while a modal widget is open.
            if (opened || !QApplication::activeModalWidget())
                return;
            opened = QApplication::activeModalWidget();
            // The booklet window reports its chosen treatment; the treatments window shows the
            // current row of the shared treatment table.
            shown = booklets ? carnes().chosenTreatment() : dados().TblTratamentos().key();
            qobject_cast<QDialog *>(opened)->reject();
        });
        watch.start();
        m_window->execOnPatient(m_clinic.jose, booklets ? TFrmTratamentos::PatientOpening::Booklets
                                                        : TFrmTratamentos::PatientOpening::Treatment);
        watch.stop();
        if (hasTreatment) {
            QCOMPARE(opened, booklets ? static_cast<QWidget *>(&carnes()) : static_cast<QWidget *>(m_window.get()));
            QCOMPARE(shown, own);
            QCOMPARE(m_clinic.dialogs.messages(), QStringList{});
        } else {
            // With no treatment for the patient, no window opens and only the message is shown.
            QCOMPARE(opened, nullptr);
            QCOMPARE(m_clinic.dialogs.messages(), QStringList{TFrmTratamentos::noTreatmentMessage()});
        }
    }

    // "Pago": one transaction marks the instalment and books the entry; without a register chosen
    // nothing changes, and the person is told; a failing entry leaves the instalment unpaid.
    void payingAnInstalment()
    {
        // One unpaid instalment of 50 due on the 10th, on a treatment of 100.
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong instalment =
            addInstalment(treatment, QStringLiteral("1/2"), QStringLiteral("2024-03-10"), QStringLiteral("x"));
        // The line "Gerar" left when it made the instalment.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO log (Usuario, Data, Hora, Tabela, Operacao, Referencia) "
                                                 "VALUES ('recepção', '2024-03-01', '09:00:00', 'TblParcelas', 'salvar', '%1')")
                                      .arg(instalment)));
        carnes().chooseTreatment(treatment);
        QVERIFY(carnes().chooseInstalment(instalment));
        QCOMPARE(carnes().paidText(), QStringLiteral("Não"));

        // Paying is first tried with the register question answered by nothing.
        payWith(std::nullopt); // the register dialog closed without a choice
        m_clinic.dialogs.answers << true;
        carnes().pago();
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 0);
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("nenhum caixa escolhido: o pagamento não foi registrado")});
        m_clinic.dialogs.clear();

        // The trigger makes every insert into financeiro fail, so the booking step of the payment
        // fails after the instalment could have been marked.
        QVERIFY(m_clinic.db->exec(QStringLiteral("CREATE TRIGGER no_entry BEFORE INSERT ON financeiro FOR EACH ROW "
                                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'")));
        payWith(m_clinic.bank);
        m_clinic.dialogs.answers << true;
        carnes().pago();
        // The trigger is dropped right after this one payment, so the next "Pago" can book its
        // entry.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DROP TRIGGER no_entry")));
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("não consegui registrar o pagamento.  tente de novo.")});
        // The instalment is still unpaid, so the mark was undone with the failed entry.
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas")).toInt(), 0);

        // The register chosen by payWith above is still in effect, so this payment books to that
        // register.
        m_clinic.dialogs.answers << true;
        carnes().pago();
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas")).toInt(), 1);
        QCOMPARE(carnes().paidText(), QStringLiteral("Sim"));
        QSqlQuery entry(m_clinic.db->connection());
        QVERIFY(
            entry.exec(QStringLiteral("SELECT Valor, Entrada, Data, Paciente, Descricao, Caixa, Hora, Usuario FROM financeiro")));
        QVERIFY(entry.next());
        QCOMPARE(entry.value(0).toDouble(), 50.0);
        QCOMPARE(entry.value(1).toInt(), 1);
        // Date and time come from the fixture's clock, not from the instalment's due date.
        QCOMPARE(entry.value(2).toDate(), QDate(2024, 3, 15));
        QCOMPARE(entry.value(3).toLongLong(), m_clinic.maria);
        QCOMPARE(entry.value(4).toString(), QStringLiteral("pagamento parcela paciente %1 - MARIA DA SILVA").arg(m_clinic.maria));
        QCOMPARE(entry.value(5).toLongLong(), m_clinic.bank);
        QCOMPARE(entry.value(6).toTime(), QTime(10, 20, 30));
        QVERIFY(!entry.value(7).toString().isEmpty());
        QVERIFY(!entry.next());

        // "Pago" again: refused at once, naming when it was paid; nothing booked a second time.
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers << true;
        carnes().pago();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{});
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("esta parcela já foi paga em 15/03/2024 às 10:20.  o pagamento não foi lançado de novo.")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 1);
    }

    // The payment's entry is credited to the treatment's specialist with that specialist's
    // commission, so that it counts in the commissions; a treatment with no specialist books none.
    void aPaymentCountsForTheTreatmentsSpecialist_data()
    {
        QTest::addColumn<bool>("withSpecialist");
        QTest::newRow("the treatment's specialist") << true;
        QTest::newRow("no specialist") << false;
    }
    void aPaymentCountsForTheTreatmentsSpecialist()
    {
        QFETCH(bool, withSpecialist);
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("100"));
        // Sets the fixture specialist's commission to 40 for this test.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE especialistas SET Comissao = 40 WHERE Codigo = %1").arg(m_clinic.ana)));
        if (!withSpecialist)
            QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE tratamentos SET Especialista = NULL")));
        const qlonglong instalment =
            addInstalment(treatment, QStringLiteral("1/1"), QStringLiteral("2024-03-10"), QStringLiteral("s"), QStringLiteral("33.3333"));
        // Pays directly through Instalments with the reception register, without the window or any
        // dialog.
        QCOMPARE(Instalments(dados()).pay(instalment, m_clinic.reception), Instalments::Payment::Paid);
        const QString specialist = withSpecialist ? QString::number(m_clinic.ana) : QStringLiteral("-");
        // COALESCE prints "-" for a missing specialist or commission; the entry's value is 33.33,
        // rounded to cents.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS(' ', COALESCE(Especialista, '-'), COALESCE(Comissao, '-'), Valor) "
                                       "FROM financeiro"))
                     .toString(),
                 withSpecialist ? QStringLiteral("%1 40 33.33").arg(specialist) : QStringLiteral("- - 33.33"));
        // The commissions of the treatment's specialist count it.
        PeriodChoice choice;
        // The period choice is given only its end and the specialist; other fields are left at
        // their defaults.
        choice.to = QDate(2024, 3, 31);
        choice.specialist = m_clinic.ana;
        const auto commissions = PeriodReports(dados()).commissions(choice);
        QVERIFY(commissions);
        QCOMPARE(commissions->size(), withSpecialist ? 1 : 0);
        if (withSpecialist)
            QCOMPARE(commissions->first().commission, *Money::fromText(QStringLiteral("13,332")));
    }

    // A payment writes through statements and table objects of its own: the shared instalments
    // keep their filter and current row, and the audit log has the payment's lines.
    void aPaymentLeavesTheSharedInstalmentsAsTheyAre()
    {
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong first = addInstalment(treatment, QStringLiteral("1/2"), QStringLiteral("2024-03-10"), QStringLiteral("a"));
        const qlonglong second = addInstalment(treatment, QStringLiteral("2/2"), QStringLiteral("2024-04-10"), QStringLiteral("b"));
        // The shared instalment table is filtered to the treatment and placed on the second
        // instalment before the first is paid.
        TableObject &instalments = dados().TblParcelas();
        const Filter ofTreatment = Filter::equals(QStringLiteral("Tratamento"), treatment);
        QVERIFY(instalments.setFilter(ofTreatment));
        QVERIFY(instalments.locate(QStringLiteral("Codigo"), second));
        QCOMPARE(Instalments(dados()).pay(first, m_clinic.reception), Instalments::Payment::Paid);
        // After the payment the filter's columns and value and the current key are unchanged, so
        // the payment did not move this table.
        QCOMPARE(instalments.filter().columns(), ofTreatment.columns());
        QCOMPARE(instalments.filter().value(), ofTreatment.value());
        QCOMPARE(instalments.key(), second);
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas WHERE Codigo = %1").arg(first)).toInt(), 1);
        // init emptied the log, so these two lines across the instalment and cash-book tables are
        // the payment's own.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela IN ('TblParcelas', 'TblFinanceiro')")).toInt(), 2);
    }

    // Two stations pay the same open instalment at the same moment: one books it, the other is
    // told it is already paid (the row lock of the payment's transaction).
    void twoStationsPayingTheSameInstalment()
    {
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong instalment =
            addInstalment(treatment, QStringLiteral("1/1"), QStringLiteral("2024-03-10"), QStringLiteral("y"));
        // Each thread opens its own connection first, then both wait at the latch so their calls
        // to pay start together.
        std::latch ready(2);
        Instalments::Payment results[2];
        const auto station = [&](int index) {
            // Each station has its own dialogs, data module and connection, since a Qt SQL
            // connection can only be used from the thread that created it.
            test::ScriptedDialogs dialogs;
            TDmDados own(InstallationSettings::load(), dialogs, m_clinic.clock);
            own.openWith(m_clinic.db->settings());
            Instalments rules(own);
            ready.arrive_and_wait();
            // Each thread writes only its own slot, and the results are read only after both
            // joins.
            results[index] = rules.pay(instalment, m_clinic.reception);
        };
        std::thread first(station, 0);
        std::thread second(station, 1);
        first.join();
        second.join();
        // Exactly one station gets Paid and the other AlreadyPaid; never both Paid.
        QCOMPARE(int(results[0] == Instalments::Payment::Paid) + int(results[1] == Instalments::Payment::Paid), 1);
        QCOMPARE(int(results[0] == Instalments::Payment::AlreadyPaid) + int(results[1] == Instalments::Payment::AlreadyPaid), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 1);

        // The window of a station that still shows it open says so and books nothing.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE parcelas SET Pago = 0")));
        carnes().chooseTreatment(treatment);
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE parcelas SET Pago = 1")));
        payWith(m_clinic.reception);
        m_clinic.dialogs.answers << true;
        carnes().pago();
        // The expected message is built with no payment time.
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{instalmentAlreadyPaidMessage(std::nullopt)});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 1);
    }

    // The barcode group: found and paid; not found; the same number on two treatments (1/23 and
    // 12/3 due the same day) makes the person choose; a scanner's start and stop letters.
    void barcodePayment_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("inputs"); // answers to the choice; empty: no choice asked
        QTest::addColumn<int>("paidOfFirst");
        QTest::addColumn<int>("paidOfSecond");
        QTest::addColumn<QString>("message");
        QTest::newRow("found") << "unique" << QStringList{} << 0 << 0 << QString();
        // A Codabar scanner adds a start and a stop letter around the code; "AuniqueA" must still
        // find the "unique" instalment.
        QTest::newRow("scanned with Codabar's start and stop") << "AuniqueA" << QStringList{} << 0 << 0 << QString();
        QTest::newRow("not found") << "999" << QStringList{} << 0 << 0 << "código de barras não localizado";
        // Entering "2" in the choice picks the second of the two instalments that share the
        // barcode.
        QTest::newRow("ambiguous: the second chosen") << "shared" << QStringList{"2"} << 0 << 1 << QString();
        // "x" is no valid choice, so nothing is paid and no message is shown.
        QTest::newRow("ambiguous: no choice") << "shared" << QStringList{"x"} << 0 << 0 << QString();
    }
    void barcodePayment()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, inputs);
        QFETCH(int, paidOfFirst);
        QFETCH(int, paidOfSecond);
        QFETCH(QString, message);
        const qlonglong one = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong other = addTreatment(m_clinic.jose, QStringLiteral("100"));
        // The same barcode on two treatments' instalments, labels 1/23 and 12/3, due the same day,
        // so only the patient and label in the choice tell them apart.
        const qlonglong first =
            addInstalment(one, QStringLiteral("1/23"), QStringLiteral("2024-05-10"), QStringLiteral("shared"));
        const qlonglong second =
            addInstalment(other, QStringLiteral("12/3"), QStringLiteral("2024-05-10"), QStringLiteral("shared"));
        const qlonglong unique =
            addInstalment(one, QStringLiteral("2/23"), QStringLiteral("2024-06-10"), QStringLiteral("unique"));
        carnes().chooseTreatment(one);
        payWith(m_clinic.reception);
        // Shows the barcode group; the check below sees it visible before the payment.
        carnes().mostrarCodigoDeBarras();
        QVERIFY(!carnes().barcodeGroup()->isHidden());
        carnes().barcodeBox()->setText(typed);
        for (const QString &i : inputs)
            m_clinic.dialogs.inputs << i;
        // Queued confirmation for the payment, if one is asked.
        m_clinic.dialogs.answers << true;
        carnes().pagarPorCodigoDeBarras();
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas WHERE Codigo = %1").arg(first)).toInt(), paidOfFirst);
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas WHERE Codigo = %1").arg(second)).toInt(), paidOfSecond);
        // Only a typed code containing "unique" pays that instalment; the count of cash-book
        // entries is one per instalment paid.
        const bool uniquePaid = typed.contains(QStringLiteral("unique"));
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM parcelas WHERE Codigo = %1").arg(unique)).toInt(), uniquePaid ? 1 : 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), paidOfSecond + (uniquePaid ? 1 : 0));
        // The entry of the second instalment is booked to its own treatment's patient, not to the
        // treatment chosen in the window.
        if (paidOfSecond)
            QCOMPARE(scalar(QStringLiteral("SELECT Paciente FROM financeiro")).toLongLong(), m_clinic.jose);
        QCOMPARE(m_clinic.dialogs.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!inputs.isEmpty()) {
            const QString prompt = m_clinic.dialogs.shown.last().kind == QStringLiteral("input")
                                       ? m_clinic.dialogs.shown.last().text
                                       : m_clinic.dialogs.shown[m_clinic.dialogs.shown.size() - 2].text;
            Q_UNUSED(prompt);
            // The choice prompt must list both patients and the label 12/3.
            bool listed = false;
            for (const auto &s : m_clinic.dialogs.shown)
                if (s.kind == QStringLiteral("input") && s.text.contains(QStringLiteral("JOSÉ DE SOUZA")) &&
                    s.text.contains(QStringLiteral("MARIA DA SILVA")) && s.text.contains(QStringLiteral("12/3")))
                    listed = true;
            QVERIFY(listed);
        }
        // Paid or not found, the group closes only after a payment; the list is the chosen treatment's.
        QCOMPARE(carnes().barcodeGroup()->isHidden(), message.isEmpty() && !(inputs == QStringList{"x"}));
        // The list still shows the chosen treatment's two instalments, even after paying one of
        // another treatment.
        QCOMPARE(dados().TblParcelas().recordCount(), 2);
    }

    // Service lines: added with a whole quantity, refused otherwise; marked done with the voucher
    // and its second copy; the treatment's value follows its lines, less the discount.
    void serviceLines()
    {
        // Value 0 and discount 30, so the value comes only from service lines.
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("0"), QStringLiteral("30"));
        QVERIFY(m_window->showTreatment(treatment));
        m_window->chooseService(m_cleaning);
        m_clinic.dialogs.answers << true;
        // Quantity 2 of the 100 service makes a line of 200: Valor 200, Total 200 − 30 = 170.
        m_clinic.dialogs.inputs << QStringLiteral("2");
        m_window->adicionarServico();
        m_clinic.dialogs.answers << true;
        // "dois" is not a whole number, so it is refused with the error and the line count stays
        // at 1.
        m_clinic.dialogs.inputs << QStringLiteral("dois");
        m_window->adicionarServico();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("encontrei um erro ao inserir.  tente de novo")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamento_servicos")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(Valor, ' ', Total) FROM tratamentos")).toString(),
                 QStringLiteral("200 170"));
        QCOMPARE(m_window->lineDoneText(), QStringLiteral("Não"));

        m_clinic.dialogs.clear();
        // Three yes answers: conclude the line, print the voucher, print the second copy, so two
        // layouts reach the default printer.
        m_clinic.dialogs.answers << true << true << true;
        m_window->finalizarServico();
        QCOMPARE(m_clinic.dialogs.questions(),
                 (QStringList{"posso concluir este serviço?", "posso imprimir o comprovante?", "posso imprimir a segunda via?"}));
        QCOMPARE(scalar(QStringLiteral("SELECT Realizado FROM tratamento_servicos")).toInt(), 1);
        QCOMPARE(m_window->lineDoneText(), QStringLiteral("Sim"));
        QCOMPARE(m_printed.size(), 2);
        QStringList lines;
        // Only the text items of the first page of the first voucher are collected, in layout
        // order.
        for (const LayoutItem &item : m_printed[0].pages[0].items)
            if (const auto *text = std::get_if<TextItem>(&item))
                lines << text->text;
        // The voucher starts with the clinic's name, star rules, the title, the patient's
        // statement, and the date and time from the fixture's clock.
        QCOMPARE(lines.mid(0, 9), (QStringList{"Clínica Sorriso", "*************************", "comprovante de procedimento",
                                               "*************************", "eu, MARIA DA SILVA, reconheço",
                                               "que realizei nesta clínica o tratamento", "acima.", "15/03/2024", "10:20:30"}));

        m_clinic.dialogs.answers << true;
        // Removing the only line brings Valor back to 0 and Total to 0 − 30 = −30; the total is
        // not kept at or above zero.
        m_window->removerServico();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamento_servicos")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(Valor, ' ', Total) FROM tratamentos")).toString(), QStringLiteral("0 -30"));
    }

    // A treatment made from a budget with a down payment: loading it makes Total = Valor − Desconto.
    void loadingABudgetMadeTreatment()
    {
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("200"), QStringLiteral("10"));
        // Total is set to 150 as if a down payment were taken off, unlike Valor − Desconto.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE tratamentos SET Total = 150")));
        QVERIFY(
            m_clinic.db->exec(QStringLiteral("INSERT INTO tratamento_servicos (Tratamento, Servico, Quantidade, Unidade, Total, "
                                             "Realizado) VALUES (%1, %2, 2, 100, 200, 0)")
                                  .arg(treatment)
                                  .arg(m_cleaning)));
        // Loading recomputes Valor from the line, 2 × 100 = 200, and Total as 200 − 10 = 190.
        QVERIFY(m_window->showTreatment(treatment));
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(Valor, ' ', Total) FROM tratamentos")).toString(),
                 QStringLiteral("200 190"));
        // The table is left in Browse, with no edit pending after the recomputation.
        QCOMPARE(dados().TblTratamentos().state(), TableObject::State::Browse);
    }

    // "Excluir" warns, asks, and deletes the instalments and the treatment; its lines and cash-book
    // entries stay.
    void deletingATreatment()
    {
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong kept = addTreatment(m_clinic.jose, QStringLiteral("100"));
        addInstalment(treatment, QStringLiteral("1/2"), QStringLiteral("2024-03-10"), QStringLiteral("a"));
        addInstalment(treatment, QStringLiteral("2/2"), QStringLiteral("2024-04-10"), QStringLiteral("b"), QStringLiteral("50"),
                      1);
        addInstalment(kept, QStringLiteral("1/1"), QStringLiteral("2024-04-10"), QStringLiteral("c"));
        QVERIFY(
            m_clinic.db->exec(QStringLiteral("INSERT INTO tratamento_servicos (Tratamento, Servico, Quantidade, Unidade, Total, "
                                             "Realizado) VALUES (%1, %2, 1, 100, 100, 0)")
                                  .arg(treatment)
                                  .arg(m_cleaning)));
        m_clinic.addEntry(m_clinic.reception, QDate(2024, 3, 10), true, QStringLiteral("50"));
        QVERIFY(m_window->showTreatment(treatment));
        // The first "Excluir" is answered no, and both treatments remain.
        m_clinic.dialogs.answers << false;
        m_window->excluir();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamentos")).toInt(), 2);
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers << true;
        m_window->excluir();
        // The warning comes before the question, and after yes the treatment and both its
        // instalments, the paid one too, are gone.
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("excluindo um tratamento todas as parcelas do mesmo também serão apagadas!")});
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("posso excluir este registro?")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamentos")).toInt(), 1);
        // The remaining instalment belongs to the other treatment; the service line and the
        // cash-book entry are not deleted.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM parcelas")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamento_servicos")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 1);
    }

    // The booklet from 01/01/2024 to 31/03/2024 of a series from January: three coupons with the
    // patient, the instructions and a Codabar that reads back as each instalment's barcode.
    void theBooklet()
    {
        // The clinic logo is cleared for this test.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE dados SET Logo = NULL")));
        // The configuration window saves the instruction text as the one carne_cfg row, shown
        // later on each coupon.
        auto config = std::make_unique<TFrmCfgCarnes>(dados(), m_clinic.dialogs);
        config->show();
        config->editor()->setPlainText(QStringLiteral("Após o vencimento cobrar multa de 2%"));
        config->salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM carne_cfg")).toInt(), 1);

        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("250"));
        carnes().chooseTreatment(treatment);
        // 250 in 5 gives 50,00 each, due on the 10th of five months from January.
        carnes().setSeriesInputs(10, QStringLiteral("01/2024"), QStringLiteral("5"));
        m_clinic.dialogs.answers << true;
        carnes().gerar();
        // A month 13 is rejected with a message and no preview.
        carnes().setBookletRange(QStringLiteral("01/01/2024"), QStringLiteral("31/13/2024"));
        carnes().imprimirCarne();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("dados incorretos.  tente de novo.")});
        QCOMPARE(m_previews.size(), 0);
        carnes().setBookletRange(QStringLiteral("01/01/2024"), QStringLiteral("31/03/2024"));
        carnes().imprimirCarne();
        QCOMPARE(m_previews.size(), 1);
        // After printing, the shared instalment list shows the treatment's five instalments again,
        // not just the printed range.
        QCOMPARE(dados().TblParcelas().recordCount(), 5); // the treatment's instalments shown again

        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("carne.pdf"));
        QVERIFY(writePdf(m_previews[0], pdf));
        std::vector<testing::PdfPage> pages;
        const auto words = testing::pdfWords(pdf, &pages);
        QStringList all;
        for (const auto &w : words)
            all << w.text;
        // Non-breaking spaces in the PDF text become plain spaces, so "R$ 50,00" can be matched.
        const QString text = all.join(u' ').replace(QChar(0x00A0), u' ');
        for (const QString &expected :
             {QStringLiteral("Somente no Consultório"), QStringLiteral("MARIA DA SILVA"), QStringLiteral("Campinas, SP"),
              QStringLiteral("multa de 2%"), QStringLiteral("via cliente"), QStringLiteral("1/5"), QStringLiteral("3/5"),
              QStringLiteral("R$ 50,00")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // The fourth instalment, due in April, is outside the range and must not be printed.
        QVERIFY(!text.contains(QStringLiteral("4/5")));
        // The two halves side by side: "Vencimento" twice on one line, 95 mm apart.
        QList<QRectF> due;
        for (const auto &w : words)
            if (w.text == QStringLiteral("Vencimento") && w.page == 0)
                due << w.box;
        QVERIFY(due.size() >= 2);
        QVERIFY(qAbs(due[0].top() - due[1].top()) < 0.5);
        // The two "Vencimento" words on the first page share a baseline within 0.5 and sit 95 ± 1
        // apart horizontally.
        QVERIFY(qAbs(qAbs(due[1].left() - due[0].left()) - 95.0) < 1.0);

        // Each coupon's Codabar reads back as its instalment's barcode.
        QStringList expected;
        QSqlQuery q(m_clinic.db->connection());
        // The instalments due by the end of March, as "CODABAR:" plus the barcode wrapped in the A
        // start and stop letters.
        q.exec(QStringLiteral("SELECT Barras FROM parcelas WHERE Vencimento <= '2024-03-31' ORDER BY Vencimento"));
        while (q.next())
            expected << QStringLiteral("CODABAR:A") + q.value(0).toString() + u'A';
        QStringList read;
        for (int page = 0; page < int(pages.size()); ++page) {
            const QString png = folder.filePath(QStringLiteral("carne-%1.png").arg(page));
            // Each page is rendered at 300 dpi so the bars are sharp enough for zbarimg.
            QVERIFY(testing::pdfPageImage(pdf, page, 300).save(png));
            // When QUELVARA_KEEP_PAGES names a folder, each page image and the PDF are copied
            // there.
            if (const QString keep = qEnvironmentVariable("QUELVARA_KEEP_PAGES"); !keep.isEmpty())
                QFile::copy(png, keep + QStringLiteral("/carne-%1.png").arg(page)),
                    QFile::copy(pdf, keep + QStringLiteral("/carne.pdf"));
            if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty() && page == 0)
                testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/carne.png"));
            // zbarimg prints one "type:data" line per symbol found; lines are upper-cased to match
            // the expected codes.
            const QString out =
                QString::fromUtf8(testing::run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png})).trimmed();
            for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
                read << line.toUpper();
        }
        // Both lists are sorted, since the order zbarimg finds the symbols on a page is not fixed.
        read.sort();
        expected.sort();
        QCOMPARE(read, expected);
    }

    // The instalment report: "Não Pago" in a due-date range gives the open instalments of every
    // treatment in it, with their totals; "Total Pago" is then R$ 0,00.
    void theInstalmentReport()
    {
        const qlonglong one = addTreatment(m_clinic.maria, QStringLiteral("100"));
        const qlonglong other = addTreatment(m_clinic.jose, QStringLiteral("100"));
        // One open, one paid and one open instalment in the range, and one open instalment in
        // July, outside it.
        addInstalment(one, QStringLiteral("1/3"), QStringLiteral("2024-03-10"), QStringLiteral("1"), QStringLiteral("33.3333"));
        addInstalment(one, QStringLiteral("2/3"), QStringLiteral("2024-04-10"), QStringLiteral("2"), QStringLiteral("33.3333"),
                      1);
        addInstalment(other, QStringLiteral("1/1"), QStringLiteral("2024-04-20"), QStringLiteral("3"), QStringLiteral("33.3333"));
        addInstalment(other, QStringLiteral("1/1"), QStringLiteral("2024-07-20"), QStringLiteral("4"), QStringLiteral("99"));
        TFrmRelCarnes report(dados(), m_clinic.dialogs);
        report.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        // Due dates from March to June, open instalments only.
        report.setQuery(QStringLiteral("01/03/2024"), QStringLiteral("30/06/2024"), TFrmRelCarnes::State::NaoPago);
        report.gerarRelatorio();
        QCOMPARE(m_previews.size(), 1);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("parcelas.pdf"));
        QVERIFY(writePdf(m_previews[0], pdf));
        const auto words = testing::pdfWords(pdf);
        QStringList all;
        for (const auto &w : words)
            all << w.text;
        const QString text = all.join(u' ').replace(QChar(0x00A0), u' ');
        QVERIFY2(text.contains(QStringLiteral("MARIA DA SILVA R$ 33,33 10/03/2024 Não")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("JOSÉ DE SOUZA R$ 33,33 20/04/2024 Não")));
        // The paid instalment and the July one are absent.
        QVERIFY(!text.contains(QStringLiteral("10/04/2024")) && !text.contains(QStringLiteral("20/07/2024")));
        QVERIFY(text.contains(QStringLiteral("Total Pago R$ 0,00")));
        // 33,3333 + 33,3333 = 66,6666, which the total shows as 66,67 while each line shows 33,33.
        QVERIFY(text.contains(QStringLiteral("Total Não Pago R$ 66,67")));
        QVERIFY(text.contains(QStringLiteral("Total R$ 66,67")));
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty())
            testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/relatorio-parcelas.png"));
        // After limpar and showing and hiding the report, the shared instalment table holds all
        // four rows, with no filter left by the report.
        report.limpar();
        report.show();
        report.hide();
        QCOMPARE(dados().TblParcelas().recordCount(), 4);
    }

    // The printed treatment: the detail and its service lines with "R$ " amounts.
    void thePrintedTreatment()
    {
        // Value 0 and discount 10; the done line of 2 × 100 makes Valor 200 and Total 190 when the
        // treatment is shown.
        const qlonglong treatment = addTreatment(m_clinic.maria, QStringLiteral("0"), QStringLiteral("10"));
        QVERIFY(
            m_clinic.db->exec(QStringLiteral("INSERT INTO tratamento_servicos (Tratamento, Servico, Quantidade, Unidade, Total, "
                                             "Realizado) VALUES (%1, %2, 2, 100, 200, 1)")
                                  .arg(treatment)
                                  .arg(m_cleaning)));
        QVERIFY(m_window->showTreatment(treatment));
        // imprimir sends the document to the preview hook, so it is captured in m_previews.
        m_window->imprimir();
        QCOMPARE(m_previews.size(), 1);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("tratamento.pdf"));
        QVERIFY(writePdf(m_previews[0], pdf));
        QStringList all;
        for (const auto &w : testing::pdfWords(pdf))
            all << w.text;
        const QString text = all.join(u' ').replace(QChar(0x00A0), u' ');
        for (const QString &expected :
             {QStringLiteral("Paciente MARIA DA SILVA"), QStringLiteral("Valor R$ 200,00"),
              QStringLiteral("R$ 10,00 Total R$ 190,00"), QStringLiteral("Serviço Valor Qtde Total Finalizado"),
              QStringLiteral("Limpeza R$ 100,00 2 R$ 200,00 Sim")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // When QUELVARA_SCREENSHOTS names a folder, a low-resolution image of the first page is
        // saved there.
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty())
            testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/tratamento.png"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with init and cleanup
// around each; the moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstTreatments)
#include "tst_treatments.moc"
