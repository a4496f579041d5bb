// Cents that add up, in every series the windows make of one amount: a treatment's instalments,
// receivables, supplier bills and a commission divided between specialists. For each (total,
// count) the rows stored hold whole cents, adding up exactly to the total with the cents left over
// on the first line; what a payment books is what was stored; and where the series is printed,
// the lines printed add up to the total printed.
#include "finance_fixture.h"

#include "finance/frm_carne_config.h"
#include "finance/frm_carnes.h"
#include "finance/frm_financeiro.h"
#include "finance/frm_pagamento_fornecedores.h"
#include "finance/frm_receber.h"
#include "finance/promissory_notes.h"
#include "widgets/currency_edit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

namespace {

// Finds a child widget by object name; the callers use the pointer without a null check, so a
// missing name fails the test by crashing.
template <typename T>
T *child(QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Collects the text items of every page in order; items of other kinds are skipped, because
// std::get_if gives null for them.
QStringList texts(const ReportLayout &layout)
{
    QStringList out;
    for (const LayoutPage &page : layout.pages)
        for (const LayoutItem &item : page.items)
            if (const auto *text = std::get_if<TextItem>(&item))
                out << text->text;
    return out;
}

// Strips the "R$ " prefix before parsing; text that does not parse gives -999999 whole, so the
// compare fails instead of passing with zero.
Money amountOf(const QString &printed)
{
    QString text = printed;
    text.remove(QStringLiteral("R$ "));
    return Money::fromText(text).value_or(Money::fromWhole(-999999));
}

// The amounts a report prints before its summary label, and the amount printed beside that label.
struct Printed {
    // Amount texts found before the summary label, in the order printed.
    QList<Money> lines;
    Money total;
};
// Uses the first text that equals the label exactly, so "Total" does not match "Total Pago". For
// ["R$ 33,34", "R$ 33,33", "R$ 33,33", "Total", "R$ 100,00"] the lines are the three amounts and
// the total is 100,00. If the label is missing, indexOf gives -1, no lines are read and the total
// keeps its default.
Printed printedAmounts(const ReportLayout &layout, const QString &totalLabel)
{
    const QStringList all = texts(layout);
    Printed p;
    const qsizetype label = all.indexOf(totalLabel);
    for (qsizetype i = 0; i < label; ++i)
        if (all[i].startsWith(QStringLiteral("R$ ")))
            p.lines << amountOf(all[i]);
    if (label >= 0 && label + 1 < all.size())
        p.total = amountOf(all[label + 1]);
    return p;
}

// Adds onto a default-built Money.
Money sumOf(const QList<Money> &amounts)
{
    Money sum;
    for (Money m : amounts)
        sum += m;
    return sum;
}

// setText() does not emit editingFinished, so the signal is invoked by hand to run whatever the
// window does when the box is left.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setText(text);
    QMetaObject::invokeMethod(box, "editingFinished");
}

} // namespace

class TstMoneySeries : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // Filled by the preview hooks instead of showing a preview; emptied in init().
    QList<ReportLayout> m_previews;
    // The code of the supplier inserted once in initTestCase().
    qlonglong m_supplier = 0;

    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }

    // The values of a table's rows in the order they were made, as whole amounts ("33.34").
    QList<Money> stored(const QString &table, const QString &order = QStringLiteral("Codigo"))
    {
        QSqlQuery q(m_clinic.db->connection());
        q.exec(QStringLiteral("SELECT Valor FROM %1 ORDER BY %2").arg(table, order));
        QList<Money> values;
        while (q.next())
            values << Money::fromDouble(q.value(0).toDouble());
        return values;
    }

    // The cases every series is checked with: the total, the count and the lines it must give.
    static void cases()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("100,00 in 3") << "100" << 3 << QStringList{"33,34", "33,33", "33,33"};
        QTest::newRow("1000,00 in 3") << "1000" << 3 << QStringList{"333,34", "333,33", "333,33"};
        QTest::newRow("100,00 in 6: every cent left over on the first")
            << "100" << 6 << QStringList{"16,70", "16,66", "16,66", "16,66", "16,66", "16,66"};
        QTest::newRow("0,05 in 3") << "0,05" << 3 << QStringList{"0,03", "0,01", "0,01"};
        QTest::newRow("150,00 in 4: even") << "150" << 4 << QStringList{"37,50", "37,50", "37,50", "37,50"};
        QTest::newRow("10,00 in 1") << "10" << 1 << QStringList{"10,00"};
    }
    // Each text is dereferenced without a check, so every line given in cases() must parse.
    static QList<Money> moneyOf(const QStringList &lines)
    {
        QList<Money> out;
        for (const QString &l : lines)
            out << *Money::fromText(l);
        return out;
    }

