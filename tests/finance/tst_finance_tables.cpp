// The small money windows: the price list (only a new row is typed into; leaving the grid gives
// it up), the dental-chart service list and the chart of accounts (rows change only through the
// navigator; account names kept in capitals), the choice of a cash register, and the name
// look-up the money windows choose patients and services with.
#include "finance_fixture.h"

#include "finance/frm_carnes.h"
#include "finance/frm_pagamento_fornecedores.h"
#include "finance/frm_plano_contas.h"
#include "finance/frm_selecao_caixa.h"
#include "finance/frm_servicos.h"
#include "finance/frm_servicos_gerais.h"
#include "finance/lookup_edit.h"
#include "finance/window_support.h"
#include "window_checks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

class TstFinanceTables : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }
    // Reads the model's flags, so it tells whether the model would accept an edit in that cell,
    // not whether an editor is open there.
    static bool editable(QTableView *grid, int row, int column)
    {
        return grid->model()->flags(grid->model()->index(row, column)) & Qt::ItemIsEditable;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_clinic.setUp(QStringLiteral("finance_tables")), qPrintable(m_clinic.error())); }
    // Runs before every test: emptying these tables lets counts such as one row after a single
    // insert hold, and clearing the recorded dialogs and queued answers means each test sees only
    // its own messages.
    void init()
    {
        for (const char *table : {"servicos_geral", "servicos", "planocontas", "log"})
            QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
    }

    // One row is put in first, so the grid starts with exactly one row and an existing row can be
    // checked as read-only.
    void thePriceList()
    {
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO servicos_geral (Servico, Valor) VALUES ('Radiografia', 40)")));
        TFrmServicosGerais window(dados(), m_clinic.dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableView *grid = window.grid();
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(!editable(grid, 0, 1)); // typing into an existing row changes nothing
        window.novo();
        // The table's current index is used as the grid row of the new record.
        const int row = dados().TblServicosGerais().currentIndex();
        QVERIFY(editable(grid, row, 1) && editable(grid, row, 2));
        // The editor is fetched again on each use because moving to another cell shows a different
        // index widget.
        const auto editor = [grid] { return grid->indexWidget(grid->currentIndex()); };
        QVERIFY(editor());
        QTest::keyClicks(editor(), QStringLiteral("Limpeza"));
        QTest::keyClick(editor(), Qt::Key_Tab);
        // The move to the value column may be handled after the key event returns, so the check
        // waits for it.
        QTRY_COMPARE(grid->currentIndex().column(), 2);
        QVERIFY(editor());
        // Typed with a decimal comma: the stored value reads back as 85.5, while the log keeps the
        // text as typed, "85,5".
        QTest::keyClicks(editor(), QStringLiteral("85,5"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        // Ordering by Codigo descending picks the newest row, not the seeded Radiografia.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(Servico, ' ', Valor) FROM servicos_geral ORDER BY Codigo DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("Limpeza 85.5"));
        QCOMPARE(
            scalar(QStringLiteral("SELECT CONCAT(Campo1, ' ', Campo2) FROM log WHERE Tabela = 'TblServicosGerais'")).toString(),
            QStringLiteral("Limpeza 85,5"));

        // A negative price is refused; leaving the grid gives the new row up.
        window.novo();
        // The value is put straight into the model, without the editor, to reach the check on
        // negative prices.
        grid->model()->setData(grid->model()->index(dados().TblServicosGerais().currentIndex(), 2), -3.0);
        window.salvar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("valor informado é inválido")});
        // Moving focus out of the grid gives up the refused row, so the table leaves edit mode and
        // the count stays at two, the seeded row and Limpeza.
        window.findChild<QPushButton *>(QStringLiteral("BtAtualizar"))->setFocus();
        QVERIFY(!dados().TblServicosGerais().isEditing());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM servicos_geral")).toInt(), 2);

        // Ctrl+Del asks before deleting.
        grid->setFocus();
        // The queued true is the answer to the confirmation, so the delete goes ahead and the
        // count drops from two to one.
        m_clinic.dialogs.answers.enqueue(true);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("posso excluir este registro?")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM servicos_geral")).toInt(), 1);
    }

    // A price left empty is stored as 0, the value of an empty amount box, never as no price.
    void aPriceLeftEmptyIsZero()
    {
        // Only the service name is typed; the value column is never touched before saving.
        TFrmServicosGerais window(dados(), m_clinic.dialogs);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.novo();
        QWidget *editor = window.grid()->indexWidget(window.grid()->currentIndex());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("Clareamento"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        // COALESCE shows a NULL price as the word NULL in the compared text, so "Clareamento|0"
        // proves a zero was stored.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS('|', Servico, COALESCE(Valor, 'NULL')) FROM servicos_geral")).toString(),
                 QStringLiteral("Clareamento|0"));
    }

    // Unlike the price list, an existing row becomes editable here through the navigator's Editar
    // button.
    void theDentalChartServiceList()
    {
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO servicos (Servico) VALUES ('Cárie')")));
        TFrmServicos window(dados(), m_clinic.dialogs);
        window.show();
        // An empty list means the shared window check found no layout faults.
        QCOMPARE(test::layoutFaults(&window), QStringList());
        QTableView *grid = window.grid();
        QVERIFY(!editable(grid, 0, 1));
        QCOMPARE(window.navigator()->button(RecordNavigator::Inserir)->toolTip(), QStringLiteral("Inserir"));
        window.navigator()->button(RecordNavigator::Editar)->click();
        QVERIFY(editable(grid, 0, 1));
        QVERIFY(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("Cárie oclusal")));
        window.navigator()->button(RecordNavigator::Salvar)->click();
        QCOMPARE(scalar(QStringLiteral("SELECT Servico FROM servicos")).toString(), QStringLiteral("Cárie oclusal"));
        // The queued false declines the confirmation, so after the question the row is still
        // there.
        m_clinic.dialogs.answers.enqueue(false);
        window.navigator()->button(RecordNavigator::Excluir)->click();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("posso excluir este registro?")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM servicos")).toInt(), 1);
    }

    // Columns 0, 1 and 2 of the grid take the code, the name and the kind.
    void theChartOfAccountsKeepsNamesInCapitals()
    {
        TFrmPlanoContas window(dados(), m_clinic.dialogs);
        window.show();
        window.navigator()->button(RecordNavigator::Inserir)->click();
        QAbstractItemModel *model = window.grid()->model();
        const int row = dados().TblPlanoContas().currentIndex();
        QVERIFY(model->setData(model->index(row, 0), 310));
        QVERIFY(model->setData(model->index(row, 1), QStringLiteral("conta de água")));
        QVERIFY(model->setData(model->index(row, 2), QStringLiteral("Saída")));
        window.navigator()->button(RecordNavigator::Salvar)->click();
        // Only the name is put in capitals; the kind keeps its accents and case.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS('|', Codigo, Conta, Tipo) FROM planocontas")).toString(),
                 QStringLiteral("310|CONTA DE ÁGUA|Saída"));
        // The log row keeps the code as reference and first field, and the name already in
        // capitals.
        QCOMPARE(
            scalar(QStringLiteral("SELECT CONCAT_WS('|', Referencia, Campo1, Campo2) FROM log WHERE Tabela = 'TblPlanoContas'"))
                .toString(),
            QStringLiteral("310|310|CONTA DE ÁGUA"));
        // The grid shows the capitals too, so the change is made on the row itself and not only in
        // the database.
        QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("CONTA DE ÁGUA"));
    }

    // An account is saved only with a kind the cash book knows; any other is refused with a
    // message, and the row stays as typed to be put right.
    void theChartOfAccountsKnowsItsKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Entrada") << "Entrada" << true;
        QTest::newRow("Saída") << "Saída" << true;
        QTest::newRow("Composição de Saldo") << "Composição de Saldo" << true;
        QTest::newRow("Despesa") << "Despesa" << false;
        QTest::newRow("Receita") << "Receita" << false;
        QTest::newRow("none") << "" << false;
    }
    // Each data row builds the same account and differs only in its kind.
    void theChartOfAccountsKnowsItsKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        TFrmPlanoContas window(dados(), m_clinic.dialogs);
        window.show();
        window.navigator()->button(RecordNavigator::Inserir)->click();
        QAbstractItemModel *model = window.grid()->model();
        const int row = dados().TblPlanoContas().currentIndex();
        QVERIFY(model->setData(model->index(row, 0), 2100));
        QVERIFY(model->setData(model->index(row, 1), QStringLiteral("ALUGUEL")));
        // The "none" row leaves the kind cell unset instead of writing an empty string into it.
        if (!kind.isEmpty())
            QVERIFY(model->setData(model->index(row, 2), kind));
        window.navigator()->button(RecordNavigator::Salvar)->click();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM planocontas")).toInt(), saved ? 1 : 0);
        QCOMPARE(m_clinic.dialogs.messages(),
                 saved ? QStringList()
                       : QStringList{QStringLiteral("escolha o tipo da conta: Entrada, Saída ou Composição de Saldo")});
        // A refused save leaves the table in edit mode; a saved one leaves it.
        QCOMPARE(dados().TblPlanoContas().isEditing(), !saved);
        if (!saved)
            QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("ALUGUEL"));
        // Cancel is clicked in both cases; for a refused row it drops the typed values before the
        // window goes away.
        window.navigator()->button(RecordNavigator::Cancelar)->click();
    }

    void choosingACashRegister()
    {
        TFrmSelecaoCaixa dialog(dados());
        // exec() blocks in its own event loop, so the checks and the click are queued with a zero
        // timer to run once the dialog is up.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QCOMPARE(test::layoutFaults(&dialog), QStringList());
            QCOMPARE(dialog.list()->count(), 2);
            QCOMPARE(dialog.list()->item(0)->text(), QStringLiteral("Banco"));
            dialog.list()->setCurrentRow(1);
            dialog.findChild<QPushButton *>(QStringLiteral("BtOk"))->click();
        });
        dialog.exec();
        // Row 1 of the list is the reception register, so OK returns its code.
        QCOMPARE(dialog.chosenRegister(), std::optional<qlonglong>(m_clinic.reception));
        // A second run closed without OK must leave no choice, not the earlier one.
        QTimer::singleShot(0, &dialog, &QDialog::reject); // closed without "OK"
        dialog.exec();
        QCOMPARE(dialog.chosenRegister(), std::nullopt);
    }

    // Closing "Selecione o Caixa" without a choice stops the payment that asked for it, and says
    // so: nothing is paid and nothing booked, whichever window pays.
    void aPaymentWithoutARegisterStops_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::newRow("an instalment") << "instalment";
        QTest::newRow("a supplier bill") << "supplier bill";
    }
    void aPaymentWithoutARegisterStops()
    {
        QFETCH(QString, payment);
        // These tables are not emptied by init(), so this test clears them itself.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM parcelas")) &&
                m_clinic.db->exec(QStringLiteral("DELETE FROM fornecedor_pagamentos")) && m_clinic.clearMoney());
        // The dialog is the real one, closed (Esc) as soon as it is up.
        QTimer closer;
        // Every 10 ms the active modal window is checked, and only the register dialog is
        // rejected; any other modal window is left alone.
        connect(&closer, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<TFrmSelecaoCaixa *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start(10);
        if (payment == QLatin1String("instalment")) {
            QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO tratamentos (Tratamento, Paciente, Valor, Total, Finalizado) "
                                                     "VALUES ('Limpeza', %1, 100, 100, 0)")
                                          .arg(m_clinic.maria)));
            const qlonglong treatment = m_clinic.lastId();
            QVERIFY(
                m_clinic.db->exec(QStringLiteral("INSERT INTO parcelas (Tratamento, Parcela, Vencimento, Barras, Valor, Pago) "
                                                 "VALUES (%1, '1/1', '2024-03-10', 'x', 100, 0)")
                                      .arg(treatment)));
            TFrmCarnes window(dados(), m_clinic.dialogs);
            window.show();
            window.chooseTreatment(treatment);
            // lastId() here is the instalment just inserted into parcelas.
            QVERIFY(window.chooseInstalment(m_clinic.lastId()));
            // A yes is queued so the payment goes on past its confirmation to the register choice.
            m_clinic.dialogs.answers << true;
            window.pago();
        } else {
            QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO fornecedores (Nome) VALUES ('Dental Sul')")));
            QVERIFY(m_clinic.db->exec(
                QStringLiteral(
                    "INSERT INTO fornecedor_pagamentos (Fornecedor, Descricao, Valor, Parcela, Vencimento, Pago, Aviso) "
                    "VALUES (%1, 'LUVAS', 150, '1/1', '2024-03-20', 0, 0)")
                    .arg(m_clinic.lastId())));
            TFrmPagamentoFornecedores window(dados(), m_clinic.dialogs);
            window.show();
            window.findChild<QTableView *>(QStringLiteral("GrParcelas"))->selectRow(0);
            // Two yes answers are queued so the supplier payment gets as far as the register
            // choice.
            m_clinic.dialogs.answers << true << true;
            window.paga();
        }
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("nenhum caixa escolhido: o pagamento não foi registrado")});
        // Paid rows from both tables are added, so the check holds whichever branch ran.
        QCOMPARE(scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM parcelas WHERE Pago = 1) + "
                                       "(SELECT COUNT(*) FROM fornecedor_pagamentos WHERE Pago = 1)"))
                     .toInt(),
                 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 0);
    }

    void choosingANameFromTheList()
    {
        QWidget window;
        // The box is given a prefix search and a code-to-name function, both reading the clinic's
        // patients.
        auto *box = new LookupEdit([this](const QString &prefix) { return patientsStartingWith(dados(), prefix, {}); },
                                   [this](qlonglong code) { return patientName(dados(), code); }, &window);
        // A second widget for the focus to move to, so the box can be left.
        auto *next = new QLineEdit(&window);
        next->move(0, 40);
        // -1 is not a code the box would send, so any emitted choice shows up.
        qlonglong chosen = -1;
        connect(box, &LookupEdit::chosen, this, [&chosen](qlonglong code) { chosen = code; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("jo"));
        // Lower-case "jo" offers the name in capitals, and only that one patient.
        QCOMPARE(box->offered(), QStringList{QStringLiteral("JOSÉ DE SOUZA")});
        QAbstractItemView *list = box->completer()->popup();
        QTRY_VERIFY(list->isVisible());
        // Down marks the first offered name and Return takes it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosen, m_clinic.jose);
        QCOMPARE(box->text(), QStringLiteral("JOSÉ DE SOUZA"));
        // A whole name typed and the box left chooses it too; anything else goes back.
        const auto typeAndLeave = [&](const QString &text) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            if (list->isVisible())
                QTest::keyClick(list, Qt::Key_Escape);
            next->setFocus();
        };
        // A whole name in lower case is matched and shown in capitals.
        typeAndLeave(QStringLiteral("maria da silva"));
        QCOMPARE(chosen, m_clinic.maria);
        QCOMPARE(box->text(), QStringLiteral("MARIA DA SILVA"));
        // An unknown name sends no new code and puts the last chosen name back in the box.
        typeAndLeave(QStringLiteral("ninguem"));
        QCOMPARE(chosen, m_clinic.maria);
        QCOMPARE(box->text(), QStringLiteral("MARIA DA SILVA"));
        // Clearing the box and leaving it sends code 0.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        next->setFocus();
        QCOMPARE(chosen, 0);
    }
};

// The class is declared in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TstFinanceTables)
#include "tst_finance_tables.moc"
