// The plan window on a real database: a new plan's empty procedure list, procedures belonging to
// the plan current when they are saved, values typed in the currency box, deleting a plan, the
// upper-case boxes and the printed plan list.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/frm_convenios.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/currency_edit.h"
#include "widgets/record_toolbar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// One plan window serves the whole run. init() restores the same two plans with their procedures
// and one patient link, then shows the window; cleanup() cancels edits and hides it.
class TstInsurancePlans : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2015, 3, 10), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TFrmConvenios> m_window;

    qlonglong plan(const QString &name)
    {
        return m_db->scalar(QStringLiteral("SELECT Codigo FROM convenios WHERE Nome = '%1'").arg(name)).toLongLong();
    }
    // Each row is rendered as "name=value" from the grid's displayed text, so values appear in the
    // grid's currency format; for example, 120.5 is shown as "120,50".
    QStringList procedures()
    {
        QStringList rows;
        QAbstractItemModel *model = m_window->procedureGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + u'=' + model->index(row, 1).data().toString();
        return rows;
    }
    // A QVERIFY failure here returns only from this helper. The failure is still recorded, and the
    // test is reported as failed.
    void click(const QString &name)
    {
        auto *b = m_window->findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }
    // setCurrentIndex does not emit activated(), so the signal is emitted here. That makes the
    // window react as it would to a user's choice.
    void choose(const QString &name)
    {
        QComboBox *chooser = m_window->chooser();
        const int index = chooser->findText(name);
        QVERIFY(index >= 0);
        chooser->setCurrentIndex(index);
        emit chooser->activated(index);
    }
    // A new procedure typed into the grid: its name, then its value in the currency box.
    void typeProcedure(const QString &name, const QString &value)
    {
        click(QStringLiteral("BtNovoIndice"));
        QTableView *grid = m_window->procedureGrid();
        // The new row's position comes from the procedures table's current record, where the
        // new-procedure button leaves it.
        const int row = m_dados->TblIndices().currentIndex();
        grid->model()->setData(grid->model()->index(row, 0), name, Qt::EditRole);
        grid->setCurrentIndex(grid->model()->index(row, 1));
        grid->edit(grid->currentIndex());
        // The currency box exists only while the value cell is being edited, and it is looked up
        // among the grid's children.
        auto *box = grid->findChild<CurrencyEdit *>();
        QVERIFY(box);
        // Selecting all first makes the typed text replace whatever the box already shows.
        box->selectAll();
        QTest::keyClicks(box, value);
        QTest::keyClick(box, Qt::Key_Return); // the grid takes the value
        // The grid takes the value when the editor closes. Waiting until the box is gone ensures
        // the value has reached the model before the next step.
        QTRY_VERIFY(!grid->findChild<CurrencyEdit *>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("plans"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
        m_window = std::make_unique<TFrmConvenios>(*m_dados, m_dialogs);
    }
    void cleanupTestCase()
    {
        // The window goes first because it was built on the data module.
        m_window.reset();
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        m_dialogs.answers.clear();
        for (const char *table : {"convenios", "indices", "pac_conv"})
            QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO convenios (Nome, Cidade) VALUES ('Unimed', 'Campinas'), ('Amil', 'Santos')")));
        // Unimed gets Consulta at 80 and Limpeza at 120.5, and Amil gets Consulta at 95. These are
        // the three procedures the tests count and show.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO indices (Convenio, Indice, Valor) VALUES (%1, 'Consulta', 80), "
                                          "(%1, 'Limpeza', 120.5), (%2, 'Consulta', 95)")
                               .arg(plan(QStringLiteral("Unimed")))
                               .arg(plan(QStringLiteral("Amil")))));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) VALUES (1, %1, 'U-1')")
                               .arg(plan(QStringLiteral("Unimed")))));
        // Any pending plan edit is dropped, and the filter is cleared so every plan is reachable.
        m_dados->TblConvenios().cancel();
        m_dados->TblConvenios().clearFilter();
        m_window->show();
        // The window must be active so key clicks reach its boxes.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        // Leftover procedure and plan edits are cancelled, so nothing half-entered is saved into
        // the next test.
        m_dados->TblIndices().cancel();
        m_dados->TblConvenios().cancel();
        m_window->hide();
    }

    void theGridShowsTheCurrentPlansProcedures()
    {
        choose(QStringLiteral("Unimed"));
        QCOMPARE(procedures(), (QStringList{"Consulta=80,00", "Limpeza=120,50"}));
        // By name, Amil comes before Unimed, so the first plan is Amil, and the grid follows it.
        click(QStringLiteral("BtPrimeiro"));
        QCOMPARE(m_dados->TblConvenios().text(QStringLiteral("Nome")), QStringLiteral("Amil"));
        QCOMPARE(procedures(), QStringList{"Consulta=95,00"});
    }

    void aNewPlanHasAnEmptyListThenItsOwn()
    {
        choose(QStringLiteral("Unimed"));
        click(QStringLiteral("BtNovo"));
        QVERIFY(procedures().isEmpty());
        // Before a name is typed, the new plan's list is empty even though Unimed, the plan shown
        // before, has procedures.
        QTest::keyClicks(m_window->edit(QStringLiteral("Nome")), QStringLiteral("Sul America"));
        QTest::keyClicks(m_window->edit(QStringLiteral("Uf")), QStringLiteral("sp"));
        QTest::keyClicks(m_window->edit(QStringLiteral("Ans")), QStringLiteral("ans-123"));
        click(QStringLiteral("BtSalvar"));
        QCOMPARE(m_dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        const qlonglong saved = plan(QStringLiteral("Sul America"));
        QVERIFY(saved > 0);
        // The Uf and Ans boxes upper-case their text: "sp" and "ans-123" are stored as "SP" and
        // "ANS-123".
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT(Uf, Ans) FROM convenios WHERE Codigo = %1").arg(saved)).toString(),
                 QStringLiteral("SPANS-123"));
        QVERIFY(procedures().isEmpty()); // the new plan's own (empty) list
        QVERIFY(m_window->chooser()->findText(QStringLiteral("Sul America")) >= 0);
        typeProcedure(QStringLiteral("Restauração"), QStringLiteral("1234,5"));
        click(QStringLiteral("BtSalvarIndice"));
        // The value typed as "1234,5" shows with a thousands separator and two decimals, and is
        // stored as 1234.5.
        QCOMPARE(procedures(), QStringList{"Restauração=1.234,50"});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Valor FROM indices WHERE Convenio = %1").arg(saved)).toDouble(), 1234.5);
    }

    // A new plan takes its place in the plans' order (by name) as soon as it is saved: from it
    // the navigator goes on to the plan after it and back to the one before, without an
    // "Atualizar".
    void aNewPlanTakesItsPlaceInTheOrderAtOnce()
    {
        QCOMPARE(m_window->edit(QStringLiteral("Nome"))->text(), QStringLiteral("Amil")); // the window as it opens
        click(QStringLiteral("BtNovo"));
        QTest::keyClicks(m_window->edit(QStringLiteral("Nome")), QStringLiteral("Bradesco Saude"));
        click(QStringLiteral("BtSalvar"));
        QCOMPARE(m_window->edit(QStringLiteral("Nome"))->text(), QStringLiteral("Bradesco Saude")); // still the one shown
        QStringList walked;
        // Bradesco Saude sorts between Amil and Unimed. Going next reaches Unimed, and going back
        // three times passes Bradesco Saude and Amil, then stays on Amil, the first plan.
        for (const char *move : {"BtProximo", "BtAnterior", "BtAnterior", "BtAnterior"}) {
            click(QString::fromLatin1(move));
            walked << m_window->edit(QStringLiteral("Nome"))->text();
        }
        QCOMPARE(walked, (QStringList{"Unimed", "Bradesco Saude", "Amil", "Amil"}));
    }

    void aProcedureBelongsToThePlanCurrentWhenSaved()
    {
        choose(QStringLiteral("Amil"));
        typeProcedure(QStringLiteral("Canal"), QStringLiteral("450"));
        click(QStringLiteral("BtSalvarIndice"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Convenio FROM indices WHERE Indice = 'Canal'")).toLongLong(),
                 plan(QStringLiteral("Amil")));
        // The new procedure is listed after Amil's existing Consulta.
        QCOMPARE(procedures(), (QStringList{"Consulta=95,00", "Canal=450,00"}));
    }

    void aProcedureAddedToAPlanBeingEnteredSavesThePlanFirst()
    {
        click(QStringLiteral("BtNovo"));
        QTest::keyClicks(m_window->edit(QStringLiteral("Nome")), QStringLiteral("Golden Cross"));
        // The plan's name is typed but never saved before the procedure is entered.
        typeProcedure(QStringLiteral("Consulta"), QStringLiteral("70"));
        click(QStringLiteral("BtSalvarIndice"));
        const qlonglong saved = plan(QStringLiteral("Golden Cross"));
        QVERIFY(saved > 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM indices WHERE Convenio = %1").arg(saved)).toInt(), 1);
        // No procedure was left without a plan code, empty or zero.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM indices WHERE Convenio IS NULL OR Convenio = 0")).toInt(), 0);
    }

    void deletingAPlanLeavesItsProceduresAndLinks()
    {
        choose(QStringLiteral("Unimed"));
        m_dialogs.answers.enqueue(true);
        click(QStringLiteral("BtExcluir"));
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("posso excluir este registro?")});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM convenios WHERE Nome = 'Unimed'")).toInt(), 0);
        // All three procedures remain, Unimed's two included, and the patient's link to Unimed is
        // kept.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM indices")).toInt(), 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM pac_conv")).toInt(), 1);
        QCOMPARE(m_window->chooser()->findText(QStringLiteral("Unimed")), -1);
        QCOMPARE(procedures(), QStringList{"Consulta=95,00"}); // the plan now current: Amil
    }

    void thePlanListPrintsEveryPlanWithItsProcedures()
    {
        std::optional<ReportLayout> layout;
        // The report is captured instead of being shown.
        m_window->preview = [&](const ReportLayout &l) { layout = l; };
        choose(QStringLiteral("Unimed"));
        click(QStringLiteral("BtImprimir"));
        QVERIFY(layout);
        QStringList texts;
        for (const LayoutPage &page : layout->pages)
            for (const LayoutItem &item : page.items)
                if (const auto *text = std::get_if<TextItem>(&item))
                    texts << text->text;
        // Plans come in name order, each followed by its procedures and values. Texts such as
        // headers are filtered out, so only the order of these values is compared.
        const QStringList expected{"Amil", "Consulta", "95,00", "Unimed", "Consulta", "80,00", "Limpeza", "120,50"};
        QStringList seen;
        for (const QString &t : texts)
            if (expected.contains(t))
                seen << t;
        QCOMPARE(seen, expected);
        // Printing walks all plans but returns to the plan that was current, and its grid is
        // unchanged.
        QCOMPARE(m_dados->TblConvenios().text(QStringLiteral("Nome")), QStringLiteral("Unimed"));
        QCOMPARE(procedures(), (QStringList{"Consulta=80,00", "Limpeza=120,50"}));
        // The capture is cleared so later tests do not write into this test's finished local.
        m_window->preview = {};
    }
};

QTEST_MAIN(TstInsurancePlans)
#include "tst_insurance_plans.moc"
