// The shared pieces windows show rows with: the grid over a table object — a whole table
// scrolled through, down and back up, with only a few pages held — and the record toolbar, which
// tells the person when a save or delete found the record changed or deleted by another station;
// a row appended under a grid whose cells open an editor wherever the current cell goes.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/data_grid_model.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

class TstRecordViews : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;

    std::unique_ptr<TDmDados> station()
    {
        auto dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        dados->openWith(m_db->settings());
        dados->session().CurrentUserName = QStringLiteral("Recepção");
        return dados;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("recordviews"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_dados = station();
        QString values;
        for (int i = 0; i < 3000; ++i)
            values += QStringLiteral("%1('2015-03-%2', '%3:%4:00', 1, 'P%5')")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                          .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                          .arg(i % 4 * 15, 2, 10, QLatin1Char('0'))
                          .arg(i);
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Data, Hora, Especialista, Paciente) VALUES ") + values));
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }

    void aGridScrolledThroughAWholeTableHoldsAFewPages()
    {
        QList<qlonglong> order;
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Codigo FROM agenda ORDER BY Data, Hora, Codigo")));
        while (q.next())
            order << q.value(0).toLongLong();
        TableObject &agenda = m_dados->TblAgenda();
        QVERIFY(agenda.first());
        QTableView view;
        DataGridModel model(agenda, {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                     {QStringLiteral("Data"), QStringLiteral("Data")},
                                     {QStringLiteral("Hora"), QStringLiteral("Hora")}});
        model.attach(&view);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto keyAt = [&](int y) { return model.rowValue(view.rowAt(y), QStringLiteral("Codigo")).toLongLong(); };
        QScrollBar *bar = view.verticalScrollBar();
        int most = 0;
        int lastTop = 0;
        // Down, ten rows at a time, as far as the grid goes.
        for (int step = 0; step < 2000 && !(agenda.atEnd() && bar->value() == bar->maximum()); ++step) {
            bar->setValue(bar->value() + 10);
            QCoreApplication::processEvents();
            most = qMax(most, model.rowCount());
            const int top = int(order.indexOf(keyAt(0)));
            QVERIFY2(top >= lastTop, "the grid never jumps back while scrolled down");
            lastTop = top;
        }
        const QModelIndex lastRow = model.index(model.rowCount() - 1, 0);
        QCOMPARE(model.rowValue(lastRow.row(), QStringLiteral("Codigo")).toLongLong(), order.last());
        QVERIFY(view.viewport()->rect().intersects(view.visualRect(lastRow)));
        // And back up to the first row.
        for (int step = 0; step < 2000 && !(agenda.atStart() && bar->value() == 0); ++step) {
            bar->setValue(bar->value() - 10);
            QCoreApplication::processEvents();
            most = qMax(most, model.rowCount());
            const int top = int(order.indexOf(keyAt(0)));
            QVERIFY2(top <= lastTop, "the grid never jumps forward while scrolled up");
            lastTop = top;
        }
        QCOMPARE(keyAt(0), order.first());
        QVERIFY2(most <= TableObject::MaxBufferedRows, qPrintable(QString::number(most)));
        QCOMPARE(model.rowCount(), agenda.bufferedRowCount());
    }

    // A grid sizes its columns to what it shows: rows that came while it was hidden are measured
    // when it is shown (not at every new set of rows while nobody sees it).
    void aHiddenGridFitsItsColumnsWhenShown()
    {
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM receber")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO receber (Nome, Vencimento, Valor) VALUES ('A', '2015-03-10', 10)")));
        TableObject &rows = m_dados->TblReceber();
        rows.cancel();
        QVERIFY(rows.reload());
        QTableView view;
        DataGridModel model(rows, {{QStringLiteral("Nome"), QStringLiteral("Nome")}});
        model.attach(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.hide();
        const QString longName = QStringLiteral("MARIA APARECIDA DOS SANTOS DE OLIVEIRA E SOUZA");
        QVERIFY(m_db->exec(QStringLiteral("UPDATE receber SET Nome = '%1'").arg(longName)));
        QVERIFY(rows.reload());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY2(view.columnWidth(0) >= view.fontMetrics().horizontalAdvance(longName),
                 qPrintable(QString::number(view.columnWidth(0))));
    }

    // A typed-in list whose text differs from an entry only by case ("aguardando chegada", as
    // rows written by the program hold it): opening the list and closing it with Escape leaves
    // the text and the row as they were.
    void escapeInAnOpenListChangesNothing()
    {
        QVERIFY(m_db->exec(QStringLiteral("UPDATE agenda SET Status = 'aguardando chegada'")));
        TableObject &agenda = m_dados->TblAgenda();
        agenda.cancel();
        QVERIFY(agenda.reload());
        QComboBox status;
        status.setEditable(true);
        status.addItems({QStringLiteral("Aguardando chegada"), QStringLiteral("Atendendo")});
        FieldBinding binding(agenda);
        binding.bind(&status, QStringLiteral("Status"));
        binding.refresh();
        status.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        QCOMPARE(status.currentText(), QStringLiteral("aguardando chegada"));
        status.showPopup();
        QTest::keyClick(status.view(), Qt::Key_Escape);
        QCOMPARE(status.currentText(), QStringLiteral("aguardando chegada"));
        QVERIFY(!agenda.isEditing());
        QCOMPARE(agenda.value(QStringLiteral("Status")).toString(), QStringLiteral("aguardando chegada"));
    }

    // The grid opens an editor wherever its current cell goes, as the editing grids do. A row
    // appended (by a button or by a program writing several rows) is the current row of the
    // table and of the grid; the editor left open on the row before never writes into it, nor
    // saves the new row while it is still empty.
    void anAppendedRowUnderAnEditingGrid_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("typed and saved") << false;
        QTest::newRow("cancelled") << true;
    }
    void anAppendedRowUnderAnEditingGrid()
    {
        QFETCH(bool, cancelled);
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM receber")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO receber (Nome, Vencimento, Valor) VALUES ('ANA', '2015-03-10', 10), "
                                          "('BETO', '2015-03-20', 20)")));
        const auto stored = [this] {
            return m_db
                ->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', IFNULL(Nome, '-'), ROUND(IFNULL(Valor, -1), 2)) "
                                        "ORDER BY Codigo SEPARATOR '|') FROM receber"))
                .toString();
        };
        TableObject &rows = m_dados->TblReceber();
        rows.cancel();
        QVERIFY(rows.reload());
        QTableView view;
        view.setEditTriggers(QAbstractItemView::AllEditTriggers);
        DataGridModel model(rows, {{QStringLiteral("Nome"), QStringLiteral("Nome"), {}, true},
                                   {QStringLiteral("Valor"), QStringLiteral("Valor"), {}, true}});
        model.attach(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto type = [&view](const QString &text) {
            auto *editor = qobject_cast<QLineEdit *>(view.focusWidget());
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, text);
        };
        view.setCurrentIndex(model.index(1, 0)); // an editor open on BETO's name

        for (int round = 0; round < 2; ++round) { // the second append leaves an editor on a saved row
            const int before = model.rowCount();
            const QString storedBefore = stored();
            QVERIFY(rows.append());
            QCOMPARE(rows.state(), TableObject::State::Insert);
            QCOMPARE(rows.currentIndex(), before);
            QCOMPARE(model.rowCount(), before + 1);
            QCOMPARE(view.currentIndex().row(), before);
            QCOMPARE(stored(), storedBefore);
            if (cancelled) {
                rows.cancel();
                QCOMPARE(model.rowCount(), before);
                QCOMPARE(view.currentIndex().row(), rows.currentIndex());
                QCOMPARE(stored(), storedBefore);
                continue;
            }
            view.setCurrentIndex(model.index(before, 0)); // the first cell, as "Novo" does
            type(QStringLiteral("CAIO %1").arg(round));
            view.setCurrentIndex(model.index(before, 1)); // the name is written into the new row
            type(QStringLiteral("3%1").arg(round));
            view.setCurrentIndex(model.index(before, 0));
            QCOMPARE(rows.currentIndex(), before);
            QVERIFY2(rows.post(), qPrintable(rows.lastError()));
            QCOMPARE(stored(), storedBefore + QStringLiteral("|CAIO %1 3%1.00").arg(round));
            QCOMPARE(view.currentIndex().row(), rows.currentIndex());
            QCOMPARE(rows.value(QStringLiteral("Nome")).toString(), QStringLiteral("CAIO %1").arg(round));
            // Walking along the saved row closes editors that changed nothing: no edit starts.
            view.setCurrentIndex(model.index(before, 1));
            QCOMPARE(rows.state(), TableObject::State::Browse);
        }
        QCOMPARE(stored(), cancelled ? QStringLiteral("ANA 10.00|BETO 20.00")
                                     : QStringLiteral("ANA 10.00|BETO 20.00|CAIO 0 30.00|CAIO 1 31.00"));
    }

    void theToolbarTellsOfARecordChangedOrDeletedElsewhere_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("changed") << false
                                 << "Este registro foi alterado por outra estação. Os dados atuais foram carregados; repita a "
                                    "alteração.";
        QTest::newRow("deleted") << true << "Este registro foi excluído por outra estação.";
    }
    void theToolbarTellsOfARecordChangedOrDeletedElsewhere()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        const QString name = QStringLiteral("Contato %1").arg(QTest::currentDataTag());
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agendatelefonica (Nome, Telefone1) VALUES ('%1', '1111')").arg(name)));
        auto other = station();
        TableObject &mine = m_dados->TblAgendaTelefonica();
        TableObject &theirs = other->TblAgendaTelefonica();
        QVERIFY(mine.locate(QStringLiteral("Nome"), name) && theirs.locate(QStringLiteral("Nome"), name));
        QWidget window;
        RecordToolbar toolbar(mine, m_dialogs, &window);
        QVERIFY(mine.edit() && mine.setValue(QStringLiteral("Telefone1"), QStringLiteral("2222")));
        if (deleted) {
            QVERIFY(theirs.remove());
        } else {
            QVERIFY(theirs.edit() && theirs.setValue(QStringLiteral("Telefone1"), QStringLiteral("3333")) && theirs.post());
        }
        m_dialogs.clear();
        toolbar.button(RecordToolbar::Salvar)->click();
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        QVERIFY(m_dialogs.notices().isEmpty()); // never "Registro Salvo"
        QCOMPARE(mine.state(), TableObject::State::Browse);
        if (!deleted)
            QCOMPARE(mine.text(QStringLiteral("Telefone1")), QStringLiteral("3333"));
    }
};

QTEST_MAIN(TstRecordViews)
#include "tst_record_views.moc"
