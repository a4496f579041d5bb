// The cash book window: the view and its four balances (the 1st of a month, a restricted user),
// booking with the save rule, the commission from an amount and its split (exact, and settled by
// the server when two stations split the same entry), the account completion of the description,
// and the deletion of a register with its entries in one transaction.
#include "finance_fixture.h"

#include "domain/money_split.h"

#include "finance/cash_book.h"
#include "finance/frm_caixas.h"
#include "finance/frm_financeiro.h"
#include "finance/lookup_edit.h"
#include "widgets/currency_edit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <latch>
#include <thread>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

namespace {
// The fixture's clock must stand on this day. The window is expected to open on today, and a
// booking saves this date in Data.
const QDate Today(2024, 3, 15);
// Read in this order by labels(): the day's income, outgoings, total and previous-day balance,
// then the same four for the month. Every "shown" list in balances_data follows this order.
const QStringList BalanceLabels{"LbEntradasDia", "LbSaidasDia", "LbTotalDia", "LbAnteriorDia",
                                "LbEntradasMes", "LbSaidasMes", "LbTotalMes", "LbAnteriorMes"};
} // namespace

// Every test builds a fresh window on one fixture, which is set up once in initTestCase. init()
// empties the money tables and the scripted dialogs before each test and each data row, so no
// booking or queued answer carries over from one case to the next.
class TstCashBook : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // The data module every window here is built on. Its TblFinanceiro is the same table the
    // windows edit, so tests can read its editing state and field values directly.
    TDmDados &dados() { return *m_clinic.dados; }

    // "2024-03-15 R in 100,00 A": day, register (R reception, B bank), direction, value, specialist (A, B or -).
    void book(const QString &line)
    {
        // Fields by position: "2024-03-14 R out 80,00 -" gives the 14th, the reception register,
        // an outgoing entry, the value "80.00" (the comma becomes a point) and no specialist. Any
        // specialist letter other than A or B, such as "-", passes 0.
        const QStringList p = line.split(u' ');
        const qlonglong specialist = p.value(4) == u"A" ? m_clinic.ana : p.value(4) == u"B" ? m_clinic.bruno : 0;
        // QVERIFY here returns only from book(). The failure is recorded, but the calling test
        // goes on with its remaining bookings.
        QVERIFY(m_clinic.addEntry(p[1] == u"R" ? m_clinic.reception : m_clinic.bank, QDate::fromString(p[0], Qt::ISODate),
                                  p[2] == u"in", QString(p[3]).replace(u',', u'.'), specialist) > 0);
    }
    // Collects the eight balance texts in BalanceLabels order, so a whole row of expectations is
    // checked in one QCOMPARE.
    QStringList labels(const TFrmFinanceiro &window)
    {
        QStringList texts;
        for (const QString &name : BalanceLabels)
            texts << window.amountText(name);
        return texts;
    }
    // Sums Valor over the rows that match a raw SQL condition. The server rounds the sum to four
    // decimals before it becomes a double; "1=1" takes every row.
    double sumOf(const QString &where)
    {
        return m_clinic.scalar(QStringLiteral("SELECT ROUND(SUM(Valor), 4) FROM financeiro WHERE ") + where).toDouble();
    }
    // Finds a widget by object name. findChild gives nullptr when no child has that name, and
    // callers use the result without checking it.
    template <typename T>
    static T *child(QWidget &window, const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    // Runs once for the whole class. If the fixture cannot be set up, the failure carries the
    // fixture's own error text.
    void initTestCase() { QVERIFY2(m_clinic.setUp(QStringLiteral("cash_book")), qPrintable(m_clinic.error())); }
    // Runs before every test function and every data row. It empties the money, logs the
    // receptionist back in, and drops every recorded dialog, queued answer and queued input, so
    // leftovers from a refused operation cannot answer the next prompt.
    void init()
    {
        QVERIFY(m_clinic.clearMoney());
        m_clinic.loginAsReceptionist();
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
        m_clinic.dialogs.inputs.clear();
    }

    // Each row gives the bookings, the day chosen in the window, and the eight expected texts. In
    // the first row the day and the month are the same single day, so both totals are 100 − 30 =
    // 70 and both previous balances are zero.
    void balances_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("100 in, 30 out") << QStringList{"2024-03-15 R in 100,00 -", "2024-03-15 R out 30,00 -"} << Today
                                        << QStringList{"R$ 100,00", "R$ 30,00", "R$ 70,00", "R$ 0,00",
                                                       "R$ 100,00", "R$ 30,00", "R$ 70,00", "R$ 0,00"};
        // "1234,5" is booked as 1234.5 and shown with a dot between the thousands and two
        // decimals.
        QTest::newRow("1234,5: grouped in the day and in the month")
            << QStringList{"2024-03-15 R in 1234,5 -"} << Today
            << QStringList{"R$ 1.234,50", "R$ 0,00", "R$ 1.234,50", "R$ 0,00", "R$ 1.234,50", "R$ 0,00", "R$ 1.234,50", "R$ 0,00"};
        // Traced: the day is 10, from the reception's 1 March entry only; the bank's 99 is another
        // register. The previous day is 29 February, 20 − 5 = 15. The month runs from the 1st to
        // the chosen day, so the 50 of 2 March stays out. The previous month is February, 20 − 5 +
        // 7 = 22, and the 1000 of 31 January falls outside it.
        QTest::newRow("the 1st of March: the month is one day, the previous month all of February")
            << QStringList{"2024-03-01 R in 10,00 -", "2024-03-02 R in 50,00 -", "2024-02-29 R in 20,00 -",
                           "2024-02-29 R out 5,00 -", "2024-02-01 R in 7,00 -",  "2024-01-31 R in 1000,00 -",
                           "2024-03-01 B in 99,00 -"}
            << QDate(2024, 3, 1)
            << QStringList{"R$ 10,00", "R$ 0,00", "R$ 10,00", "R$ 15,00", "R$ 10,00", "R$ 0,00", "R$ 10,00", "R$ 22,00"};
        // Day: 0,25 in, 20,25 out, total −20,00, and the previous day is the 14th's −80,00. Month:
        // 0,25 in, 80 + 20,25 = 100,25 out, total −100,00. February is empty, and the minus sign
        // goes before "R$".
        QTest::newRow("more out than in") << QStringList{"2024-03-14 R out 80,00 -", "2024-03-15 R out 20,25 -",
                                                         "2024-03-15 R in 0,25 -"}
                                          << Today << QStringList{"R$ 0,25", "R$ 20,25",  "-R$ 20,00",  "-R$ 80,00",
                                                                  "R$ 0,25", "R$ 100,25", "-R$ 100,00", "R$ 0,00"};
        // As binary doubles, 0.1 + 0.2 − 0.3 is not zero but about 5.6e-17. This row requires both
        // the day and month totals to be exactly R$ 0,00.
        QTest::newRow("tenths that a double cannot hold add up exactly")
            << QStringList{"2024-03-15 R in 0,1 -", "2024-03-15 R in 0,2 -", "2024-03-15 R out 0,3 -"} << Today
            << QStringList{"R$ 0,30", "R$ 0,30", "R$ 0,00", "R$ 0,00", "R$ 0,30", "R$ 0,30", "R$ 0,00", "R$ 0,00"};
    }
    // The bookings are written before the window is built, so it reads them when it opens. The
    // register and day are then chosen explicitly rather than left to the defaults.
    void balances()
    {
        QFETCH(QStringList, entries);
        QFETCH(QDate, day);
        QFETCH(QStringList, shown);
        for (const QString &entry : entries)
            book(entry);
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        QVERIFY(window.chooseRegister(m_clinic.reception));
        window.chooseDate(day);
        QCOMPARE(labels(window), shown);
    }

    // Specialist A owns 100 in and 20 out on the 15th. B owns 50 on the 15th, 40 on the 14th and 5
    // in February.
    void aRestrictedUserSeesOwnEntriesButTheMonthOfEveryone()
    {
        for (const char *entry : {"2024-03-15 R in 100,00 A", "2024-03-15 R in 50,00 B", "2024-03-15 R out 20,00 A",
                                  "2024-03-14 R in 40,00 B", "2024-02-10 R in 5,00 B"})
            book(QString::fromLatin1(entry));
        m_clinic.loginAsAna();
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        QVERIFY(window.chooseRegister(m_clinic.reception));
        // Only the logged-in specialist's two entries of the 15th are listed.
        QCOMPARE(child<QTableView>(window, "GrLancamentos")->model()->rowCount(), 2);
        // Day income, outgoings and total cover only her entries (100, 20, 80). The other four
        // figures ignore the restriction: the previous day is B's 40 of the 14th, the month is 100
        // + 50 + 40 = 190 in and 20 out (total 170), and the previous month is B's 5.
        QCOMPARE(labels(window),
                 (QStringList{"R$ 100,00", "R$ 20,00", "R$ 80,00", "R$ 40,00", "R$ 190,00", "R$ 20,00", "R$ 170,00", "R$ 5,00"}));
        // Her patient list holds only the active patients linked to her.
        auto *patient = child<LookupEdit>(window, "EdPaciente");
        // Starts a new entry through the button, which makes the patient lookup editable.
        QTest::keyClick(child<QPushButton>(window, "BtNovo"), Qt::Key_Space);
        patient->setFocus();
        QTest::keyClicks(patient, QStringLiteral("M"));
        // The offered list is checked after each keystroke, so the lookup must refresh it on every
        // key. After the second key, none of her patients match.
        QCOMPARE(patient->offered(), QStringList{QStringLiteral("MARIA DA SILVA")});
        QTest::keyClicks(patient, QStringLiteral("J"));
        QCOMPARE(patient->offered(), QStringList());
    }

    void theWindowOpensOnTheFirstRegisterAndToday()
    {
        // Booked in the bank only. A non-zero day income therefore proves the window chose that
        // register and today on its own.
        book(QStringLiteral("2024-03-15 B in 10,00 -"));
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        QCOMPARE(window.chosenRegister(), m_clinic.bank); // "Banco" before "Caixa Recepção"
        QCOMPARE(window.chosenDate(), Today);
        QCOMPARE(window.amountText(QStringLiteral("LbEntradasDia")), QStringLiteral("R$ 10,00"));
        // Closing must leave TblFinanceiro unfiltered, because the data module's table serves
        // every other window and check.
        window.close();
        QVERIFY(dados().TblFinanceiro().filter().isAll());
    }

    void bookingAnEntry()
    {
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        QVERIFY(window.chooseRegister(m_clinic.reception));
        auto *description = child<QLineEdit>(window, "EdDescricao");
        QVERIFY(description->isReadOnly()); // nothing starts editing by itself
        // novo() puts the record into editing, and only then does the description accept typing.
        window.novo();
        QVERIFY(!description->isReadOnly());
        // Typed in lower case, kept in upper case.
        QTest::keyClicks(description, QStringLiteral("limpeza"));
        QCOMPARE(description->text(), QStringLiteral("LIMPEZA"));
        auto *value = child<CurrencyEdit>(window, "EdValor");
        value->setFocus();
        // Letters are dropped as they are typed, so "1a2b,5" becomes 12,5 and is saved as 12.5.
        QTest::keyClicks(value, QStringLiteral("1a2b,5"));
        // The outgoing button sets Entrada to 0.
        child<QRadioButton>(window, "RbSaida")->click();
        auto *specialist = child<QComboBox>(window, "CbEspecialista");
        specialist->setCurrentIndex(specialist->findText(QStringLiteral("Dr. Bruno Reis")));
        // setCurrentIndex alone does not emit activated(), which Qt sends only on a user's choice.
        // Emitting it by hand runs the window's reaction that fills the commission.
        Q_EMIT specialist->activated(specialist->currentIndex());
        QCOMPARE(child<CurrencyEdit>(window, "EdComissao")->text(), QStringLiteral("30,00"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        // Reads the single row straight from the server, to see what the save wrote rather than
        // what the window holds.
        QSqlQuery q(m_clinic.db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Descricao, Valor, Entrada, Data, Caixa, Hora, Usuario, Especialista, Comissao "
                                      "FROM financeiro")) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("LIMPEZA"));
        QCOMPARE(q.value(1).toDouble(), 12.5);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toDate(), Today);
        QCOMPARE(q.value(4).toLongLong(), m_clinic.reception);
        // The time comes from the fixture's clock, not the wall clock, so it is fixed.
        QCOMPARE(q.value(5).toTime(), QTime(10, 20, 30));
        // The user is the logged-in receptionist's session name.
        QCOMPARE(q.value(6).toString(), QStringLiteral("Carla Recepção"));
        QCOMPARE(q.value(7).toLongLong(), m_clinic.bruno);
        QCOMPARE(q.value(8).toDouble(), 30.0);
        QCOMPARE(window.amountText(QStringLiteral("LbSaidasDia")), QStringLiteral("R$ 12,50"));

        // A later save keeps the time and the user of the booking.
        m_clinic.clock.set(QDateTime(Today, QTime(17, 0)));
        dados().session().CurrentUserName = QStringLiteral("Dr. Bruno Reis");
        window.editar();
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, QStringLiteral("13"));
        window.salvar();
        // Only Valor changed: 13 from the edit, with the first booking's time and user kept.
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT CONCAT(Valor, ' ', Hora, ' ', Usuario) FROM financeiro")).toString(),
                 QStringLiteral("13 10:20:30 Carla Recepção"));
    }

    // Another station changed the entry meanwhile: the save says so and writes nothing over it.
    void savingOverAnotherStationsChange()
    {
        // The bank is the window's first register, so the window opens on this entry without
        // choosing one.
        const qlonglong entry = m_clinic.addEntry(m_clinic.bank, Today, true, QStringLiteral("100"));
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        window.editar();
        // Changes the row on the server after editing has started, as a second station would.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE financeiro SET Valor = 120 WHERE Codigo = %1").arg(entry)));
        auto *value = child<CurrencyEdit>(window, "EdValor");
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, QStringLiteral("90"));
        // The save must be refused with one message and no "Registro Salvo" notice, so the other
        // station's 120 stays in place.
        window.salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList());
        QCOMPARE(m_clinic.dialogs.messages().size(), 1);
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT Valor FROM financeiro")).toDouble(), 120.0);
        // The window then shows the server's value, so it reloaded the row instead of keeping the
        // typed 90.
        QCOMPARE(window.amountText(QStringLiteral("LbEntradasDia")), QStringLiteral("R$ 120,00"));
    }

    // Each text is typed into the value of a new entry in the window's first register.
    void aNegativeOrAbsurdAmountIsNotSaved_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("negative") << "-50";
        QTest::newRow("absurd") << "12345678901234";
    }
    void aNegativeOrAbsurdAmountIsNotSaved()
    {
        QFETCH(QString, typed);
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        window.novo();
        auto *value = child<CurrencyEdit>(window, "EdValor");
        value->setFocus();
        QTest::keyClicks(value, typed);
        window.salvar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("valor informado é inválido")});
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 0);
        QVERIFY(dados().TblFinanceiro().isEditing()); // the typing is not lost
        // Leaves editing so the shared table does not start the next row mid-edit.
        window.cancelar();
    }

    // "typed" is the commission amount given at the prompt, and "commission" is the resulting
    // percentage of the entry's value, to four decimals. Rows with a message expect a refusal, and
    // their commission is then unused.
    void commissionFromAnAmount_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("commission");
        QTest::newRow("50 of 200 is 25") << "200"
                                         << "50,00"
                                         << "" << 25.0;
        // 100 of 300 is 33.333…, kept to four decimals as 33.3333.
        QTest::newRow("four decimals") << "300"
                                       << "100"
                                       << "" << 33.3333;
        QTest::newRow("letters") << "200"
                                 << "cinquenta"
                                 << "valor informado é inválido" << 0.0;
        QTest::newRow("negative") << "200"
                                  << "-5"
                                  << "valor informado é inválido" << 0.0;
        // A value of 0 would mean dividing by zero, so the operation is refused even though 50 is
        // a valid amount.
        QTest::newRow("an entry of 0") << "0"
                                       << "50"
                                       << "valor informado é inválido" << 0.0;
    }
    void commissionFromAnAmount()
    {
        QFETCH(QString, value);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, commission);
        // The entry is in the bank, the first register, so porcentagem() works on it without a
        // register being chosen.
        m_clinic.addEntry(m_clinic.bank, Today, true, value);
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        // The scripted dialogs answer porcentagem()'s input prompt with this text.
        m_clinic.dialogs.inputs.enqueue(typed);
        window.porcentagem();
        QCOMPARE(m_clinic.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) {
            QVERIFY(dados().TblFinanceiro().isEditing()); // put into editing, not saved
            // QCOMPARE on doubles is fuzzy, so a four-decimal value read back matches 33.3333.
            QCOMPARE(dados().TblFinanceiro().value(QStringLiteral("Comissao")).toDouble(), commission);
            // Comissao on the server stays NULL: addEntry left it empty and nothing was posted.
            QVERIFY(m_clinic.scalar(QStringLiteral("SELECT Comissao FROM financeiro")).isNull());
            window.cancelar();
        }
    }

    // "parts" is the text typed at the prompt. "values" are the stored Valor of every row in
    // Codigo order, original first.
    void splittingACommission_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QList<double>>("values");
        // 100/3 gives 33,33 each, 99,99 in all, and the leftover cent goes on the first.
        QTest::newRow("100,00 in 3 adds up to 100,00") << "100"
                                                       << "3" << QList<double>{33.34, 33.33, 33.33};
        // Blanks around the count are accepted.
        QTest::newRow("in 2") << "150,5"
                              << " 2 " << QList<double>{75.25, 75.25};
        // 0,01/3 rounds each part down to 0,00, and the single leftover cent lands on the first.
        QTest::newRow("a cent in 3") << "0,01"
                                     << "3" << QList<double>{0.01, 0, 0};
        // 6 × 16,66 = 99,96, so the first takes 16,66 + 0,04 = 16,70.
        QTest::newRow("100,00 in 6: the cents left over on the first") << "100"
                                                                       << "6" << QList<double>{16.70, 16.66, 16.66, 16.66, 16.66, 16.66};
        // 33,3333 becomes 33,33 in whole cents. 33,33/2 = 16,665, giving 16,66 twice (33,32), so
        // the first gets the extra cent: 16,67. The fraction below a cent reaches no row.
        QTest::newRow("four decimals: whole cents") << "33,3333"
                                                    << "2" << QList<double>{16.67, 16.66};
    }
    void splittingACommission()
    {
        QFETCH(QString, value);
        QFETCH(QString, parts);
        QFETCH(QList<double>, values);
        QSqlQuery q(m_clinic.db->connection());
        // Inserted directly so the entry carries a specialist, a commission, a patient and a
        // payment form.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO financeiro (Descricao, Valor, Entrada, Data, Caixa, Especialista, Comissao, "
                                      "Paciente, FormaPagamento, Hora, Usuario) VALUES ('CONSULTA', %1, 1, '2024-03-15', %2, "
                                      "%3, 40, %4, 'Cheque', '08:00:00', 'Carla Recepção')")
                           .arg(QString(value).replace(u',', u'.'))
                           .arg(m_clinic.reception)
                           .arg(m_clinic.ana)
                           .arg(m_clinic.maria)));
        const qlonglong original = q.lastInsertId().toLongLong();
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        QVERIFY(window.chooseRegister(m_clinic.reception));
        // The queued answer confirms the split question, and the queued input gives the number of
        // parts.
        m_clinic.dialogs.answers.enqueue(true);
        m_clinic.dialogs.inputs.enqueue(parts);
        window.dividir();
        QCOMPARE(
            m_clinic.dialogs.messages(),
            QStringList{QStringLiteral("divisão realizada com sucesso.  atualize os lançamentos com o nome dos especialistas")});
        QVERIFY(q.exec(QStringLiteral("SELECT Codigo, Valor, Descricao, Entrada, Paciente, Comissao, FormaPagamento, "
                                      "Especialista, Caixa, Data FROM financeiro ORDER BY Codigo")));
        QList<double> stored;
        // Summed as Money, so the total is checked exactly rather than as a double.
        Money sum;
        while (q.next()) {
            stored << q.value(1).toDouble();
            sum += Money::fromDouble(q.value(1).toDouble());
            QCOMPARE(q.value(2).toString(), QStringLiteral("CONSULTA"));
            QCOMPARE(q.value(3).toInt(), 1);
            QCOMPARE(q.value(4).toLongLong(), m_clinic.maria);
            // Every copy repeats the commission 40 unchanged; only Valor is divided.
            QCOMPARE(q.value(5).toDouble(), 40.0);
            QCOMPARE(q.value(6).toString(), QStringLiteral("Cheque"));
            QCOMPARE(q.value(7).isNull(), q.value(0).toLongLong() != original); // only the original keeps its specialist
            QCOMPARE(q.value(8).toLongLong(), m_clinic.reception);
            QCOMPARE(q.value(9).toDate(), Today);
        }
        // Codigo order puts the original first, so it is the row that holds the leftover cents.
        QCOMPARE(stored, values);
        QCOMPARE(sum, wholeCents(*Money::fromText(value))); // nothing lost, nothing created (in whole cents)
        // The day's income shows the value to two decimals, such as "R$ 33,33" for 33,3333,
        // because the split rows add up to the whole-cent amount.
        QCOMPARE(window.amountText(QStringLiteral("LbEntradasDia")), QStringLiteral("R$ ") + Money::fromText(value)->toString(2));
    }

    // The first row is refused before any count because the entry is being edited. The others fail
    // on the count: 0, a word, a negative, or 1000000 parts.
    void aSplitThatCannotBeDoneChangesNothing_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("message");
        QTest::newRow("entry being edited") << true << "2"
                                            << "salve o registro antes de realizar a divisão";
        QTest::newRow("zero") << false << "0"
                              << "não foi possível dividir a comissão.  refaça a operação";
        QTest::newRow("letters") << false << "dois"
                                 << "não foi possível dividir a comissão.  refaça a operação";
        QTest::newRow("negative") << false << "-2"
                                  << "não foi possível dividir a comissão.  refaça a operação";
        QTest::newRow("absurd") << false << "1000000"
                                << "não foi possível dividir a comissão.  refaça a operação";
    }
    void aSplitThatCannotBeDoneChangesNothing()
    {
        QFETCH(bool, editing);
        QFETCH(QString, parts);
        QFETCH(QString, message);
        m_clinic.addEntry(m_clinic.bank, Today, true, QStringLiteral("100"));
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        // editar() on the bank entry the window opened on.
        if (editing)
            window.editar();
        // Queued even for rows refused before the question; init() drops whatever is left over.
        m_clinic.dialogs.answers.enqueue(true);
        m_clinic.dialogs.inputs.enqueue(parts);
        window.dividir();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{message});
        // One row summing 100 means nothing was inserted or altered.
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', SUM(Valor)) FROM financeiro")).toString(),
                 QStringLiteral("1 100"));
        // Leaves editing for the row that entered it.
        window.cancelar();
    }

    // Two stations split the same entry at the same moment: the server lets one split it; the
    // other finds the entry changed and changes nothing, so no money is created.
    void twoStationsSplittingTheSameEntry()
    {
        const qlonglong entry = m_clinic.addEntry(m_clinic.reception, Today, true, QStringLiteral("90"));
        // Both threads must have read the entry before either splits it; arrive_and_wait() holds
        // each one until the other arrives.
        std::latch ready(2);
        CashBook::SplitResult results[2];
        // Each station builds its own data module, with its own dialogs and its own connection
        // from the server settings. The two splits therefore run in separate sessions, and only
        // the server can order them.
        const auto station = [&](int index, qint64 parts) {
            test::ScriptedDialogs dialogs;
            TDmDados own(InstallationSettings::load(), dialogs, m_clinic.clock);
            own.openWith(m_clinic.db->settings());
            own.session().CurrentUserName = QStringLiteral("Estação %1").arg(index + 1);
            own.TblFinanceiro().setFilter(Filter::equals(QStringLiteral("Codigo"), entry));
            // Read before the latch, so both stations split the same 90 they saw.
            const Money read = Money::fromDouble(own.TblFinanceiro().value(QStringLiteral("Valor")).toDouble());
            CashBook book(own);
            ready.arrive_and_wait();
            // Each thread writes only its own slot, and join() below makes those writes visible to
            // the main thread.
            results[index] = book.splitCommission(parts, read, m_clinic.reception, Today);
        };
        std::thread first(station, 0, 2);
        std::thread second(station, 1, 3);
        first.join();
        second.join();
        // Exactly one station's split is done.
        QCOMPARE(int(results[0] == CashBook::SplitResult::Done) + int(results[1] == CashBook::SplitResult::Done), 1);
        QVERIFY(results[0] == CashBook::SplitResult::ChangedElsewhere || results[1] == CashBook::SplitResult::ChangedElsewhere);
        // Whichever station wins, the register still holds 90.
        QCOMPARE(sumOf(QStringLiteral("1=1")), 90.0);
        const int rows = m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt();
        // A finished 2-way split leaves two rows; a finished 3-way split leaves three.
        QCOMPARE(rows, results[0] == CashBook::SplitResult::Done ? 2 : 3);
    }

    // "typed" goes into a new entry's description. "completed" is the field text afterwards,
    // "selected" its highlighted tail, and "direction" the Entrada value afterwards.
    void theDescriptionIsCompletedFromTheChartOfAccounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("direction");
        // "cons" becomes "CONS", and both CONSULTA accounts begin with it. The row requires
        // CONSULTA PARTICULAR, with the tail after the four typed letters selected so that further
        // typing replaces it.
        QTest::newRow("an income account") << "cons"
                                           << "CONSULTA PARTICULAR"
                                           << "ULTA PARTICULAR" << 1;
        // An expense account sets Entrada to 0, and CONTA DE LUZ is the one chosen over CONTA DE
        // TELEFONE.
        QTest::newRow("an expense account") << "CONTA"
                                            << "CONTA DE LUZ"
                                            << " DE LUZ" << 0;
        // A balance account leaves Entrada at the 1 a new entry starts with, as the unmatched rows
        // also show.
        QTest::newRow("a balance account keeps the direction") << "ajus"
                                                               << "AJUSTE DE SALDO"
                                                               << "TE DE SALDO" << 1;
        QTest::newRow("no account") << "XYZ"
                                    << "XYZ"
                                    << "" << 1;
        // "%" and "_" are SQL LIKE wildcards, but here they must match literally. As a wildcard,
        // "%" would match every account, and "consulta_" would also match CONSULTA PARTICULAR.
        QTest::newRow("a percent sign is a character") << "%"
                                                       << "%"
                                                       << "" << 1;
        QTest::newRow("an underscore is a character") << "consulta_"
                                                      << "CONSULTA_RETORNO"
                                                      << "RETORNO" << 1;
    }
    void theDescriptionIsCompletedFromTheChartOfAccounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QFETCH(QString, selected);
        QFETCH(int, direction);
        // The chart of accounts is replaced with exactly these five, so the matches depend on
        // nothing else in the fixture.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM planocontas")));
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("INSERT INTO planocontas (Codigo, Conta, Tipo) VALUES (1, 'CONSULTA PARTICULAR', 'Entrada'), "
                           "(2, 'CONTA DE LUZ', 'Saída'), (3, 'AJUSTE DE SALDO', 'Composição de Saldo'), (4, 'CONTA DE "
                           "TELEFONE', 'Saída'), (5, 'CONSULTA_RETORNO', 'Entrada')")));
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.show();
        window.novo();
        auto *description = child<QLineEdit>(window, "EdDescricao");
        QTest::keyClicks(description, typed);
        QCOMPARE(description->text(), completed);
        QCOMPARE(description->selectedText(), selected);
        // The record buffer must hold the completed text too, not only the editor.
        QCOMPARE(dados().TblFinanceiro().value(QStringLiteral("Descricao")).toString(), completed);
        QCOMPARE(dados().TblFinanceiro().value(QStringLiteral("Entrada")).toInt(), direction);
        window.cancelar();
    }

    void deletingARegisterDeletesItsEntriesInOneStep()
    {
        // Two reception entries and one bank entry; with the extra register's entry, four rows in
        // all.
        book(QStringLiteral("2024-03-15 R in 10,00 -"));
        book(QStringLiteral("2024-03-14 R out 4,00 -"));
        book(QStringLiteral("2024-03-15 B in 7,00 -"));
        // The new register's key is read back by name.
        const qlonglong extra = [&] {
            m_clinic.db->exec(QStringLiteral("INSERT INTO caixas (Nome) VALUES ('Consultório 2')"));
            return m_clinic.scalar(QStringLiteral("SELECT Codigo FROM caixas WHERE Nome = 'Consultório 2'")).toLongLong();
        }();
        QVERIFY(m_clinic.addEntry(extra, Today, true, QStringLiteral("3")) > 0);
        // The register window, which owns deleting a register.
        TFrmCaixas window(dados(), m_clinic.dialogs);
        window.show();
        QVERIFY(window.chooseRegister(extra));

        // A failure half-way (the register cannot be deleted) deletes none of its entries.
        QVERIFY(m_clinic.db->exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON caixas FOR EACH ROW "
                                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'bloqueado'")));
        // The trigger makes the register's DELETE fail on the server. The deletion of its entries,
        // in the same transaction, must be rolled back with it.
        m_clinic.dialogs.answers.enqueue(true);
        window.excluir();
        // The extra register keeps its one entry, and all three registers remain.
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE Caixa = %1").arg(extra)).toInt(), 1);
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM caixas")).toInt(), 3);
        // Dropped so the next attempts can succeed.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DROP TRIGGER no_delete")));

        // Clears the recorded dialogs so the checks below index only the next two attempts.
        m_clinic.dialogs.clear();
        QVERIFY(window.chooseRegister(m_clinic.reception));
        // The first attempt is answered No.
        m_clinic.dialogs.answers.enqueue(false);
        window.excluir(); // answered No: nothing deleted
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 4);
        m_clinic.dialogs.answers.enqueue(true);
        window.excluir();
        // The warning is the first dialog shown, ahead of the confirmation, and both attempts
        // asked the same question.
        QCOMPARE(m_clinic.dialogs.shown.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(m_clinic.dialogs.shown.at(0).text,
                 QStringLiteral("cuidado!  excluindo o caixa, todos os lançamentos do mesmo serão apagados!"));
        QCOMPARE(m_clinic.dialogs.questions(),
                 (QStringList{QStringLiteral("confirma a exclusão?"), QStringLiteral("confirma a exclusão?")}));
        // Deleting removes the reception's two entries, leaving the bank's 7 and the extra
        // register's 3.
        QCOMPARE(
            m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE Caixa = %1").arg(m_clinic.reception)).toInt(),
            0);
        QCOMPARE(m_clinic.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 2);
        // The log row records the deleted register's key and name.
        QCOMPARE(m_clinic
                     .scalar(QStringLiteral("SELECT CONCAT(Campo1, ' ', Campo2) FROM log WHERE Tabela = 'TblCaixas' "
                                            "AND Operacao = 'exclusão'"))
                     .toString(),
                 QStringLiteral("%1 Caixa Recepção").arg(m_clinic.reception));
        // The fixture outlives this test, so the reception register is recreated and its new key
        // stored back. The extra register is removed, leaving the two registers the fixture
        // started with.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO caixas (Nome) VALUES ('Caixa Recepção')")));
        m_clinic.reception =
            m_clinic.scalar(QStringLiteral("SELECT Codigo FROM caixas WHERE Nome = 'Caixa Recepção'")).toLongLong();
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM caixas WHERE Codigo = %1").arg(extra)));
    }
};

// Builds the application and runs every private slot in declaration order, each data row
// separately.
QTEST_MAIN(TstCashBook)
#include "tst_cash_book.moc"
