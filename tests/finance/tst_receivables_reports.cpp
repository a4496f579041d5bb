// Receivables and the due-date notice, the period report and the commissions: the receivable series,
// written whole or not at all; the grid's editing; the filter and the name completion; the notice's days and readers, read
// once off the interface thread into a window that leaves the keyboard where it was; the synthetic sums against the analytic
// lines; commissions on split entries and their rounding; the reports on their PDF pages.
#include "dropping_proxy.h"
#include "finance_fixture.h"

#include "finance/cash_book.h"
#include "finance/due_accounts_window.h"
#include "finance/frm_periodo.h"
#include "finance/frm_receber.h"
#include "finance/lookups.h"
#include "finance/money_reports.h"
#include "finance/receivables.h"
#include "report_test_support.h"
#include "reports/report.h"
#include "reports/report_output.h"
#include "reports/streamed_rows.h"
#include "widgets/currency_edit.h"
#include "widgets/record_toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;

namespace {

const QDate Today(2024, 3, 15);

// Collects the text of each TextItem on a page in item order; other kinds of layout item are
// skipped, since std::get_if yields null for them. Tests search these lists with contains, so an
// expected value must be one whole text item to be found.
QStringList texts(const LayoutPage &page)
{
    QStringList out;
    for (const LayoutItem &item : page.items)
        if (const auto *text = std::get_if<TextItem>(&item))
            out << text->text;
    return out;
}

// Flattens every page's texts in page order, so a check against the whole layout cannot tell which
// page a text came from.
QStringList texts(const ReportLayout &layout)
{
    QStringList out;
    for (const LayoutPage &page : layout.pages)
        out << texts(page);
    return out;
}

// Looks a widget up by objectName and type. The tests dereference the result without checking it,
// so each name passed must match a child of that type in the window.
template <typename T>
T *child(QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// One FinanceClinic is set up once for the whole run and shared by every test function. init()
// clears the money tables, receivables and supplier payments before each function and each data
// row, so no row written by one test reaches the next.
class TstReceivablesReports : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // Layouts captured by the preview hooks that tests install in place of a preview window. It is
    // cleared in init, so an index such as [1] counts the previews made within the current test.
    QList<ReportLayout> m_previews;
    // Holds the commissions PDF. With QTemporaryDir's default auto-removal, the folder and its
    // file go when the test object is destroyed.
    QTemporaryDir m_folder;
    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }

    // Inserts one receivable straight into the table, bypassing any window. Data is fixed at
    // 2024-03-01, Valor at 80.5, Parcela at '1/1' and Aviso at 0. Two such rows therefore total
    // 161,00, which is the figure several checks expect. The due date is given as an ISO string;
    // kind defaults to an empty Especie.
    void addReceivable(const QString &name, const QString &due, int paid, const QString &kind = {})
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO receber (Nome, Data, Vencimento, Valor, Parcela, Pago, Aviso, Especie) "
                                 "VALUES (?, '2024-03-01', ?, 80.5, '1/1', ?, 0, ?)"));
        q.addBindValue(name);
        q.addBindValue(QDate::fromString(due, Qt::ISODate));
        q.addBindValue(paid);
        q.addBindValue(kind);
        QVERIFY(q.exec());
    }
    // Books one cash-book entry through the fixture, on the reception register unless cashRegister
    // is non-zero. A patient is attached by a separate UPDATE only when patient is non-zero, so 0
    // means none.
    void book(const QDate &date, bool income, const QString &value, qlonglong specialist, const QString &description,
              qlonglong patient = 0, qlonglong cashRegister = 0)
    {
        const qlonglong entry =
            m_clinic.addEntry(cashRegister ? cashRegister : m_clinic.reception, date, income, value, specialist, description);
        // addEntry must return the new row's key, because the follow-up UPDATE targets it by
        // Codigo.
        QVERIFY(entry > 0);
        if (patient)
            QVERIFY(m_clinic.db->exec(
                QStringLiteral("UPDATE financeiro SET Paciente = %1 WHERE Codigo = %2").arg(patient).arg(entry)));
    }
    // The whole of March 2024 on the reception register. Direction keeps its default, so callers
    // change only what they test.
    PeriodChoice march() const
    {
        PeriodChoice c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        c.cashRegister = m_clinic.reception;
        return c;
    }

    // Fills the series boxes: 3 instalments of 100 from January 2024, due on the 10th.
    static void fillSeries(TFrmReceber &window)
    {
        // Four decimal units are used by Money: with 100 and 3, the instalment box later shows
        // 33,3333.
        child<CurrencyEdit>(window, "EdValor")->setText(QStringLiteral("100"));
        child<CurrencyEdit>(window, "EdNumParcelas")->setText(QStringLiteral("3"));
        // Emitting editingFinished stands in for the user leaving the box. That is what makes the
        // window recompute the instalment value from the total and the count.
        QMetaObject::invokeMethod(child<CurrencyEdit>(window, "EdNumParcelas"), "editingFinished");
        child<CurrencyEdit>(window, "EdDiaVenc")->setText(QStringLiteral("10"));
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("01/2024"));
        child<QLineEdit>(window, "EdNome")->setText(QStringLiteral("JOÃO DEVEDOR"));
    }
    // Types into the editor the grid opened on its current cell, as a person would.
    static void typeInCell(QTableView *grid, int column, const QString &text)
    {
        // Keeps the current row and moves to the requested column, so successive calls fill cells
        // of the same record.
        const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), column);
        grid->setCurrentIndex(cell);
        // The opened editor takes the focus, and that is how it is found on the next line. For
        // this to work the window must already be shown.
        grid->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(grid->focusWidget());
        QVERIFY(editor);
        // Selecting first makes the typed text replace the cell's old value instead of being
        // appended to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    QString storedReceivables()
    {
        // One "Nome Vencimento Valor" entry per row in insertion order, joined by '|', with values
        // at two decimals (80.5 gives 80.50). An empty table yields a null GROUP_CONCAT, which
        // reads as an empty string.
        return scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', Nome, Vencimento, ROUND(Valor, 2)) ORDER BY Codigo "
                                     "SEPARATOR '|') FROM receber"))
            .toString();
    }

