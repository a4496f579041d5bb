// The budget window: totals kept in step with the lines (discount, down payment, instalments
// that add up to the cent), lines added and changed with their checks, the approval (once, also
// between two stations) into a treatment and a contract written whole or not at all, and the
// printed budget.
#include "finance_fixture.h"
#include "report_test_support.h"

#include "finance/amounts.h"
#include "finance/budget.h"
#include "finance/frm_orcamento.h"
#include "finance/lookup_edit.h"
#include "reports/report_output.h"
#include "widgets/currency_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

// Drives the budget window and the Budget rules against the FinanceClinic database. initTestCase
// builds the clinic once, and init empties the budget, treatment, contract and log tables before
// each test. Each test therefore starts with no budgets, so queries without a WHERE clause see
// only the rows that test created.
class TstBudget : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    qlonglong m_cleaning = 0; // price 100,00
    qlonglong m_filling = 0;  // price 50,00
    // Each preview the window asks for, already laid out; openOn's preview hook appends to it and
    // init empties it.
    QList<ReportLayout> m_previews;

    // Valid only after initTestCase's setUp has succeeded.
    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }
    // A budget straight into the database, with its lines ("service quantity" pairs).
    qlonglong addBudget(const QString &discount, const QString &downPayment, const QString &instalments,
                        const QList<std::pair<qlonglong, int>> &lines, int approved = 0)
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO orcamentos (Paciente, Especialista, Tratamento, Tempo, Data, Validade, Desconto, "
                                 "Entrada, Parcelas, Aprovado) VALUES (?, ?, 'Limpeza e restaurações', '2 meses', '2024-03-10', "
                                 "'2024-04-10', ?, ?, ?, ?)"));
        // Bound in the order of the placeholders: discount, down payment, instalments, approved.
        for (const QVariant &v : QVariantList{
                 m_clinic.maria, m_clinic.ana, discount.toDouble(), downPayment.toDouble(),
                 instalments.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(instalments.toDouble()), approved})
            q.addBindValue(v);
        if (!q.exec())
            return 0;
        // The budget's code is taken before its lines are inserted, because each line refers to
        // it.
        const qlonglong budget = q.lastInsertId().toLongLong();
        for (const auto &[service, quantity] : lines) {
            // Each line copies the service's current price, and its Total is price × quantity; for
            // example 2 fillings at 50 give Valor 50, Qtde 2, Total 100.
            const double price =
                scalar(QStringLiteral("SELECT Valor FROM servicos_geral WHERE Codigo = %1").arg(service)).toDouble();
            m_clinic.db->exec(QStringLiteral("INSERT INTO orcamento_itens (Orcamento, Servico, Valor, Qtde, Total) VALUES "
                                             "(%1, %2, %3, %4, %5)")
                                  .arg(budget)
                                  .arg(service)
                                  .arg(price)
                                  .arg(quantity)
                                  .arg(price * quantity));
        }
        // 0 when the budget row could not be inserted.
        return budget;
    }
    // The window on the budget, shown (which recomputes it).
    std::unique_ptr<TFrmOrcamento> openOn(qlonglong budget)
    {
        auto window = std::make_unique<TFrmOrcamento>(dados(), m_clinic.dialogs);
        // Printing then collects the laid-out pages in m_previews instead of showing a preview.
        window->outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        // The refresh makes a budget inserted straight into the database visible to the data
        // module before it is located, so show() recomputes that row.
        dados().TblOrcamento().refresh();
        dados().TblOrcamento().locate(QStringLiteral("Codigo"), budget);
        window->show();
        return window;
    }
    // "Valor Total ValorParcela" of the budget as plain amounts (NULL left out).
    QString budgetRow(qlonglong budget)
    {
        QSqlQuery q(m_clinic.db->connection());
        q.exec(QStringLiteral("SELECT Valor, Total, ValorParcela FROM orcamentos WHERE Codigo = %1").arg(budget));
        QStringList parts;
        if (q.next())
            for (int i = 0; i < 3; ++i)
                if (!q.value(i).isNull())
                    parts << plainAmountText(Money::fromDouble(q.value(i).toDouble()));
        return parts.join(u' ');
    }

    // The text printed right of a label, on its line.
    static QString valueBeside(const ReportLayout &layout, const QString &label)
    {
        // Only the first occurrence of the label counts.
        const auto found = layout.findTexts(label);
        // The two failure texts differ on purpose: "(no label)" when the label is missing, and an
        // empty string when nothing is printed beside it.
        if (found.empty())
            return QStringLiteral("(no label)");
        const auto [page, item] = found.front();
        const TextItem *nearest = nullptr;
        // A match lies on the same page, with a top within 0.5 of the label's and a left edge more
        // than 1.0 further right; of those, the leftmost wins.
        for (const LayoutItem &any : layout.pages[page].items)
            if (const auto *text = std::get_if<TextItem>(&any); text && qAbs(text->rect.top() - item->rect.top()) < 0.5 &&
                                                                text->rect.left() > item->rect.left() + 1.0 &&
                                                                (!nearest || text->rect.left() < nearest->rect.left()))
                nearest = text;
        return nearest ? nearest->text : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Everything else depends on this, so the reason setUp gives is shown if it fails.
        QVERIFY2(m_clinic.setUp(QStringLiteral("budget")), qPrintable(m_clinic.error()));
        // The prices are 100 for the cleaning and 50 for the filling; initTestCase runs once, so a
        // test that changes a price must set it back.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO servicos_geral (Servico, Valor) VALUES ('Limpeza', 100), "
                                                 "('Restauração', 50), ('Clareamento', 700)")));
        m_cleaning = scalar(QStringLiteral("SELECT Codigo FROM servicos_geral WHERE Servico = 'Limpeza'")).toLongLong();
        m_filling = scalar(QStringLiteral("SELECT Codigo FROM servicos_geral WHERE Servico = 'Restauração'")).toLongLong();
    }
    void init()
    {
        // The money table financeiro is not emptied here.
        for (const char *table : {"orcamentos", "orcamento_itens", "tratamentos", "tratamento_servicos", "contrato", "log"})
            QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        // The log of dialogs shown, the queued answers and the queued inputs are cleared
        // separately, so nothing scripted carries over into the next test.
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
        m_clinic.dialogs.inputs.clear();
        m_previews.clear();
    }

    // Traced example for the first row: 1 cleaning and 2 fillings give Valor 100 + 100 = 200, and
    // Total 200 − 10 − 40 = 150, so each of 3 instalments is 50. In the second row 100 / 3 is
    // stored as 33,33, and the printed first instalment takes the extra cent, 33,34. In the third
    // row 350 − 25,5 − 300 = 24,5, and 24,5 / 6 is stored as 4,08; printed, that is five of 4,08
    // (20,40) and a first of 4,10. With no lines, 0 − 5 − 10 = −15.
    void totals_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("downPayment");
        QTest::addColumn<QString>("instalments");
        QTest::addColumn<int>("cleanings");
        QTest::addColumn<int>("fillings");
        QTest::addColumn<QString>("stored");  // Valor Total ValorParcela
        QTest::addColumn<QString>("printed"); // "Valor das Parcelas" of the printed budget
        QTest::newRow("discount and down payment") << "10"
                                                   << "40"
                                                   << "3" << 1 << 2 << "200 150 50"
                                                   << "R$ 50,00";
        QTest::newRow("100,00 in 3: the instalments add up to the cent") << "0"
                                                                         << "0"
                                                                         << "3" << 1 << 0 << "100 100 33,33"
                                                                         << "1 x R$ 33,34 + 2 x R$ 33,33";
        QTest::newRow("a down payment and 6 instalments") << "25,5"
                                                          << "300"
                                                          << "6" << 3 << 1 << "350 24,5 4,08"
                                                          << "1 x R$ 4,10 + 5 x R$ 4,08";
        QTest::newRow("no lines") << "5"
                                  << "10"
                                  << "" << 0 << 0 << "0 -15"
                                  << "R$ 0,00";
        // With 0 instalments no instalment value is stored, as with no instalments at all, and R$
        // 0,00 is printed.
        QTest::newRow("0 instalments keep the instalment value") << "0"
                                                                 << "0"
                                                                 << "0" << 1 << 0 << "100 100"
                                                                 << "R$ 0,00";
    }
    void totals()
    {
        QFETCH(QString, discount);
        QFETCH(QString, downPayment);
        QFETCH(QString, instalments);
        QFETCH(int, cleanings);
        QFETCH(int, fillings);
        QFETCH(QString, stored);
        QFETCH(QString, printed);
        QList<std::pair<qlonglong, int>> lines;
        if (cleanings)
            lines << std::pair{m_cleaning, cleanings};
        if (fillings)
            lines << std::pair{m_filling, fillings};
        // Only the discount needs its comma turned into a dot, because it is the only value in the
        // data that has a decimal comma.
        const qlonglong budget = addBudget(QString(discount).replace(u',', u'.'), downPayment, instalments, lines);
        auto window = openOn(budget);
        QCOMPARE(budgetRow(budget), stored);
        // The instalments the budget states add up to its total.
        const Money total = Money::fromDouble(scalar(QStringLiteral("SELECT Total FROM orcamentos")).toDouble());
        // Checked only for a positive count; splitAmount's result is dereferenced, so it has to
        // hold parts for those counts.
        if (instalments.toInt() > 0) {
            Money sum;
            const auto parts = splitAmount(total, instalments.toInt());
            for (Money part : *parts)
                sum += part;
            QCOMPARE(sum, total);
        }
        // Printing goes through the preview hook that openOn installed, so exactly one layout is
        // expected.
        window->imprimir();
        QCOMPARE(m_previews.size(), 1);
        QCOMPARE(valueBeside(m_previews[0], QStringLiteral("Valor das Parcelas")), printed);
    }

    void openingTheWindowWritesNothingThatDidNotChange()
    {
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2"), {{m_cleaning, 1}});
        openOn(budget);
        // The first opening writes the computed totals, which the log records once for
        // TblOrcamento.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblOrcamento'")).toInt(), 1);
        // Opening again computes the same totals, and the count must stay at 1.
        openOn(budget);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblOrcamento'")).toInt(), 1);
    }

    // A station that has not shown a budget yet opens the window on one it would save (the first
    // in date order), not on empty boxes; the code searched for last time does not stay behind.
    void theWindowOpensOnABudget()
    {
        const qlonglong first = addBudget(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), {{m_cleaning, 1}});
        const qlonglong second = addBudget(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), {{m_filling, 1}});
        // The second budget is dated 12 March and the first 10 March, so the first comes first in
        // date order.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE orcamentos SET Data = '2024-03-12' WHERE Codigo = %1").arg(second)));
        // A fresh data module on the same database stands for another station that has not shown a
        // budget yet.
        TDmDados station(InstallationSettings::load(), m_clinic.dialogs, m_clinic.clock);
        station.openWith(m_clinic.db->settings());
        // The same user is copied in, so both stations see the same budgets.
        station.session() = dados().session();
        TFrmOrcamento window(station, m_clinic.dialogs);
        window.show();
        const auto box = [&window](const char *name) { return window.findChild<QLineEdit *>(QLatin1String(name)); };
        QCOMPARE(box("EdCodigo")->text(), QString::number(first));
        QCOMPARE(box("EdTratamento")->text(), QStringLiteral("Limpeza e restaurações"));
        // Typing a code into the search box moves the window to that budget.
        box("EdPesquisaCodigo")->setFocus();
        QTest::keyClicks(box("EdPesquisaCodigo"), QString::number(second));
        QCOMPARE(box("EdCodigo")->text(), QString::number(second));
        // Hiding and showing again must keep the current budget and clear the search box.
        window.hide();
        window.show();
        QCOMPARE(box("EdCodigo")->text(), QString::number(second));
        QCOMPARE(box("EdPesquisaCodigo")->text(), QString());
    }

    void addingAService_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // Only a whole, positive quantity that is not too large is accepted; each rejected
        // quantity gets the same message.
        QTest::newRow("2") << "2"
                           << "";
        QTest::newRow("decimal") << "1,5"
                                 << "a quantidade que você informou é inválida.  tente novamente";
        QTest::newRow("letters") << "dois"
                                 << "a quantidade que você informou é inválida.  tente novamente";
        QTest::newRow("zero") << "0"
                              << "a quantidade que você informou é inválida.  tente novamente";
        QTest::newRow("absurd") << "1000000"
                                << "a quantidade que você informou é inválida.  tente novamente";
    }
    void addingAService()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        // One instalment and no lines, so after one accepted line the instalment value equals the
        // total.
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), {});
        auto window = openOn(budget);
        window->chooseService(m_filling);
        // The queued input answers the window's quantity prompt.
        m_clinic.dialogs.inputs.enqueue(quantity);
        window->adicionarServico();
        QCOMPARE(m_clinic.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // A line is written only when the quantity is accepted.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM orcamento_itens")).toInt(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            return;
        // 2 fillings × 50 = 100, as Valor, as Total and as the single instalment.
        QCOMPARE(budgetRow(budget), QStringLiteral("100 100 100"));
        // A later price leaves the line as it was.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE servicos_geral SET Valor = 80 WHERE Codigo = %1").arg(m_filling)));
        // The line keeps its own copied price, so recomputing after a price change leaves it at
        // 100.
        window->calcula();
        QCOMPARE(budgetRow(budget), QStringLiteral("100 100 100"));
        // The price is set back to 50 because initTestCase, which set it, does not run again.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE servicos_geral SET Valor = 50 WHERE Codigo = %1").arg(m_filling)));
    }

    void withoutAServiceNothingIsAdded()
    {
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {});
        auto window = openOn(budget);
        // No service has been chosen, so no dialog is shown and nothing is inserted.
        window->adicionarServico();
        QVERIFY(m_clinic.dialogs.shown.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM orcamento_itens")).toInt(), 0);
    }

    void changingALine_data()
    {
        QTest::addColumn<bool>("value"); // the value, else the quantity
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line"); // Valor Qtde Total afterwards
        QTest::addColumn<QString>("message");
        // 120,50 × 2 = 241, and 100 × 1,5 = 150; each rejected input leaves the line at 100 × 2 =
        // 200.
        QTest::newRow("a new value") << true << "120,50"
                                     << "120.5 2 241"
                                     << "";
        QTest::newRow("a decimal quantity") << false << "1,5"
                                            << "100 1.5 150"
                                            << "";
        QTest::newRow("a value with letters") << true << "12x"
                                              << "100 2 200"
                                              << "valor informado é inválido.  refaça a operação";
        QTest::newRow("a negative value") << true << "-1"
                                          << "100 2 200"
                                          << "valor informado é inválido.  refaça a operação";
        QTest::newRow("a quantity of 0") << false << "0"
                                         << "100 2 200"
                                         << "valor informado é inválido.  refaça a operação";
    }
    void changingALine()
    {
        QFETCH(bool, value);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, message);
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {{m_cleaning, 2}});
        const qlonglong item = scalar(QStringLiteral("SELECT Codigo FROM orcamento_itens")).toLongLong();
        auto window = openOn(budget);
        QVERIFY(window->chooseLine(item));
        // The confirmation is queued as yes, and it is asked before the typed text is checked, so
        // even rejected inputs show the question.
        m_clinic.dialogs.answers.enqueue(true);
        m_clinic.dialogs.inputs.enqueue(typed);
        if (value)
            window->alterarValor();
        else
            window->alterarQuantidade();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{value ? QStringLiteral("confirma a alteração do valor?")
                                                                 : QStringLiteral("confirma a alteração da quantidade?")});
        QCOMPARE(m_clinic.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // CONCAT_WS prints the stored numbers in the database's own text form, with a dot as
        // decimal separator, for example "120.5 2 241".
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS(' ', Valor, Qtde, Total) FROM orcamento_itens")).toString(), line);
        // The third field, the line Total, with its dot turned into a comma, is expected as both
        // the budget's Valor and its Total; there are no instalments, so no third amount appears.
        const QString total = line.section(u' ', 2).replace(u'.', u',');
        QCOMPARE(budgetRow(budget), total + u' ' + total);
    }

    void removingALine()
    {
        const qlonglong budget =
            addBudget(QStringLiteral("10"), QStringLiteral("0"), QString(), {{m_cleaning, 1}, {m_filling, 1}});
        const qlonglong item =
            scalar(QStringLiteral("SELECT Codigo FROM orcamento_itens WHERE Servico = %1").arg(m_cleaning)).toLongLong();
        auto window = openOn(budget);
        QVERIFY(window->chooseLine(item));
        m_clinic.dialogs.answers.enqueue(true);
        // Once the cleaning at 100 is removed, the filling at 50 is left: Valor 50 and Total 50 −
        // 10 = 40.
        window->remover();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("posso excluir este serviço do orçamento?")});
        QCOMPARE(budgetRow(budget), QStringLiteral("50 40"));
    }

    void aDateThatDoesNotExistIsNotSaved()
    {
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {});
        auto window = openOn(budget);
        window->editar();
        auto *validity = window->findChild<QLineEdit *>(QStringLiteral("EdValidade"));
        validity->selectAll();
        // The digits go into the date box, which shows them as 31/02/2024, a date that does not
        // exist.
        QTest::keyClicks(validity, QStringLiteral("31022024"));
        window->salvar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("'31/02/2024' não é uma data válida")});
        // The stored validity is still the one addBudget wrote.
        QCOMPARE(scalar(QStringLiteral("SELECT Validade FROM orcamentos")).toDate(), QDate(2024, 4, 10));
        // Cancelling leaves edit mode, so the data module is not left editing for the next test.
        window->cancelar();
    }

    void aNewBudget()
    {
        TFrmOrcamento window(dados(), m_clinic.dialogs);
        window.show();
        window.novo();
        // The new budget is dated by the fixture's fixed clock and starts out not approved.
        QCOMPARE(dados().TblOrcamento().value(QStringLiteral("Data")).toDate(), QDate(2024, 3, 15));
        QCOMPARE(dados().TblOrcamento().value(QStringLiteral("Aprovado")).toInt(), 0);
        auto *discount = window.findChild<CurrencyEdit *>(QStringLiteral("EdDesconto"));
        discount->setFocus();
        QTest::keyClicks(discount, QStringLiteral("-5"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("valor informado é inválido")});
        discount->selectAll();
        // Typed over the rejected "-5", which selectAll replaces.
        QTest::keyClicks(discount, QStringLiteral("12,5")); // each key is written; the text stays as typed
        QCOMPARE(discount->text(), QStringLiteral("12,5"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        // With no lines, Total is 0 − 12.5 = −12.5.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS(' ', Desconto, Total, Aprovado, Data) FROM orcamentos")).toString(),
                 QStringLiteral("12.5 -12.5 0 2024-03-15"));
    }

    void approvingIntoATreatmentAndAContract()
    {
        // 1 cleaning (100) and 3 fillings (150) give Valor 250; Total is 250 − 20 − 30 = 200, and
        // 5 instalments of 200 / 5 = 40 each.
        const qlonglong budget =
            addBudget(QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("5"), {{m_cleaning, 1}, {m_filling, 3}});
        auto window = openOn(budget);
        // Three yes answers: approve, create the treatment, generate the contract.
        m_clinic.dialogs.answers << true << true << true;
        window->aprovar();
        QCOMPARE(m_clinic.dialogs.questions(),
                 (QStringList{QStringLiteral("posso aprovar este orçamento?"),
                              QStringLiteral("posso lançar estes serviços no controle de tratamentos?"),
                              QStringLiteral("posso gerar o contrato automaticamente ?")}));
        // No openers are installed here, and the two "not available" messages come after the
        // success message; the next test installs openers and expects only the success message.
        QCOMPARE(m_clinic.dialogs.messages(),
                 (QStringList{QStringLiteral("gerei com sucesso o tratamento"),
                              QStringLiteral("Este recurso ainda não está disponível nesta versão."),
                              QStringLiteral("Este recurso ainda não está disponível nesta versão.")}));
        QCOMPARE(scalar(QStringLiteral("SELECT Aprovado FROM orcamentos")).toInt(), 1);
        QVERIFY(window->findChild<QCheckBox *>(QStringLiteral("CkAprovado"))->isChecked());
        // The treatment carries the discount but not the down payment: 250 − 20 = 200. It is not
        // finished and has no start date, which COALESCE prints as '-'.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS(' ', Paciente, Especialista, Tratamento, Desconto, Valor, Total, "
                                       "Finalizado, COALESCE(Inicio, '-')) FROM tratamentos"))
                     .toString(),
                 QStringLiteral("%1 %2 Limpeza e restaurações 20 250 200 0 -").arg(m_clinic.maria).arg(m_clinic.ana));
        const qlonglong treatment = scalar(QStringLiteral("SELECT Codigo FROM tratamentos")).toLongLong();
        QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', Tratamento, Servico, Quantidade, Unidade, Total, "
                                       "Realizado) ORDER BY Codigo SEPARATOR '; ') FROM tratamento_servicos"))
                     .toString(),
                 QStringLiteral("%1 %2 1 100 100 0; %1 %3 3 50 150 0").arg(treatment).arg(m_cleaning).arg(m_filling));
        // The contract is dated by the fixed clock.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS(' ', Paciente, Especialista, Valor, Desconto, Total, Parcelas, "
                                       "ValorParcela, Entrada, Data) FROM contrato"))
                     .toString(),
                 QStringLiteral("%1 %2 250 20 200 5 40 30 2024-03-15").arg(m_clinic.maria).arg(m_clinic.ana));

        // Approved once: the second time only says so.
        m_clinic.dialogs.clear();
        // Asked a second time, the window only tells the user the budget is already approved,
        // without asking anything.
        window->aprovar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("este orçamento já está aprovado")});
        QCOMPARE(m_clinic.dialogs.questions(), QStringList());
    }

    void theTreatmentsAndContractWindowsOpenOnWhatWasMade()
    {
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {{m_cleaning, 1}});
        auto window = openOn(budget);
        qlonglong treatment = 0, contract = 0;
        // The openers get the codes of the rows just created, which are compared with the database
        // below.
        window->openers().treatment = [&treatment](qlonglong code) { treatment = code; };
        window->openers().contract = [&contract](qlonglong code) { contract = code; };
        m_clinic.dialogs.answers << true << true << true;
        window->aprovar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("gerei com sucesso o tratamento")});
        QCOMPARE(treatment, scalar(QStringLiteral("SELECT Codigo FROM tratamentos")).toLongLong());
        QCOMPARE(contract, scalar(QStringLiteral("SELECT Codigo FROM contrato")).toLongLong());
    }

    void aBudgetWithoutLinesIsNotApproved()
    {
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {});
        auto window = openOn(budget);
        m_clinic.dialogs.answers << true << true << true;
        // Three yes answers are queued, yet the only message expected is the one asking for a
        // service, and Aprovado stays 0.
        window->aprovar();
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("inclua ao menos um serviço antes de aprovar o orçamento")});
        QCOMPARE(scalar(QStringLiteral("SELECT Aprovado FROM orcamentos")).toInt(), 0);
    }

    void aTreatmentThatCannotBeWrittenWholeIsNotWrittenAtAll()
    {
        const qlonglong budget =
            addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {{m_cleaning, 1}, {m_filling, 1}});
        auto window = openOn(budget);
        // The trigger makes only the filling's line fail to insert, so the treatment fails halfway
        // through, after its first line.
        QVERIFY(
            m_clinic.db->exec(QStringLiteral("CREATE TRIGGER no_second_line BEFORE INSERT ON tratamento_servicos FOR EACH ROW "
                                             "BEGIN IF NEW.Servico = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                             "'falha'; END IF; END")
                                  .arg(m_filling)));
        // The contract question is answered no.
        m_clinic.dialogs.answers << true << true << false;
        window->aprovar();
        // The trigger is dropped before any comparison, so a failing comparison, which returns at
        // once, cannot leave it in place for later tests.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DROP TRIGGER no_second_line")));
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("não consegui gerar o tratamento.  tente de novo.")});
        // The treatment header and its first line must be gone too, with no log rows for either,
        // and the data module's table must show nothing.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamentos")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tratamento_servicos")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela LIKE 'TblTratamento%'")).toInt(), 0);
        QCOMPARE(dados().TblTratamentos().recordCount(), 0);
    }

    // Two stations approve the same budget at the same moment: one approves it; the other is
    // told it is already approved, so one treatment is made, not two.
    void twoStationsApprovingTheSameBudget()
    {
        const qlonglong budget = addBudget(QStringLiteral("0"), QStringLiteral("0"), QString(), {{m_cleaning, 1}});
        // Both threads wait at the latch so that their approve() calls start together.
        std::latch ready(2);
        // Each thread writes only its own slot; the slots are read after both joins.
        Budget::Approval results[2];
        const auto station = [&](int index) {
            // Each thread has its own dialogs and its own data module opened on the same database,
            // as two separate stations would.
            test::ScriptedDialogs dialogs;
            TDmDados own(InstallationSettings::load(), dialogs, m_clinic.clock);
            own.openWith(m_clinic.db->settings());
            own.TblOrcamento().locate(QStringLiteral("Codigo"), budget);
            Budget rules(own);
            ready.arrive_and_wait();
            results[index] = rules.approve();
        };
        std::thread first(station, 0);
        std::thread second(station, 1);
        first.join();
        second.join();
        // Exactly one Approved and exactly one AlreadyApproved, with a single log row for the
        // budget.
        QCOMPARE(int(results[0] == Budget::Approval::Approved) + int(results[1] == Budget::Approval::Approved), 1);
        QCOMPARE(int(results[0] == Budget::Approval::AlreadyApproved) + int(results[1] == Budget::Approval::AlreadyApproved), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblOrcamento'")).toInt(), 1);
    }

    void thePrintedBudget()
    {
        // Without a logo, the letterhead is printed as text only, and the check for "Sorriso"
        // below relies on that.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE dados SET Logo = NULL")));
        const qlonglong budget =
            addBudget(QStringLiteral("10"), QStringLiteral("40"), QStringLiteral("3"), {{m_cleaning, 1}, {m_filling, 2}});
        auto window = openOn(budget);
        window->imprimir();
        QCOMPARE(m_previews.size(), 1);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("orcamento.pdf"));
        // The preview's layout is written to a PDF in a temporary folder, whose words and boxes
        // are then read back.
        QVERIFY(writePdf(m_previews[0], pdf));
        const auto words = testing::pdfWords(pdf);
        // Returns the first word that matches exactly, and a null rectangle when there is none.
        const auto at = [&words](const QString &text) -> QRectF {
            for (const testing::PdfWord &w : words)
                if (w.text == text)
                    return w.box;
            return {};
        };
        // The letterhead, then label and value side by side, then the lines under their headers.
        QVERIFY(!at(QStringLiteral("Sorriso")).isNull());
        // A larger top means lower on the page, so the service lines come after the header.
        QVERIFY(at(QStringLiteral("Restauração")).top() > at(QStringLiteral("Qtde")).top());
        QVERIFY(qAbs(at(QStringLiteral("Qtde")).left() - 150.0) < 1.0); // 10 mm margin + 140 mm
        QVERIFY(qAbs(at(QStringLiteral("Desconto")).top() - at(QStringLiteral("Valor")).top()) < 0.5);
        // The budget is not approved, so the printed text is "Não" and never "Sim".
        QVERIFY(at(QStringLiteral("Sim")).isNull() && !at(QStringLiteral("Não")).isNull());
        const QImage page = testing::pdfPageImage(pdf, 0, 60);
        QVERIFY(!page.isNull());
        // Images are saved only when QUELVARA_SCREENSHOTS names a folder.
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty()) {
            page.save(shots + QStringLiteral("/orcamento.png"));
            window->grab().save(shots + QStringLiteral("/TFrmOrcamento.png"));
        }
    }
};

// The test class is declared in this .cpp file, so its moc output is included below.
QTEST_MAIN(TstBudget)
#include "tst_budget.moc"
