// Suppliers and the stock of materials: the bill series and its reminder flag, the payment with its
// cash-book entry in one transaction (and once when two stations pay the same bill), the bill
// filter; withdrawals at the edges of the stock and two stations taking the last units at once;
// the below-minimum list; the stock reports on PDF pages.
#include "finance_fixture.h"

#include "finance/due_accounts.h"
#include "finance/frm_estoque.h"
#include "finance/frm_fornecedores.h"
#include "finance/frm_pagamento_fornecedores.h"
#include "finance/money_reports.h"
#include "finance/receivables.h"
#include "finance/stock.h"
#include "finance/supplier_bills.h"
#include "report_test_support.h"
#include "reports/report_output.h"
#include "widgets/currency_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

namespace {

// Collects the strings of plain text items only, page by page and in item order; rich text items
// are left out.
QStringList texts(const ReportLayout &layout)
{
    QStringList out;
    for (const LayoutPage &page : layout.pages)
        for (const LayoutItem &item : page.items)
            if (const auto *text = std::get_if<TextItem>(&item))
                out << text->text;
    return out;
}

template <typename T>
T *child(QWidget &window, const char *name)
{
    // findChild searches every level below window by objectName and returns null when no child of
    // type T has that name.
    return window.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TstSuppliersStock : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    qlonglong m_dental = 0; // supplier "Dental Sul"
    qlonglong m_orto = 0;   // supplier "Orto Norte"
    qlonglong m_gloves = 0; // material, 10 in stock, minimum 5, Dental Sul
    // Layouts caught by the reports' preview hooks instead of being shown; init empties it.
    QList<ReportLayout> m_previews;
    // Holds the PDF written by theStockReportsOnTheirPages; the directory is removed when the test
    // object is destroyed.
    QTemporaryDir m_folder;
    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }

    // A second data module on its own connection to the same database, owned by the caller, so
    // that each thread in the concurrency tests writes through its own; the user name tells the
    // stations apart.
    std::unique_ptr<TDmDados> station(test::ScriptedDialogs &dialogs, const QString &user)
    {
        auto own = std::make_unique<TDmDados>(InstallationSettings::load(), dialogs, m_clinic.clock);
        own->openWith(m_clinic.db->settings());
        own->session().CurrentUserName = user;
        own->session().CurrentUserLevel = 10;
        return own;
    }
    qlonglong addBill(qlonglong supplier, const QString &due, int reminder, const QString &value = QStringLiteral("150"))
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(
            QStringLiteral("INSERT INTO fornecedor_pagamentos (Fornecedor, Descricao, Valor, Parcela, Vencimento, Pago, Aviso) "
                           "VALUES (?, 'LUVAS', ?, '1/1', ?, 0, ?)"));
        q.addBindValue(supplier);
        q.addBindValue(value.toDouble());
        q.addBindValue(QDate::fromString(due, Qt::ISODate));
        q.addBindValue(reminder);
        // The new bill's Codigo, or 0 when the INSERT fails.
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // Fills the stock window as a user would and then calls its withdrawal action; the person
    // responsible is always the one named below.
    void run(TFrmEstoque &window, const QString &material, const QString &quantity, const QString &date)
    {
        auto *list = child<QComboBox>(window, "CbMaterial");
        // A material not in the list gives index -1, which leaves no material selected.
        list->setCurrentIndex(list->findText(material));
        auto *amount = child<CurrencyEdit>(window, "EdQuantidade");
        amount->setText(quantity);
        child<QComboBox>(window, "CbResponsavel")
            ->setCurrentIndex(child<QComboBox>(window, "CbResponsavel")->findText(QStringLiteral("Carla Recepção")));
        child<QLineEdit>(window, "EdData")->setText(date);
        window.retirar();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_clinic.setUp(QStringLiteral("suppliers_stock")), qPrintable(m_clinic.error()));
        // The suppliers are inserted once for the whole case and init never deletes them, so both
        // codes stay valid in every test.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO fornecedores (Nome) VALUES ('Dental Sul'), ('Orto Norte')")));
        m_dental = scalar(QStringLiteral("SELECT Codigo FROM fornecedores WHERE Nome = 'Dental Sul'")).toLongLong();
        m_orto = scalar(QStringLiteral("SELECT Codigo FROM fornecedores WHERE Nome = 'Orto Norte'")).toLongLong();
    }
    void init()
    {
        // Every test starts from the same stock: no bills or withdrawals, and one material, LUVAS,
        // with 10 in stock and a minimum of 5, from the first supplier.
        QVERIFY(m_clinic.clearMoney());
        for (const char *table : {"fornecedor_pagamentos", "estoque", "materiais"})
            QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO materiais (Nome, Estoque, Minimo, Fornecedor) VALUES "
                                                 "('LUVAS', 10, 5, %1)")
                                      .arg(m_dental)));
        m_gloves = scalar(QStringLiteral("SELECT Codigo FROM materiais WHERE Nome = 'LUVAS'")).toLongLong();
        m_clinic.loginAsReceptionist();
        m_clinic.dialogs.clear();
        // Queued answers are emptied separately, so a yes left over by a failed test is not
        // consumed by the next one.
        m_clinic.dialogs.answers.clear();
        m_previews.clear();
    }

    // The register windows of suppliers and materials: "Novo" and "Salvar" store what was typed,
    // "Editar" and "Salvar" change it, "Excluir" after its question removes it.
    void theRegistersStoreChangeAndRemoveARecord_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("suppliers") << "fornecedores";
        QTest::newRow("materials") << "materiais";
    }
    void theRegistersStoreChangeAndRemoveARecord()
    {
        QFETCH(QString, table);
        std::unique_ptr<QDialog> window;
        // Both windows are driven through the same buttons and name box, so one body serves either
        // table.
        if (table == QLatin1String("fornecedores"))
            window = std::make_unique<TFrmFornecedores>(dados(), m_clinic.dialogs);
        else
            window = std::make_unique<TFrmMateriais>(dados(), m_clinic.dialogs);
        window->show();
        const auto count = [&](const QString &name) {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Nome = '%2'").arg(table, name)).toInt();
        };
        // selectAll before keyClicks makes the typed text replace what the box held. A failed
        // QVERIFY here only returns from the lambda.
        const auto type = [&](const QString &text) {
            auto *name = child<QLineEdit>(*window, "EdNome");
            QVERIFY(name);
            name->selectAll();
            QTest::keyClicks(name, text);
        };
        child<QPushButton>(*window, "BtNovo")->click();
        type(QStringLiteral("NOVO REGISTRO"));
        child<QPushButton>(*window, "BtSalvar")->click();
        QCOMPARE(count(QStringLiteral("NOVO REGISTRO")), 1);
        child<QPushButton>(*window, "BtEditar")->click();
        type(QStringLiteral("REGISTRO ALTERADO"));
        child<QPushButton>(*window, "BtSalvar")->click();
        QCOMPARE(count(QStringLiteral("NOVO REGISTRO")), 0);
        QCOMPARE(count(QStringLiteral("REGISTRO ALTERADO")), 1);
        // The yes for the deletion's question.
        m_clinic.dialogs.answers.enqueue(true);
        child<QPushButton>(*window, "BtExcluir")->click();
        QCOMPARE(count(QStringLiteral("REGISTRO ALTERADO")), 0);
        window->hide();
    }

    void aBillSeriesNeedsASupplierAndKeepsTheReminderChoice()
    {
        TFrmPagamentoFornecedores window(dados(), m_clinic.dialogs);
        window.show();
        child<CurrencyEdit>(window, "EdValor")->setText(QStringLiteral("300"));
        child<CurrencyEdit>(window, "EdNumParcelas")->setText(QStringLiteral("3"));
        // setText does not emit editingFinished, so it is invoked by hand to make the window
        // divide 300 into 3 instalments of 100.
        QMetaObject::invokeMethod(child<CurrencyEdit>(window, "EdNumParcelas"), "editingFinished");
        QCOMPARE(child<CurrencyEdit>(window, "EdValorParcelas")->value(), Money::fromWhole(100));
        child<CurrencyEdit>(window, "EdDiaVenc")->setText(QStringLiteral("31"));
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("01/2024"));
        child<QLineEdit>(window, "EdDescricao")->setText(QStringLiteral("AUTOCLAVE"));
        // No supplier has been chosen yet: only the message appears and nothing is saved.
        window.gerar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("informe o fornecedor")});
        auto *supplier = child<QComboBox>(window, "CbFornecedor");
        supplier->setCurrentIndex(supplier->findText(QStringLiteral("Dental Sul")));
        child<QCheckBox>(window, "CkLembrete")->setChecked(false);
        // The yes for the confirmation that gerar asks for.
        m_clinic.dialogs.answers << true;
        window.gerar();
        // Due day 31 is kept in the months that have it and lowered to the 28th in February; Aviso
        // is 0 on every bill because the reminder box was cleared before generating.
        QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Parcela, ' ', Vencimento, ' ', Valor, ' ', Aviso, ' ', Pago) "
                                       "ORDER BY Vencimento SEPARATOR '|') FROM fornecedor_pagamentos"))
                     .toString(),
                 QStringLiteral("1/3 2024-01-31 100 0 0|2/3 2024-02-28 100 0 0|3/3 2024-03-31 100 0 0"));
        QCOMPARE(child<QTableView>(window, "GrParcelas")->model()->rowCount(), 3);
        // Not in the alert until "Aviso" switches it on.
        const DueAccountsReader reception{10, false, 0};
        // Read as of 26 January, five days before the first bill falls due.
        const DueAccounts before = readDueAccounts(m_clinic.db->settings(), reception, QDate(2024, 1, 26));
        QVERIFY(before.bills.lines.isEmpty());
        child<QTableView>(window, "GrParcelas")->selectRow(0);
        m_clinic.dialogs.answers << true;
        // aviso, after its question, switches the reminder on for the selected first bill only.
        window.aviso();
        const DueAccounts after = readDueAccounts(m_clinic.db->settings(), reception, QDate(2024, 1, 26));
        QCOMPARE(after.bills.lines.size(), 1);
        QCOMPARE(after.bills.lines[0].due, QDate(2024, 1, 31));
        QCOMPARE(after.bills.lines[0].text, QStringLiteral("AUTOCLAVE"));
        QCOMPARE(after.bills.lines[0].value, Money::fromWhole(100));
        // Bad inputs: the message, nothing saved.
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("13/2024"));
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parâmetros incorretos.  tente de novo.")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor_pagamentos")).toInt(), 3);
        // A bill the server refuses takes the whole series with it: none of it is kept.
        const auto dropTrigger =
            qScopeGuard([this] { m_clinic.db->exec(QStringLiteral("DROP TRIGGER IF EXISTS fornecedor_recusa")); });
        // Only the third bill is refused, so the first two would be kept if the series were not
        // written as one.
        QVERIFY(m_clinic.db->exec(QStringLiteral("CREATE TRIGGER fornecedor_recusa BEFORE INSERT ON fornecedor_pagamentos "
                                                 "FOR EACH ROW BEGIN IF NEW.Parcela = '3/3' THEN SIGNAL SQLSTATE '45000' "
                                                 "SET MESSAGE_TEXT = 'recusada'; END IF; END")));
        // A valid start month, so the refused bill is the only failure; the window shows the same
        // message it shows for bad parameters.
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("06/2024"));
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parâmetros incorretos.  tente de novo.")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedor_pagamentos")).toInt(), 3);
        // The grid still shows only the first series.
        QCOMPARE(child<QTableView>(window, "GrParcelas")->model()->rowCount(), 3);
    }

    void payingABillBooksItsEntryOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("book");
        QTest::newRow("booked in the cash book") << true;
        QTest::newRow("not booked") << false;
    }
    void payingABillBooksItsEntryOnlyWhenAsked()
    {
        QFETCH(bool, book);
        const qlonglong bill = addBill(m_dental, QStringLiteral("2024-03-20"), 1);
        TFrmPagamentoFornecedores window(dados(), m_clinic.dialogs);
        // Replaces the choice of register with the bank register, so no dialog opens.
        window.chooseRegister = [this] { return std::optional<qlonglong>(m_clinic.bank); };
        window.show();
        child<QTableView>(window, "GrParcelas")->selectRow(0);
        // The first answer confirms the payment; the second says whether to book it in the cash
        // book.
        m_clinic.dialogs.answers << true << book;
        window.paga();
        QCOMPARE(scalar(QStringLiteral("SELECT Pago FROM fornecedor_pagamentos WHERE Codigo = %1").arg(bill)).toInt(), 1);
        QCOMPARE(m_clinic.dialogs.questions(),
                 (QStringList{QStringLiteral("posso confirmar o pagamento?"),
                              QStringLiteral("posso realizar o lançamento deste pagamento no caixa?")}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), book ? 1 : 0);
        // The date and time come from the fixture's clock, not from the bill's due date, and the
        // register is the one chooseRegister returned.
        if (book)
            QCOMPARE(
                scalar(QStringLiteral("SELECT CONCAT(Descricao, '|', Valor, '|', Entrada, '|', Data, '|', Caixa, '|', "
                                      "Usuario, '|', Hora) FROM financeiro"))
                    .toString(),
                QStringLiteral("[pagamento a fornecedor] LUVAS|150|0|2024-03-15|%1|Carla Recepção|10:20:30").arg(m_clinic.bank));
        // The paid bill is still listed after the payment.
        QCOMPARE(child<QTableView>(window, "GrParcelas")->model()->rowCount(), 1);
    }

    void aBillIsPaidOnceWhenTwoStationsPayIt()
    {
        const qlonglong bill = addBill(m_dental, QStringLiteral("2024-03-20"), 1);
        // Both threads wait at the latch after building their stations, so the two pay calls start
        // together.
        std::latch ready(2);
        SupplierBills::PaymentResult results[2];
        const auto pay = [&](int index) {
            // Each thread builds its own dialogs and data module, and both are destroyed when the
            // thread ends.
            test::ScriptedDialogs dialogs;
            auto own = station(dialogs, QStringLiteral("Estação %1").arg(index));
            SupplierBills bills(*own);
            ready.arrive_and_wait();
            results[index] = bills.pay(bill, m_clinic.reception);
        };
        std::thread first(pay, 0);
        std::thread second(pay, 1);
        first.join();
        second.join();
        // Exactly one payment goes through; the other finds the bill already paid.
        QCOMPARE(int(results[0] == SupplierBills::PaymentResult::Done) + int(results[1] == SupplierBills::PaymentResult::Done),
                 1);
        QCOMPARE(int(results[0] == SupplierBills::PaymentResult::AlreadyPaid) +
                     int(results[1] == SupplierBills::PaymentResult::AlreadyPaid),
                 1);
        // So the cash book has one entry, not two.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 1);
    }

    void theFilterBySupplierAndLimpar()
    {
        addBill(m_dental, QStringLiteral("2024-03-20"), 1);
        addBill(m_orto, QStringLiteral("2024-04-20"), 1);
        // The third bill has its reminder off, yet the grid still lists it.
        addBill(m_orto, QStringLiteral("2024-05-20"), 0);
        TFrmPagamentoFornecedores window(dados(), m_clinic.dialogs);
        window.show();
        auto *grid = child<QTableView>(window, "GrParcelas");
        QCOMPARE(grid->model()->rowCount(), 3);
        auto *supplier = child<QComboBox>(window, "CbFiltroFornecedor");
        supplier->setCurrentIndex(supplier->findText(QStringLiteral("Orto Norte")));
        window.filtrar();
        QCOMPARE(grid->model()->rowCount(), 2);
        // With both paid and not paid ticked, the grid is empty, as the next check expects.
        child<QCheckBox>(window, "CkPaga")->setChecked(true);
        child<QCheckBox>(window, "CkNaoPaga")->setChecked(true);
        window.filtrar();
        QCOMPARE(grid->model()->rowCount(), 0);
        // There is no 31 February, so the filter fails with its message.
        child<QLineEdit>(window, "EdVencimentoDe")->setText(QStringLiteral("31/02/2024"));
        window.filtrar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("erro ao aplicar o filtro.  tente novamente")});
        // limpar drops every filter and shows all three bills again.
        window.limpar();
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    void withdrawals_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("left");
        QTest::addColumn<int>("rows");
        // The three messages the window can show; each data row expects exactly one of them.
        const QString done = QStringLiteral("baixa realizada com sucesso");
        const QString tooMuch = QStringLiteral("quantidade solicitada é maior do que o estoque.  processo abortado");
        const QString failed = QStringLiteral("erro ao realizar a baixa no estoque");
        // Taking the whole stock is allowed and leaves 0.
        QTest::newRow("all of it") << "LUVAS"
                                   << "10"
                                   << "15/03/2024" << done << 0.0 << 1;
        // Decimal comma: 10,01 is a hundredth over the 10 in stock, so it is refused and nothing
        // changes.
        QTest::newRow("a hundredth more") << "LUVAS"
                                          << "10,01"
                                          << "15/03/2024" << tooMuch << 10.0 << 0;
        QTest::newRow("part, with decimals") << "LUVAS"
                                             << "2,5"
                                             << "15/03/2024" << done << 7.5 << 1;
        // A zero quantity still counts as a withdrawal and writes a row.
        QTest::newRow("zero") << "LUVAS"
                              << "0"
                              << "15/03/2024" << done << 10.0 << 1;
        // With no material chosen, a positive quantity is reported as more than the stock, while
        // zero gives the failure message.
        QTest::newRow("no material") << ""
                                     << "1"
                                     << "15/03/2024" << tooMuch << 10.0 << 0;
        QTest::newRow("no material, zero") << ""
                                           << "0"
                                           << "15/03/2024" << failed << 10.0 << 0;
        // There is no 31 February, so nothing is written.
        QTest::newRow("a date that does not exist") << "LUVAS"
                                                    << "1"
                                                    << "31/02/2024" << failed << 10.0 << 0;
    }
    void withdrawals()
    {
        QFETCH(QString, material);
        QFETCH(QString, quantity);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(double, left);
        QFETCH(int, rows);
        TFrmEstoque window(dados(), m_clinic.dialogs);
        window.show();
        // The yes for the confirmation question.
        m_clinic.dialogs.answers << true;
        run(window, material, quantity, date);
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{message});
        QCOMPARE(scalar(QStringLiteral("SELECT Estoque FROM materiais")).toDouble(), left);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque")).toInt(), rows);
        if (rows == 1)
            QCOMPARE(scalar(QStringLiteral(
                                "SELECT CONCAT(Material, '|', Quantidade, '|', Data, '|', Hora, '|', Usuario) FROM estoque"))
                         .toString(),
                     QStringLiteral("%1|%2|2024-03-15|10:20:30|Carla Recepção").arg(m_gloves).arg(10.0 - left));
        // Refused for too much: the boxes keep what was typed; otherwise they are emptied, the date kept.
        const bool kept = message.startsWith(QStringLiteral("quantidade"));
        QCOMPARE(child<QComboBox>(window, "CbMaterial")->currentText(), kept ? material : QString());
        // In every data row, the date box keeps the typed date.
        QCOMPARE(child<QLineEdit>(window, "EdData")->text(), date);
    }

    void answeringNoEmptiesTheBoxesAndChangesNothing()
    {
        TFrmEstoque window(dados(), m_clinic.dialogs);
        window.show();
        // No to the confirmation question.
        m_clinic.dialogs.answers << false;
        run(window, QStringLiteral("LUVAS"), QStringLiteral("3"), QStringLiteral("15/03/2024"));
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("confirma a retirada do estoque?")});
        QCOMPARE(child<QComboBox>(window, "CbMaterial")->currentText(), QString());
        QCOMPARE(child<QComboBox>(window, "CbResponsavel")->currentText(), QString());
        QCOMPARE(child<CurrencyEdit>(window, "EdQuantidade")->text(), QString());
        // The date is kept even when the answer is no.
        QCOMPARE(child<QLineEdit>(window, "EdData")->text(), QStringLiteral("15/03/2024"));
        QCOMPARE(scalar(QStringLiteral("SELECT Estoque FROM materiais")).toDouble(), 10.0);
        // Anyone can be the one who took it, health professional or not.
        QVERIFY(child<QComboBox>(window, "CbResponsavel")->findText(QStringLiteral("Carla Recepção")) >= 0);
    }

    void twoStationsTakingTheLastUnitsAtOnce()
    {
        std::latch ready(2);
        // Each station takes 6 of the 10, so both cannot succeed.
        WithdrawalResult results[2];
        const auto take = [&](int index) {
            test::ScriptedDialogs dialogs;
            auto own = station(dialogs, QStringLiteral("Estação %1").arg(index));
            Stock stock(*own);
            ready.arrive_and_wait();
            // Each thread's withdrawal runs on its own connection.
            results[index] = stock.withdraw({m_gloves, Money::fromWhole(6), QStringLiteral("15/03/2024"), QStringLiteral("Ana")});
        };
        std::thread first(take, 0);
        std::thread second(take, 1);
        first.join();
        second.join();
        // One succeeds and the other finds too little stock: 10 - 6 leaves 4, with one withdrawal
        // row.
        QCOMPARE(int(results[0] == WithdrawalResult::Done) + int(results[1] == WithdrawalResult::Done), 1);
        QCOMPARE(int(results[0] == WithdrawalResult::MoreThanInStock) + int(results[1] == WithdrawalResult::MoreThanInStock), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Estoque FROM materiais")).toDouble(), 4.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM estoque")).toInt(), 1);
        // The withdrawal and the material's save are in the audit log.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log")).toInt(), 2);
    }

    // A withdrawal writes through table objects of its own: the shared materials keep their
    // current row and what is being typed into it, and the audit log has the withdrawal's lines.
    void aWithdrawalLeavesTheSharedMaterialsAsTheyAre()
    {
        // ALGODÃO gives the shared table object a row other than LUVAS to sit on.
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("INSERT INTO materiais (Nome, Estoque, Minimo, Fornecedor) VALUES ('ALGODÃO', 2, 5, %1)").arg(m_dental)));
        // The log is emptied, so the count below holds only the withdrawal's lines.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM log")));
        TableObject &materials = dados().TblMateriais();
        materials.refresh();
        QVERIFY(materials.locate(QStringLiteral("Nome"), QStringLiteral("ALGODÃO")));
        // Leaves an unsaved change to Minimo on the shared object while the withdrawal runs.
        QVERIFY(materials.edit());
        QVERIFY(materials.setValue(QStringLiteral("Minimo"), 7));
        // Withdraws 3 LUVAS through the same data module that holds the pending edit.
        QCOMPARE(Stock(dados()).withdraw({m_gloves, Money::fromWhole(3), QStringLiteral("15/03/2024"), QStringLiteral("Ana")}),
                 WithdrawalResult::Done);
        QVERIFY(materials.isEditing());
        QCOMPARE(materials.value(QStringLiteral("Nome")).toString(), QStringLiteral("ALGODÃO"));
        QCOMPARE(materials.value(QStringLiteral("Minimo")).toInt(), 7);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela IN ('TblMateriais', 'TblEstoque')")).toInt(), 2);
        // Posting afterwards saves only ALGODÃO's change; LUVAS keeps the 7 the withdrawal left.
        QVERIFY(materials.post());
        QCOMPARE(scalar(QStringLiteral("SELECT Estoque FROM materiais WHERE Codigo = %1").arg(m_gloves)).toDouble(), 7.0);
        QCOMPARE(scalar(QStringLiteral("SELECT Minimo FROM materiais WHERE Nome = 'ALGODÃO'")).toInt(), 7);
    }

    void belowMinimum()
    {
        // GAZE names supplier 9999, which does not exist; BROCAS is exactly at its minimum; FIO
        // belongs to the second supplier.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO materiais (Nome, Estoque, Minimo, Fornecedor) VALUES "
                                                 "('ALGODÃO', 2, 5, %1), ('BROCAS', 5, 5, %1), ('GAZE', 1, 9, 9999), "
                                                 "('FIO', 3, 4, %2)")
                                      .arg(m_dental)
                                      .arg(m_orto)));
        Stock stock(dados());
        // Formats each line as name, stock, difference and supplier; value() throws if lowStock
        // returned no list.
        const auto names = [](const std::optional<QList<Stock::LowLine>> &lines) {
            QStringList out;
            for (const auto &l : lines.value())
                out << QStringLiteral("%1 %2 %3 %4").arg(l.material).arg(l.inStock).arg(l.difference).arg(l.supplier);
            return out;
        };
        // The difference is stock minus minimum (2 - 5 = -3, 3 - 4 = -1). Supplier 0 with true
        // lists every supplier's materials below their minimum: BROCAS, at its minimum, is out,
        // and so is GAZE, whose supplier does not exist.
        QCOMPARE(names(stock.lowStock(0, true)), (QStringList{"ALGODÃO 2 -3 Dental Sul", "FIO 3 -1 Orto Norte"}));
        QCOMPARE(names(stock.lowStock(m_dental, true)), QStringList{"ALGODÃO 2 -3 Dental Sul"});
        // With false, every material of the supplier is listed whatever its stock: 5 - 5 = 0 and
        // 10 - 5 = 5.
        QCOMPARE(names(stock.lowStock(m_dental, false)),
                 (QStringList{"ALGODÃO 2 -3 Dental Sul", "BROCAS 5 0 Dental Sul", "LUVAS 10 5 Dental Sul"}));
    }

    void theStockReportsOnTheirPages()
    {
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("INSERT INTO materiais (Nome, Estoque, Minimo, Fornecedor) VALUES ('ALGODÃO', 2, 5, %1)")
                .arg(m_dental)));
        // The second withdrawal names material 987654, which is not in materiais, yet the report
        // still prints its user.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO estoque (Material, Quantidade, Data, Hora, Usuario) VALUES "
                                                 "(%1, 2.5, '2024-03-10', '09:15:00', 'Carla Recepção'), "
                                                 "(987654, 1, '2024-03-11', '10:00:00', 'Ana')")
                                      .arg(m_gloves)));
        TFrmRelEstoque withdrawals(dados(), m_clinic.dialogs);
        // The preview hook keeps the laid-out pages instead of showing a window.
        withdrawals.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        child<QLineEdit>(withdrawals, "EdDe")->setText(QStringLiteral("01/03/2024"));
        child<QLineEdit>(withdrawals, "EdAte")->setText(QStringLiteral("31/03/2024"));
        withdrawals.ok();
        TFrmBaixa low(dados(), m_clinic.dialogs);
        low.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        low.show();
        // Below the minimum only, so LUVAS, with 10 in stock against a minimum of 5, is left out.
        child<QCheckBox>(low, "CkAbaixo")->setChecked(true);
        low.ok();
        // One layout from each report.
        QCOMPARE(m_previews.size(), 2);
        const QStringList first = texts(m_previews[0]);
        for (const char *t :
             {"Material", "Quantidade", "Data", "Hora", "Retirado por", "LUVAS", "2,5", "10/03/2024", "09:15", "Ana"})
            QVERIFY2(first.contains(QString::fromUtf8(t)), t);
        const QStringList second = texts(m_previews[1]);
        for (const char *t :
             {"Em Estoque", "Fornecedor", "Diferença entre qtde aceitável e estoque real", "ALGODÃO", "-3", "Dental Sul"})
            QVERIFY2(second.contains(QString::fromUtf8(t)), t);
        QVERIFY(!second.contains(QStringLiteral("LUVAS")));
        // On the page: landscape, the columns left to right on one line.
        const QString pdf = m_folder.filePath(QStringLiteral("baixa.pdf"));
        QVERIFY(writePdf(m_previews[1], pdf));
        std::vector<testing::PdfPage> pages;
        // The word boxes of the written PDF, with each page's size returned through pages.
        const auto words = testing::pdfWords(pdf, &pages);
        QCOMPARE(pages.size(), size_t(1));
        QVERIFY(pages[0].widthMm > pages[0].heightMm);
        // The box of the first word with that text, or an empty QRectF, which is not valid, when
        // none matches.
        const auto at = [&words](const QString &text) {
            for (const auto &w : words)
                if (w.text == text)
                    return w.box;
            return QRectF();
        };
        QVERIFY(at(QStringLiteral("ALGODÃO")).isValid());
        // "Sul" is the last word of the supplier's name, in the last column.
        QVERIFY(at(QStringLiteral("ALGODÃO")).left() < at(QStringLiteral("Sul")).left());
        // On the same line: the two tops differ by less than 1.
        QVERIFY(qAbs(at(QStringLiteral("ALGODÃO")).top() - at(QStringLiteral("-3")).top()) < 1.0);
        // Bad dates: the message and no report.
        child<QLineEdit>(withdrawals, "EdAte")->setText(QStringLiteral("32/03/2024"));
        withdrawals.ok();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parâmetros errados")});
        // No new preview was made.
        QCOMPARE(m_previews.size(), 2);
        // Set this variable to a folder to keep a copy of the PDF to look at by hand.
        if (qEnvironmentVariableIsSet("QUELVARA_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("QUELVARA_KEEP_PDF") + QStringLiteral("/baixa.pdf"));
    }
};

QTEST_MAIN(TstSuppliersStock)
#include "tst_suppliers_stock.moc"