private Q_SLOTS:
    // The supplier is inserted only once here, since init() never empties fornecedores.
    void initTestCase()
    {
        QVERIFY2(m_clinic.setUp(QStringLiteral("money_series")), qPrintable(m_clinic.error()));
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO fornecedores (Nome) VALUES ('Dental Sul')")));
        m_supplier = scalar(QStringLiteral("SELECT Codigo FROM fornecedores")).toLongLong();
        m_clinic.loginAsReceptionist();
    }
    // The instalment table's filter is cleared so none set by an earlier test hides rows from this
    // one.
    void init()
    {
        QVERIFY(m_clinic.clearMoney());
        for (const char *table : {"tratamentos", "parcelas", "receber", "fornecedor_pagamentos", "financeiro", "log"})
            QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
        m_clinic.dialogs.inputs.clear();
        m_previews.clear();
        dados().TblParcelas().clearFilter();
    }

    // "Gerar" of the instalment window shares out what is left of the treatment; paying the first
    // books its value; the instalment report's lines add up to its "Total".
    void treatmentInstalments_data() { cases(); }
    // Valor and Total both hold the amount with no discount, so what is left to share out is the
    // whole total.
    void treatmentInstalments()
    {
        QFETCH(QString, total);
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        const double value = Money::fromText(total)->toDouble();
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO tratamentos (Tratamento, Paciente, Especialista, Valor, Desconto, "
                                                 "Total, Finalizado) VALUES ('Ortodontia', %1, %2, %3, 0, %3, 0)")
                                      .arg(m_clinic.maria)
                                      .arg(m_clinic.ana)
                                      .arg(value)));
        // The newest treatment, the one just inserted.
        const qlonglong treatment = scalar(QStringLiteral("SELECT MAX(Codigo) FROM tratamentos")).toLongLong();
        TFrmCarnes window(dados(), m_clinic.dialogs);
        window.show();
        window.chooseTreatment(treatment);
        window.setSeriesInputs(10, QStringLiteral("03/2024"), QString::number(count));
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(stored(QStringLiteral("parcelas")), moneyOf(lines));

        // The register is given straight away, so no dialog opens when paying.
        window.registerChoice() = [this] { return std::optional<qlonglong>(m_clinic.reception); };
        // The lowest code is the first instalment, the one holding the cents left over.
        QVERIFY(window.chooseInstalment(scalar(QStringLiteral("SELECT MIN(Codigo) FROM parcelas")).toLongLong()));
        m_clinic.dialogs.answers << true;
        window.pago();
        // Paying books one cash-book row, equal to the first line as stored.
        QCOMPARE(stored(QStringLiteral("financeiro")), QList<Money>{moneyOf(lines).first()});
        window.hide();

        TFrmRelCarnes report(dados(), m_clinic.dialogs);
        report.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        report.show();
        report.setQuery(QString(), QString(), TFrmRelCarnes::State::Todos);
        report.gerarRelatorio();
        QCOMPARE(m_previews.size(), 1);
        // The instalment lines are the amounts printed before "Total Pago"; the report's whole
        // amount is the one printed beside "Total".
        const Printed printed = printedAmounts(m_previews[0], QStringLiteral("Total Pago"));
        QCOMPARE(printed.lines, moneyOf(lines));
        const Printed whole = printedAmounts(m_previews[0], QStringLiteral("Total"));
        QCOMPARE(whole.total, *Money::fromText(total));
        QCOMPARE(sumOf(printed.lines), whole.total);
    }

    // The receivables window's series, and its printout's lines against its "Total".
    void receivables_data() { cases(); }
    void receivables()
    {
        QFETCH(QString, total);
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        TFrmReceber window(dados(), m_clinic.dialogs);
        window.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        window.show();
        child<CurrencyEdit>(window, "EdValor")->setText(total);
        // The count is set through typeInto() so the window's handling of a left box runs, as it
        // would on leaving it.
        typeInto(child<CurrencyEdit>(window, "EdNumParcelas"), QString::number(count));
        child<CurrencyEdit>(window, "EdDiaVenc")->setText(QStringLiteral("10"));
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("01/2024"));
        child<QLineEdit>(window, "EdNome")->setText(QStringLiteral("JOÃO DEVEDOR"));
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parcelas geradas com sucesso")});
        // Ordered by due date, the order of the series, with the first instalment first.
        QCOMPARE(stored(QStringLiteral("receber"), QStringLiteral("Vencimento")), moneyOf(lines));
        window.imprimir();
        QCOMPARE(m_previews.size(), 1);
        const Printed printed = printedAmounts(m_previews[0], QStringLiteral("Total"));
        QCOMPARE(printed.lines, moneyOf(lines));
        QCOMPARE(printed.total, *Money::fromText(total));
        QCOMPARE(sumOf(printed.lines), printed.total);
    }

    // The supplier bills' series; paying a bill books what it stores.
    void supplierBills_data() { cases(); }
    void supplierBills()
    {
        QFETCH(QString, total);
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        TFrmPagamentoFornecedores window(dados(), m_clinic.dialogs);
        // The bank register is returned straight away, so no dialog opens when paying.
        window.chooseRegister = [this] { return std::optional<qlonglong>(m_clinic.bank); };
        window.show();
        child<CurrencyEdit>(window, "EdValor")->setText(total);
        typeInto(child<CurrencyEdit>(window, "EdNumParcelas"), QString::number(count));
        child<CurrencyEdit>(window, "EdDiaVenc")->setText(QStringLiteral("10"));
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("01/2024"));
        child<QLineEdit>(window, "EdDescricao")->setText(QStringLiteral("AUTOCLAVE"));
        auto *supplier = child<QComboBox>(window, "CbFornecedor");
        supplier->setCurrentIndex(supplier->findText(QStringLiteral("Dental Sul")));
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(stored(QStringLiteral("fornecedor_pagamentos"), QStringLiteral("Vencimento")), moneyOf(lines));
        child<QTableView>(window, "GrParcelas")->selectRow(0);
        // Two yes answers are queued for the payment's questions.
        m_clinic.dialogs.answers << true << true;
        window.paga();
        QCOMPARE(stored(QStringLiteral("financeiro")), QList<Money>{moneyOf(lines).first()});
    }

    // "÷" of the cash book divides an entry in the same lines; the day's movement printed adds up.
    void commissionSplit_data() { cases(); }
    void commissionSplit()
    {
        QFETCH(QString, total);
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        // A copy of total is changed to a decimal point for the entry's value, leaving total
        // itself unchanged for the checks at the end.
        m_clinic.addEntry(m_clinic.reception, QDate(2024, 3, 15), true, QString(total).replace(u',', u'.'), m_clinic.ana);
        TFrmFinanceiro window(dados(), m_clinic.dialogs);
        window.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        window.show();
        QVERIFY(window.chooseRegister(m_clinic.reception));
        m_clinic.dialogs.answers.enqueue(true);
        // The queued input is the number of parts the entry is divided into.
        m_clinic.dialogs.inputs.enqueue(QString::number(count));
        window.dividir();
        // After the split the cash book holds exactly the expected lines, in order.
        QCOMPARE(stored(QStringLiteral("financeiro")), moneyOf(lines));
        window.imprimirMovimentoDiario();
        QCOMPARE(m_previews.size(), 1);
        // The day's movement is checked against its "Total de Entradas" line.
        const Printed printed = printedAmounts(m_previews[0], QStringLiteral("Total de Entradas"));
        QCOMPARE(sumOf(printed.lines), *Money::fromText(total));
        QCOMPARE(printed.total, *Money::fromText(total));
    }

    // A series of promissory notes repeats the note's value, as typed, in whole cents (a value
    // kept with four decimals by an older version is brought to them on every note).
    void promissoryNotesKeepTheValueTyped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("each");
        QTest::newRow("typed 150,25") << "150.25" << "150,25";
        QTest::newRow("kept with four decimals") << "33.3333" << "33,33";
    }
    void promissoryNotesKeepTheValueTyped()
    {
        QFETCH(QString, value);
        QFETCH(QString, each);
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM promissoria")));
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO promissoria (Numero, Vencimento, Valor, Emitente, Pago) "
                                                 "VALUES ('', '2024-04-10', %1, 'JOSÉ DE SOUZA', 0)")
                                      .arg(value)));
        // The table is reloaded and put on its first record, the note just inserted, before the
        // series is made.
        TableObject &notes = dados().TblPromissoria();
        QVERIFY(notes.refresh());
        QVERIFY(notes.first());
        QString error;
        // Asks for three notes, stepped as NoteSeriesStep::FixedDay with the number 10; on failure
        // the error text is shown with the failed check.
        QVERIFY2(PromissoryNotes(dados()).generateSeries(3, NoteSeriesStep::FixedDay, 10, &error), qPrintable(error));
        // Every note of the series holds the same value in whole cents: 33.3333 becomes 33,33.
        QCOMPARE(stored(QStringLiteral("promissoria")), (QList<Money>(3, *Money::fromText(each))));
    }
};

// The class is declared in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TstMoneySeries)
#include "tst_money_series.moc"