private Q_SLOTS:
    // Runs once. If setup fails, the fixture's error text is shown and the rest of the run does
    // not start.
    void initTestCase() { QVERIFY2(m_clinic.setUp(QStringLiteral("receivables_reports")), qPrintable(m_clinic.error())); }
    void init()
    {
        QVERIFY(m_clinic.clearMoney());
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM receber")));
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM fornecedor_pagamentos")));
        // Level 7 for the receivables module is the threshold the notice test relies on: its level
        // 6 row loses receivables, while its level 10 rows keep them.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE niveis SET Nivel = 7 WHERE Modulo = 'contas a receber'")));
        // Logging in again undoes any loginAsAna left by an earlier test.
        m_clinic.loginAsReceptionist();
        m_clinic.dialogs.clear();
        // Both the recorded dialogs and any queued but unused answers are dropped, so each test
        // starts with no pending yes/no replies.
        m_clinic.dialogs.answers.clear();
        m_previews.clear();
    }

    // 100 over three instalments shows 33,3333 per instalment. The stored rows are 33,34 + 33,33 +
    // 33,33, so the first takes the leftover cent and the series sums to exactly 100,00. Due day
    // 30 gives 30 January and 30 March, while February's instalment lands on the 28th. Every row
    // carries the generation day, 2024-03-15, as its Data, and also the chosen kind, description
    // and specialist.
    void aReceivableSeries()
    {
        TFrmReceber window(dados(), m_clinic.dialogs);
        window.show();
        child<CurrencyEdit>(window, "EdValor")->setText(QStringLiteral("100"));
        child<CurrencyEdit>(window, "EdNumParcelas")->setText(QStringLiteral("3"));
        QMetaObject::invokeMethod(child<CurrencyEdit>(window, "EdNumParcelas"), "editingFinished");
        QCOMPARE(child<CurrencyEdit>(window, "EdValorParcelas")->value(), Money::fromUnits(333333));
        child<CurrencyEdit>(window, "EdDiaVenc")->setText(QStringLiteral("30"));
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("01/2024"));
        child<QLineEdit>(window, "EdNome")->setText(QStringLiteral("JOÃO DEVEDOR"));
        child<QLineEdit>(window, "EdDescricao")->setText(QStringLiteral("ACORDO"));
        auto *kind = child<QComboBox>(window, "CbEspecie");
        kind->setCurrentIndex(kind->findText(QStringLiteral("Cheque pré-datado")));
        auto *specialist = child<QComboBox>(window, "CbEspecialista");
        specialist->setCurrentIndex(specialist->findText(QStringLiteral("Dr. Bruno Reis")));
        // gerar asks a yes/no question before writing. This queued true answers it; only the
        // outcome message is recorded in messages().
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parcelas geradas com sucesso")});
        QCOMPARE(
            scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', Nome, Data, Vencimento, ROUND(Valor, 4), Parcela, Pago, "
                                  "Aviso, Especie, Descricao, Especialista = %1) ORDER BY Vencimento SEPARATOR '|') FROM receber")
                       .arg(m_clinic.bruno))
                .toString(),
            QStringLiteral("JOÃO DEVEDOR 2024-03-15 2024-01-30 33.3400 1/3 0 0 Cheque pré-datado ACORDO 1|"
                           "JOÃO DEVEDOR 2024-03-15 2024-02-28 33.3300 2/3 0 0 Cheque pré-datado ACORDO 1|"
                           "JOÃO DEVEDOR 2024-03-15 2024-03-30 33.3300 3/3 0 0 Cheque pré-datado ACORDO 1"));
        // The grid shows the freshly written instalments without needing a reload.
        QCOMPARE(child<QTableView>(window, "GrLancamentos")->model()->rowCount(), 3);
        // A start that is no month: the message, the series saved before stays.
        child<QLineEdit>(window, "EdInicio")->setText(QStringLiteral("00/2024"));
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers << true;
        window.gerar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("parâmetros incorretos.  tente de novo.")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM receber")).toInt(), 3);
    }

    // The series is written in one transaction: a save refused by the server or a connection
    // lost in the middle leaves none of it; a commit whose answer was lost is learned, not
    // repeated.
    void aSeriesIsWrittenWholeOrNotAtAll_data()
    {
        // Failure cases: "refused" rejects the third instalment on the server; "insert" cuts the
        // connection after the second INSERT; "commit" cuts it just after COMMIT was sent.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("the third refused by the server") << "refused" << 0 << "parâmetros incorretos.  tente de novo.";
        QTest::newRow("connection lost at the second")
            << "insert" << 0 << "A conexão com o servidor de banco de dados caiu; nenhuma parcela foi gravada. Tente novamente.";
        // When the commit reached the server but its answer was lost, all three rows exist and the
        // user sees the ordinary success message.
        QTest::newRow("connection lost at the commit") << "commit" << 3 << "parcelas geradas com sucesso";
    }
    void aSeriesIsWrittenWholeOrNotAtAll()
    {
        QFETCH(QString, failure);
        QFETCH(int, stored);
        QFETCH(QString, message);
        // The proxy forwards to the fixture's server port. Only the second TDmDados opened through
        // it is cut, while m_clinic.db stays connected to count what really reached the table.
        test::DroppingProxy proxy(m_clinic.db->settings().port);
        QVERIFY(proxy.listening());
        ConnectionSettings settings = m_clinic.db->settings();
        settings.port = proxy.port();
        TDmDados station(InstallationSettings::load(), m_clinic.dialogs, m_clinic.clock);
        station.openWith(settings);
        // The station gets the fixture's logged-in session, so it writes as the same user.
        station.session() = dados().session();
        QVERIFY(station.failedTables().isEmpty());
        // The scope guard drops the trigger on every exit, including when a QVERIFY returns early,
        // so later tests never meet a refusing table.
        const auto dropTrigger =
            qScopeGuard([this] { m_clinic.db->exec(QStringLiteral("DROP TRIGGER IF EXISTS receber_recusa")); });
        // The trigger raises SQLSTATE 45000 only for Parcela '3/3', after the first two INSERTs of
        // the same series were accepted.
        if (failure == QLatin1String("refused"))
            QVERIFY(m_clinic.db->exec(QStringLiteral("CREATE TRIGGER receber_recusa BEFORE INSERT ON receber FOR EACH ROW "
                                                     "BEGIN IF NEW.Parcela = '3/3' THEN SIGNAL SQLSTATE '45000' "
                                                     "SET MESSAGE_TEXT = 'recusada'; END IF; END")));
        else if (failure == QLatin1String("commit"))
            proxy.dropAfterQuery("COMMIT");
        else
            station.TblReceber().addBeforeSave([&proxy](TableObject &rows) {
                // The hook arms the proxy just before the second instalment is saved. The
                // connection is cut after that INSERT has run, in the middle of the series.
                if (rows.value(QStringLiteral("Parcela")).toString() == QLatin1String("2/3"))
                    proxy.dropAfterExecuting("INSERT INTO `receber`");
                // Returning true lets each save go ahead; the hook is only used to time the drop.
                return true;
            });
        // The window works on the proxied station, not on the fixture's data module.
        TFrmReceber window(station, m_clinic.dialogs);
        window.show();
        fillSeries(window);
        m_clinic.dialogs.answers << true;
        window.gerar();
        // A drop happens only in the two connection cases. The refused case fails inside the
        // server with the connection kept.
        QCOMPARE(proxy.dropped(), failure != QLatin1String("refused"));
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{message});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM receber")).toInt(), stored);
        // The grid must agree with the table: no rows the server does not hold.
        QCOMPARE(child<QTableView>(window, "GrLancamentos")->model()->rowCount(), stored);
        // Whatever failed, the table is left browsing rather than stuck in insert mode.
        QCOMPARE(station.TblReceber().state(), TableObject::State::Browse);
    }

    // The grid edits the receivable after "Editar": each cell typed in place and saved; a date
    // that does not exist is refused with a message, letters never reach the amount.
    void aCellEditedInTheGrid_data()
    {
        // Columns as the grid lays them out: 0 is the name, 4 the due date, 5 the value.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("name") << 0 << "ANA MARIA"
                              << "ANA MARIA 2024-03-10 80.50" << QStringList();
        // Digits only are typed; "20042024" must end up stored as 2024-04-20.
        QTest::newRow("due date") << 4 << "20042024"
                                  << "ANA 2024-04-20 80.50" << QStringList();
        QTest::newRow("value") << 5 << "45,5"
                               << "ANA 2024-03-10 45.50" << QStringList();
        // 31/02/2024 passes the typing but is no real date: one message, and the old due date is
        // kept.
        QTest::newRow("an impossible due date")
            << 4 << "31022024"
            << "ANA 2024-03-10 80.50" << QStringList{QStringLiteral("'31/02/2024' não é uma data válida")};
        // Letters produce no message, and the stored value stays 80.50.
        QTest::newRow("letters in the value") << 5 << "abc"
                                              << "ANA 2024-03-10 80.50" << QStringList();
    }
    void aCellEditedInTheGrid()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        addReceivable(QStringLiteral("ANA"), QStringLiteral("2024-03-10"), 0);
        TFrmReceber window(dados(), m_clinic.dialogs);
        window.show();
        auto *toolbar = window.findChild<RecordToolbar *>();
        auto *grid = child<QTableView>(window, "GrLancamentos");
        // Selecting the only row first makes Editar apply to it.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        toolbar->button(RecordToolbar::Editar)->click();
        typeInCell(grid, column, typed);
        // Moving the current index off the edited cell commits the open editor to the model before
        // Salvar. Column 2 is used when the name itself was edited, so the edited cell is always
        // left.
        grid->setCurrentIndex(grid->model()->index(0, column == 0 ? 2 : 0)); // the cell is left
        toolbar->button(RecordToolbar::Salvar)->click();
        QCOMPARE(m_clinic.dialogs.messages(), messages);
        QCOMPARE(storedReceivables(), stored);
        QCOMPARE(dados().TblReceber().state(), TableObject::State::Browse);
    }

    // Novo appends a row after ANA and makes it current (row 1). The cells are typed into that
    // row, and moving to another cell commits the last editor before saving.
    void aReceivableAddedAndDeletedThroughTheWindow()
    {
        addReceivable(QStringLiteral("ANA"), QStringLiteral("2024-03-10"), 0);
        TFrmReceber window(dados(), m_clinic.dialogs);
        window.show();
        auto *toolbar = window.findChild<RecordToolbar *>();
        auto *grid = child<QTableView>(window, "GrLancamentos");
        toolbar->button(RecordToolbar::Novo)->click();
        QCOMPARE(grid->currentIndex().row(), 1);
        typeInCell(grid, 0, QStringLiteral("CAIO"));
        typeInCell(grid, 4, QStringLiteral("20042024"));
        typeInCell(grid, 5, QStringLiteral("45,5"));
        grid->setCurrentIndex(grid->model()->index(1, 0));
        toolbar->button(RecordToolbar::Salvar)->click();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        QCOMPARE(storedReceivables(), QStringLiteral("ANA 2024-03-10 80.50|CAIO 2024-04-20 45.50"));
        // A new receivable starts unpaid.
        QCOMPARE(window.paidText(), QStringLiteral("Não"));
        // "Excluir" asks first: No keeps the receivable, Yes deletes it.
        for (bool answer : {false, true}) {
            // The first pass answers No and the second Yes. Both clicks ask the same question, but
            // only the second removes CAIO.
            m_clinic.dialogs.answers << answer;
            toolbar->button(RecordToolbar::Excluir)->click();
        }
        QCOMPARE(m_clinic.dialogs.questions(), QStringList(2, QStringLiteral("posso excluir este lançamento?")));
        QCOMPARE(storedReceivables(), QStringLiteral("ANA 2024-03-10 80.50"));
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // theFilter seeds ANA paid due 10/03, ANA unpaid in cash due 15/03, JOSÉ due 16/03 and CAIO
    // due 01/03. "Due from 15/03" keeps 15/03 and 16/03, so the bound is inclusive. " ana " finds
    // both ANA rows, so spaces and case are ignored, and "jose" finds JOSÉ. "AN" finds nothing, so
    // the whole name must match. Ticking both paid and not paid gives zero rows rather than all.
    void theFilter_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << ""
                             << "" << false << false << "" << 4;
        QTest::newRow("due from") << "15/03/2024"
                                  << "" << false << false << "" << 2;
        QTest::newRow("a name") << ""
                                << "ANA" << false << false << "" << 2;
        QTest::newRow("a name as typed") << ""
                                         << " ana " << false << false << "" << 2;
        QTest::newRow("a name without its accent") << ""
                                                   << "jose" << false << false << "" << 1;
        QTest::newRow("the start of a name") << ""
                                             << "AN" << false << false << "" << 0;
        QTest::newRow("paid") << ""
                              << "" << true << false << "" << 1;
        QTest::newRow("not paid") << ""
                                  << "" << false << true << "" << 3;
        QTest::newRow("both: none") << ""
                                    << "" << true << true << "" << 0;
        QTest::newRow("a kind") << ""
                                << "" << false << false << "Dinheiro" << 1;
    }
    void theFilter()
    {
        QFETCH(QString, from);
        QFETCH(QString, name);
        QFETCH(bool, paid);
        QFETCH(bool, unpaid);
        QFETCH(QString, kind);
        QFETCH(int, rows);
        addReceivable(QStringLiteral("ANA"), QStringLiteral("2024-03-10"), 1);
        addReceivable(QStringLiteral("ANA"), QStringLiteral("2024-03-15"), 0, QStringLiteral("Dinheiro"));
        addReceivable(QStringLiteral("JOSÉ"), QStringLiteral("2024-03-16"), 0);
        addReceivable(QStringLiteral("CAIO"), QStringLiteral("2024-03-01"), 0);
        TFrmReceber window(dados(), m_clinic.dialogs);
        window.show();
        child<QLineEdit>(window, "EdVencimentoDe")->setText(from);
        child<QLineEdit>(window, "EdFiltroNome")->setText(name);
        child<QCheckBox>(window, "CkPaga")->setChecked(paid);
        child<QCheckBox>(window, "CkNaoPaga")->setChecked(unpaid);
        auto *kinds = child<QComboBox>(window, "CbFiltroEspecie");
        kinds->setCurrentIndex(kinds->findText(kind));
        // filtrar reads every filter box at once; setting the boxes alone changes nothing.
        window.filtrar();
        QCOMPARE(child<QTableView>(window, "GrLancamentos")->model()->rowCount(), rows);
        // An impossible date: the message, the list as it was.
        child<QLineEdit>(window, "EdVencimentoAte")->setText(QStringLiteral("30/02/2024"));
        window.filtrar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("erro ao aplicar o filtro.  tente novamente")});
        QCOMPARE(child<QTableView>(window, "GrLancamentos")->model()->rowCount(), rows);
        // limpar clears the filters and shows all four receivables again.
        window.limpar();
        QCOMPARE(child<QTableView>(window, "GrLancamentos")->model()->rowCount(), 4);
    }

    // The name the filter compares, ignoring case and accents, is found through the name's index,
    // not by reading every receivable of the clinic.
    void theNameFilterUsesTheIndex()
    {
        // 2000 generated receivables make a full scan costlier than the index, and ANALYZE
        // refreshes the statistics so the planner sees them.
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("INSERT INTO receber (Nome, Data, Vencimento, Valor, Parcela, Pago, Aviso) SELECT "
                           "CONCAT('PACIENTE ', seq), '2024-03-01', '2024-03-01' + INTERVAL seq DAY, 10, '1/1', 0, 0 "
                           "FROM seq_1_to_2000")));
        QVERIFY(m_clinic.db->exec(QStringLiteral("ANALYZE TABLE receber")));
        Receivables::FilterInput input;
        input.name = QStringLiteral("paciente 7");
        // The filter is built from the input alone and turned into SQL by toSql. Column names are
        // quoted through the lambda to match the alias t, and values are collected in binds.
        const auto filter = Receivables::filter(input);
        QVERIFY(filter);
        QVariantList binds;
        bool ok = false;
        const QString where =
            filter->toSql([](const QString &column) { return QStringLiteral("t.`%1`").arg(column); }, binds, &ok);
        QVERIFY(ok);
        QSqlQuery plan(m_clinic.db->connection());
        QVERIFY(plan.prepare(QStringLiteral("EXPLAIN SELECT t.* FROM receber t WHERE %1 ORDER BY t.Vencimento, t.Codigo "
                                            "LIMIT 100")
                                 .arg(where)));
        for (const QVariant &v : binds)
            plan.addBindValue(v);
        QVERIFY2(plan.exec() && plan.next(), qPrintable(plan.lastError().text()));
        // EXPLAIN's first row names the index MariaDB chose; a case- and accent-insensitive
        // comparison that defeated the index would show another key or none.
        QCOMPARE(plan.value(QStringLiteral("key")).toString(), QStringLiteral("ix_receber_nome"));
    }

    void receivedAndItsPrintout()
    {
        addReceivable(QStringLiteral("ANA"), QStringLiteral("2024-03-10"), 0);
        addReceivable(QStringLiteral("BETO"), QStringLiteral("2024-03-16"), 0);
        TFrmReceber window(dados(), m_clinic.dialogs);
        // Replacing the preview hook stores the laid-out pages instead of opening a preview
        // window.
        window.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        window.show();
        QCOMPARE(window.paidText(), QStringLiteral("Não"));
        m_clinic.dialogs.answers << true;
        // pagoReceber asks first and, on Yes, marks the current receivable paid; only one of the
        // two rows changes.
        window.pagoReceber();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("Confirma o recebimento desta parcela?")});
        QCOMPARE(window.paidText(), QStringLiteral("Sim"));
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(Pago) FROM receber")).toInt(), 1);
        // Receiving a receivable writes no cash-book entry.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 0); // not booked in the cash book
        window.imprimir();
        QCOMPARE(m_previews.size(), 1);
        const QStringList printed = texts(m_previews[0]);
        // The printout lists paid and unpaid rows alike, so its total is 80,50 + 80,50 = R$
        // 161,00.
        for (const char *t : {"Nome", "Descrição", "Vencimento", "Valor", "Parcela", "Pago", "Espécie", "Banco", "Agência", "C/C",
                              "Número Cheque", "Correntista", "ANA", "BETO", "Sim", "Não", "Total", "R$ 161,00"})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), qPrintable(printed.join(u'|')));
    }

    void theNameIsCompletedFromThePatients()
    {
        // pacientes is not cleared by init, so this patient is deleted again at the end of the
        // test.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo) VALUES ('ABCDE', 1)")));
        TFrmReceber window(dados(), m_clinic.dialogs);
        window.show();
        for (const char *name : {"EdNome", "EdFiltroNome"}) {
            auto *box = child<QLineEdit>(window, name);
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("ab"));
            // Typing "ab" completes to the patient's name and keeps the letters as typed. The
            // added "CDE" stays selected, so further typing replaces it.
            QCOMPARE(box->text(), QStringLiteral("abCDE"));
            QCOMPARE(box->selectedText(), QStringLiteral("CDE"));
            // Any other name may be kept.
            box->clear();
            // A name with no matching patient is left as typed.
            QTest::keyClicks(box, QStringLiteral("zq"));
            QCOMPARE(box->text(), QStringLiteral("zq"));
        }
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM pacientes WHERE Nome = 'ABCDE'")));
    }

    void theNoticesDaysAndReaders_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("billsTotal");
        QTest::addColumn<QStringList>("receivables");
        QTest::addColumn<QString>("receivablesTotal");
        // Bills shown: ALUGUEL, already overdue, and LUVAS, due in five days.
        const QStringList bills{"10/03/2024|ALUGUEL|R$ 1.200,50", "20/03/2024|LUVAS|R$ 90,00"};
        const QString billsTotal = QStringLiteral("2 contas — Total R$ 1.290,50");
        QTest::newRow("every permission") << "reception" << 10 << bills << billsTotal
                                          << QStringList{"10/03/2024|ANA|R$ 80,50", "15/03/2024|BETO|R$ 80,50"}
                                          << "2 contas — Total R$ 161,00";
        // Level 6 is below the 7 init gives receivables but meets the 6 this test gives supplier
        // payments, so bills stay and receivables vanish.
        QTest::newRow("no receivables permission") << "reception" << 6 << bills << billsTotal << QStringList{} << "";
        // A specialist who sees only her own content: her receivables, no bill of the clinic.
        QTest::newRow("restricted specialist")
            << "ana" << 10 << QStringList{} << "" << QStringList{"15/03/2024|BETO|R$ 80,50"} << "1 conta — Total R$ 80,50";
    }
    void theNoticesDaysAndReaders()
    {
        QFETCH(QString, login);
        QFETCH(int, level);
        QFETCH(QStringList, bills);
        QFETCH(QString, billsTotal);
        QFETCH(QStringList, receivables);
        QFETCH(QString, receivablesTotal);
        addReceivable(QStringLiteral("ANA"), QStringLiteral("2024-03-10"), 0);
        addReceivable(QStringLiteral("BETO"), QStringLiteral("2024-03-15"), 0); // due today
        // Receivables appear up to today's date, and CAIO's due date is one day later. The Aviso 0
        // that addReceivable writes does not keep a receivable off the notice.
        addReceivable(QStringLiteral("CAIO"), QStringLiteral("2024-03-16"), 0); // tomorrow: not yet
        addReceivable(QStringLiteral("DIVA"), QStringLiteral("2024-03-01"), 1); // received
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("UPDATE receber SET Especialista = %1 WHERE Nome IN ('BETO', 'DIVA')").arg(m_clinic.ana)));
        // ON DUPLICATE KEY UPDATE makes the insert a no-op if supplier 1 already exists, since
        // suppliers are not cleared between tests.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO fornecedores (Codigo, Nome) VALUES (1, 'Dental Sul') "
                                                 "ON DUPLICATE KEY UPDATE Nome = Nome")));
        // Bills appear from overdue up to five days ahead, and only when Aviso is 1 and unpaid.
        // LUVAS on the 20th is in, BROCAS on the 21st is out.
        QVERIFY(m_clinic.db->exec(QStringLiteral(
            "INSERT INTO fornecedor_pagamentos (Fornecedor, Descricao, Valor, Parcela, Vencimento, Pago, Aviso) VALUES "
            "(1, 'LUVAS', 90, '1/1', '2024-03-20', 0, 1), "     // in five days
            "(1, 'BROCAS', 40, '1/1', '2024-03-21', 0, 1), "    // in six
            "(1, 'SEM AVISO', 10, '1/1', '2024-03-16', 0, 0), " // not marked for reminding
            "(1, 'PAGA', 10, '1/1', '2024-03-16', 1, 1), "      // paid
            "(1, 'ALUGUEL', 1200.5, '1/1', '2024-03-10', 0, 1)")));
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE niveis SET Nivel = 6 WHERE Modulo = 'pagamento de fornecedores'")));
        if (login == QLatin1String("ana"))
            m_clinic.loginAsAna();
        // The level is set after any login, so the login cannot overwrite it.
        dados().session().CurrentUserLevel = level;

        // Someone is typing in a window when the notice comes.
        QDialog typing;
        // A dialog owns the keyboard before the notice starts, so the test can see whether the
        // notice steals activation or focus.
        auto *box = new QLineEdit(&typing);
        typing.show();
        typing.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&typing));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("abc"));

        DueAccountsWindow notice;
        DueAccountsAlert program(dados(), notice);
        QSignalSpy finished(&program, &DueAccountsAlert::finished);
        program.start();
        // Calling start while a read is running is ignored, so only one finished signal may
        // follow.
        program.start(); // a second start while the first runs adds nothing
        // The read runs asynchronously; up to ten seconds are allowed before finished must arrive.
        QVERIFY(finished.wait(10000));
        // The short wait lets a stray second finished signal arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);

        // The notice lists what the reader may see, each list with its total ...
        const auto rows = [](QTableWidget *grid) {
            // Joins the first three columns of each row with '|', matching the data rows' format.
            QStringList out;
            for (int row = 0; row < grid->rowCount(); ++row)
                out << grid->item(row, 0)->text() + u'|' + grid->item(row, 1)->text() + u'|' + grid->item(row, 2)->text();
            return out;
        };
        QVERIFY(notice.isVisible());
        QCOMPARE(rows(notice.billsGrid()), bills);
        QCOMPARE(rows(notice.receivablesGrid()), receivables);
        // A list with nothing to show hides its whole group, not only its rows.
        QCOMPARE(notice.billsGrid()->parentWidget()->isVisible(), !bills.isEmpty());
        QCOMPARE(notice.receivablesGrid()->parentWidget()->isVisible(), !receivables.isEmpty());
        if (!bills.isEmpty())
            QCOMPARE(notice.billsTotal()->text(), billsTotal);
        if (!receivables.isEmpty())
            QCOMPARE(notice.receivablesTotal()->text(), receivablesTotal);
        // ... with no box to answer, and the typing goes on where it was.
        QVERIFY(m_clinic.dialogs.messages().isEmpty());
        // The notice is shown without activating itself: the typing dialog keeps activation and
        // focus, so "def" lands after "abc".
        QCOMPARE(QApplication::activeWindow(), &typing);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("def"));
        QCOMPARE(box->text(), QStringLiteral("abcdef"));
    }

    void nothingDueShowsNoNotice()
    {
        // Only a receivable due tomorrow exists, and init removed all supplier payments, so there
        // is nothing to list.
        addReceivable(QStringLiteral("CAIO"), QStringLiteral("2024-03-16"), 0);
        DueAccountsWindow notice;
        DueAccountsAlert program(dados(), notice);
        QSignalSpy finished(&program, &DueAccountsAlert::finished);
        program.start();
        QVERIFY(finished.wait(10000));
        // finished still fires when nothing is due; the window simply stays hidden.
        QVERIFY(!notice.isVisible());
    }

    void theSyntheticSumsAreTheAnalyticLines()
    {
        // Three 100 CONSULTA entries in March collapse into one synthetic line of 300.
        for (int i = 0; i < 3; ++i)
            book(QDate(2024, 3, 5 + i), true, QStringLiteral("100"), 0, QStringLiteral("CONSULTA"));
        book(QDate(2024, 3, 9), false, QStringLiteral("500"), 0, QStringLiteral("ALUGUEL"));
        // Entries after the period and on another register must not enter any sum.
        book(QDate(2024, 4, 1), true, QStringLiteral("999"), 0, QStringLiteral("CONSULTA"));                  // after
        book(QDate(2024, 3, 9), true, QStringLiteral("77"), 0, QStringLiteral("CONSULTA"), 0, m_clinic.bank); // other register
        const PeriodReports reports(dados());
        const auto synthetic = reports.synthetic(march(), dados().session());
        QVERIFY(synthetic);
        QCOMPARE(synthetic->size(), 2);
        QCOMPARE(synthetic->at(0).description, QStringLiteral("ALUGUEL"));
        QCOMPARE(synthetic->at(0).value, Money::fromWhole(500));
        QVERIFY(!synthetic->at(0).income);
        QCOMPARE(synthetic->at(1).value, Money::fromWhole(300));
        const QStringList printed = texts(syntheticReport(clinicData(dados()), *synthetic));
        // The total is entries minus exits: 300 − 500 = −R$ 200,00.
        for (const char *t : {"Descrição/Conta", "Valor", "Tipo", "ALUGUEL", "500,00", "Saída", "CONSULTA", "300,00", "Entrada",
                              "Total de Entradas", "R$ 300,00", "Total de Saídas", "R$ 500,00", "Total", "-R$ 200,00"})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
        // The sums equal the analytic lines, whatever the choices.
        for (int direction : {-1, 0, 1}) {
            PeriodChoice c = march();
            c.direction = direction;
            Totals analytic, summed;
            const auto lines = reports.analytic(c, dados().session());
            const auto sums = reports.synthetic(c, dados().session());
            QVERIFY(lines && sums);
            for (const MovementLine &l : *lines)
                (l.income ? analytic.in : analytic.out) += l.value;
            for (const SyntheticLine &l : *sums)
                (l.income ? summed.in : summed.out) += l.value;
            QCOMPARE(summed.in, analytic.in);
            QCOMPARE(summed.out, analytic.out);
        }
    }

    // Ana has a 100 entry and a 40 exit; Bruno has a 250 entry. Ana's login limits reports to her
    // own entries.
    void theWindowsChoicesAndARestrictedUser()
    {
        book(QDate(2024, 3, 5), true, QStringLiteral("100"), m_clinic.ana, QStringLiteral("CONSULTA"));
        book(QDate(2024, 3, 6), false, QStringLiteral("40"), m_clinic.ana, QStringLiteral("MATERIAL"));
        book(QDate(2024, 3, 7), true, QStringLiteral("250"), m_clinic.bruno, QStringLiteral("CANAL"));
        TFrmFinanceiroPeriodo window(dados(), m_clinic.dialogs);
        window.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        QList<ReportLayout> printed;
        window.printNow = [&printed](const ReportDocument &document, QWidget *) { printed << document.layoutAll(); };
        window.show();
        // With no choice made, the register box opens on the first register by name.
        QCOMPARE(child<QComboBox>(window, "CbCaixa")->currentText(), QStringLiteral("Banco")); // first by name
        child<QComboBox>(window, "CbCaixa")
            ->setCurrentIndex(child<QComboBox>(window, "CbCaixa")->findText(QStringLiteral("Caixa Recepção")));
        child<QLineEdit>(window, "EdDataInicial")->setText(QStringLiteral("01/03/2024"));
        child<QLineEdit>(window, "EdDataFinal")->setText(QStringLiteral("31/03/2024"));
        child<QComboBox>(window, "CbMovimentacao")->setCurrentIndex(2); // "Saída"
        window.visualizar();
        QCOMPARE(m_previews.size(), 1);
        QStringList lines = texts(m_previews[0]);
        QVERIFY(lines.contains(QStringLiteral("MATERIAL")));
        QVERIFY(!lines.contains(QStringLiteral("CONSULTA")));
        // The value is the text item that follows the label. With only exits chosen, entries total
        // zero.
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("Total de Entradas")) + 1), QStringLiteral("R$ 0,00"));
        // A restricted user's report covers only her entries; "Imprimir" prints without a preview.
        m_clinic.loginAsAna();
        child<QComboBox>(window, "CbMovimentacao")->setCurrentIndex(0);
        child<QRadioButton>(window, "RbSintetico")->setChecked(true);
        // imprimir goes to printNow and skips the preview, so m_previews does not grow.
        window.imprimir();
        QCOMPARE(printed.size(), 1);
        lines = texts(printed[0]);
        QVERIFY(lines.contains(QStringLiteral("CONSULTA")));
        QVERIFY(!lines.contains(QStringLiteral("CANAL")));
        // Dates that are not dates.
        child<QLineEdit>(window, "EdDataFinal")->setText(QStringLiteral("31/04/2024"));
        window.visualizar();
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("não consigo filtrar com estas datas.  reveja o período")});
        QCOMPARE(m_previews.size(), 1);
    }

    // Amounts are four-decimal units. 1,1250 goes to 1,12 and 1,3750 to 1,38, ties to the even
    // cent. 2,5659 is first cut to 2,565, then the tie goes to 2,56, while 2,5661 becomes 2,566
    // and then 2,57. Negatives mirror positives.
    void arredondar_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("1,1250 ties to even") << qint64(11250) << qint64(112);
        QTest::newRow("1,3750 ties to even") << qint64(13750) << qint64(138);
        QTest::newRow("2,5659 drops the fourth decimal first") << qint64(25659) << qint64(256);
        QTest::newRow("2,5661") << qint64(25661) << qint64(257);
        QTest::newRow("-1,3750") << qint64(-13750) << qint64(-138);
    }
    void arredondar()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, cents);
        QCOMPARE(finance::arredondar(Money::fromUnits(units)), Money::fromCents(cents));
    }

    void commissions()
    {
        // 200 in for Bruno (30 %), split into three entries of 66,6667 / 66,6667 / 66,6666 with him on each.
        book(QDate(2024, 3, 5), true, QStringLiteral("66.6667"), m_clinic.bruno, QStringLiteral("CANAL"), m_clinic.maria);
        // 30 % of the three parts is 20,00001 + 20,00001 + 19,99998 = 60,0000 exactly, while each
        // line still prints 20,00.
        book(QDate(2024, 3, 5), true, QStringLiteral("66.6667"), m_clinic.bruno, QStringLiteral("CANAL"), m_clinic.maria);
        book(QDate(2024, 3, 5), true, QStringLiteral("66.6666"), m_clinic.bruno, QStringLiteral("CANAL"), m_clinic.maria);
        book(QDate(2024, 3, 6), false, QStringLiteral("10"), m_clinic.ana, QStringLiteral("MATERIAL")); // 10 %: 1 out
        book(QDate(2024, 3, 7), true, QStringLiteral("500"), 0, QStringLiteral("SEM ESPECIALISTA"));
        // February's 200 on the bank register adds another 60,00, so the unfiltered total (+) is
        // 120,00. With Ana's 1,00 out, the balance is 119,00.
        book(QDate(2024, 2, 7), true, QStringLiteral("200"), m_clinic.bruno, QStringLiteral("FEVEREIRO"), 0, m_clinic.bank);
        TFrmComissoes window(dados(), m_clinic.dialogs);
        window.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        window.show();
        // With every box empty the report spans all dates and registers but still leaves out
        // entries without a specialist.
        window.visualizar(); // every box empty: every entry with a specialist
        QCOMPARE(m_previews.size(), 1);
        QStringList lines = texts(m_previews[0]);
        for (const char *t : {"Descrição/Conta",
                              "Valor",
                              "%",
                              "Comissão",
                              "Data",
                              "Especialista",
                              "Paciente",
                              "+/-",
                              "CANAL",
                              "30",
                              "20,00",
                              "MARIA DA SILVA",
                              "(+)",
                              "(-)",
                              "FEVEREIRO",
                              "60,00",
                              "Total de Comissão (+)",
                              "Total de Comissão (-)",
                              "Total (Saldo)",
                              "120,00",
                              "1,00",
                              "119,00"})
            QVERIFY2(lines.contains(QString::fromUtf8(t)), t);
        QVERIFY(!lines.contains(QStringLiteral("SEM ESPECIALISTA")));
        // The period and one register.
        child<QLineEdit>(window, "EdDataInicial")->setText(QStringLiteral("01/03/2024"));
        auto *registers = child<QComboBox>(window, "CbCaixa");
        registers->setCurrentIndex(registers->findText(QStringLiteral("Caixa Recepção")));
        window.visualizar();
        lines = texts(m_previews[1]);
        QVERIFY(!lines.contains(QStringLiteral("FEVEREIRO")));
        QVERIFY(lines.contains(QStringLiteral("60,00")));
        QVERIFY(lines.contains(QStringLiteral("59,00")));
        // On the page: A4 landscape, the columns left to right.
        const QString pdf = m_folder.filePath(QStringLiteral("comissoes.pdf"));
        // The second preview's layout is written to a PDF and read back word by word with
        // positions.
        QVERIFY(writePdf(m_previews[1], pdf));
        std::vector<testing::PdfPage> pages;
        const auto words = testing::pdfWords(pdf, &pages);
        QCOMPARE(pages.size(), size_t(1));
        // A page width of 297 mm means A4 in landscape.
        QVERIFY(qAbs(pages[0].widthMm - 297.0) < 1.0);
        // Returns the box of the first word with that exact text, or an empty invalid rectangle
        // when there is none.
        const auto at = [&words](const QString &text) {
            for (const auto &w : words)
                if (w.text == text)
                    return w.box;
            return QRectF();
        };
        QVERIFY(at(QStringLiteral("Descrição/Conta")).left() < at(QStringLiteral("Comissão")).left());
        QVERIFY(at(QStringLiteral("Comissão")).left() < at(QStringLiteral("+/-")).left());
        QVERIFY(at(QStringLiteral("MATERIAL")).isValid());
        // When the environment variable names a folder, a copy of the PDF is kept there to look at
        // by hand.
        if (qEnvironmentVariableIsSet("QUELVARA_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("QUELVARA_KEEP_PDF") + QStringLiteral("/comissoes.pdf"));
        // A date box that is not a date: the message, and the report without rows.
        child<QLineEdit>(window, "EdDataFinal")->setText(QStringLiteral("99/99/2024"));
        window.visualizar();
        // An impossible date still yields a preview, the third, with the message and no rows.
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("não consegui realizar a operação.  tente novamente")});
        QVERIFY(!texts(m_previews[2]).contains(QStringLiteral("CANAL")));
    }

    // A long commissions report: its first page comes from the streaming rows without waiting for
    // the totals, which are asked for only on the last page and equal the lines' exact sums;
    // closing it early lets both of its connections go.
    void commissionsFirstPageBeforeTheTotals()
    {
        // 2000 entries on the reception register spread over 28 days of March. Each value is (seq
        // mod 97) + 0,3333, every fifth entry is an exit, and odd rows belong to Bruno while even
        // rows belong to Ana.
        QVERIFY(m_clinic.db->exec(
            QStringLiteral("INSERT INTO financeiro (Descricao, Valor, Entrada, Data, Caixa, Especialista, Hora, Usuario) "
                           "SELECT CONCAT('ENTRADA ', seq), (seq MOD 97) + 0.3333, seq MOD 5 <> 0, "
                           "'2024-03-01' + INTERVAL (seq MOD 28) DAY, %1, IF(seq MOD 2, %2, %3), '10:00:00', 'x' "
                           "FROM seq_1_to_2000")
                .arg(m_clinic.reception)
                .arg(m_clinic.bruno)
                .arg(m_clinic.ana)));
        const PeriodChoice choice = march();

        // The report over the streaming rows, counting when its totals are asked for.
        auto rows = std::make_shared<StreamedRows>(dados().connectionSettings(), QStringLiteral("teste-comissoes"),
                                                   PeriodReports::streamedCommissionsStatement(choice));
        rows->first();
        QVERIFY2(rows->error().isEmpty(), qPrintable(rows->error()));
        int asked = 0;
        const PeriodReports reports(dados());
        // The totals callback only counts its calls and then asks the server. Laying out page 0
        // must not call it.
        const ReportDocument counted = ReportDocument::paged(commissionsReport(clinicData(dados()), rows.get(),
                                                                               [&] {
                                                                                   ++asked;
                                                                                   return reports.commissionTotals(choice);
                                                                               }),
                                                             rows);
        QVERIFY(counted.page(0));
        QVERIFY(!texts(*counted.page(0)).filter(QStringLiteral("ENTRADA ")).isEmpty());
        QCOMPARE(asked, 0);

        // The window's document: the last page's totals are the exact sums of the lines.
        const auto lines = reports.commissions(choice);
        // The exact line list is summed in full precision and rounded once with arredondar. The
        // last page must show these rounded sums as grouped text.
        QVERIFY(lines && lines->size() == 2000);
        Money plus, minus;
        for (const CommissionLine &l : *lines)
            (l.income ? plus : minus) += l.commission;
        const auto document = reports.commissionsDocument(clinicData(dados()), choice);
        QVERIFY(document);
        const ReportLayout whole = document->layoutAll();
        QVERIFY(whole.pages.size() > 10);
        const QStringList last = texts(whole.pages.back());
        for (const Money m : {plus, minus, plus - minus})
            QVERIFY2(last.contains(finance::arredondar(m).toGroupedString(2)),
                     qPrintable(finance::arredondar(m).toGroupedString(2)));

        // Closed after its first page: its connections go.
        const auto connections = [this] {
            QSet<QString> ids;
            for (const QString &id : scalar(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM information_schema.PROCESSLIST"))
                                         .toString()
                                         .split(QLatin1Char(',')))
                ids.insert(id);
            return ids;
        };
        const QSet<QString> before = connections();
        QSet<QString> opened;
        {
            // Laying out only the first page leaves the stream open, so new connections show up
            // while the document lives.
            const auto early = reports.commissionsDocument(clinicData(dados()), choice);
            QVERIFY(early && early->page(0));
            opened = connections() - before;
            QVERIFY(!opened.isEmpty()); // the rows still streaming
        }
        // After the document is destroyed at the end of the block, QTRY_VERIFY polls until none of
        // its connections remain on the server.
        QTRY_VERIFY(!connections().intersects(opened));

        // Totals the server could not sum say so on the last page instead of printing zeros.
        auto few = std::make_shared<StreamedRows>(dados().connectionSettings(), QStringLiteral("teste-comissoes"),
                                                  PeriodReports::streamedCommissionsStatement(choice));
        few->first();
        // A callback returning no totals stands for a sum the server could not produce.
        const ReportLayout failed =
            ReportDocument::paged(
                commissionsReport(clinicData(dados()), few.get(), [] { return std::optional<CommissionTotals>(); }), few)
                .layoutAll();
        // The failure text takes the place of each of the three totals, and no zero is printed in
        // their stead.
        QCOMPARE(texts(failed.pages.back()).count(CommissionTotalsFailed), 3);
        QVERIFY(!texts(failed.pages.back()).contains(QStringLiteral("0,00")));
    }
};

// QTEST_MAIN builds the application object the widget tests need and runs every private slot in
// declaration order.
QTEST_MAIN(TstReceivablesReports)
#include "tst_receivables_reports.moc"
