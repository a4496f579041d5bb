// The phone book: a card found by its code as each digit is typed (and left in place for a code
// without a card), by the beginning of its name, saved without a notice, deleted after its own
// question, and printed — also with no card at all.
#include "agenda/frm_agenda_telefonica.h"
#include "clinic_rows.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "report_test_support.h"
#include "reports/report_output.h"
#include "reports/units.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/record_toolbar.h"
#include "window_checks.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Fixture with four cards, codes 1, 5, 12 and 30, of which ANA CONTADORA comes first by name. init
// clears the table's filter, because printedCard leaves one on code 0.
class TstPhoneBook : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2016, 3, 1), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;

    // Code of the card the program's phone-book table currently stands on.
    qlonglong current() { return m_dados->TblAgendaTelefonica().value(QStringLiteral("Codigo")).toLongLong(); }
    // Counts the phone book's audit lines for one operation, such as 'salvar' or 'exclusão'.
    int logLines(const QString &operation)
    {
        return m_db
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblAgendaTelefonica' AND Operacao = '%1'")
                         .arg(operation))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("phone_book"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // The clinic row supplies the name that the printed letterhead shows, checked against
        // sampleClinic().nome.
        QVERIFY(quelvara::test::fillClinicRow(*m_db));
        // Card 1 fills every field for printedCard; the other three have only names. MARIA and
        // MARCOS both begin with MAR, for nameSearch.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO agendatelefonica (Codigo, Nome, Endereco, Bairro, Complemento, Cidade, Cep, Telefone1, "
                           "Telefone2, Telefone3, Telefone4, Telefone5, Email) VALUES "
                           "(1, 'ANA CONTADORA', 'Rua A, 1', 'Centro', 'sala 2', 'Santos', '11010-000', '(13)99999-0001', "
                           "'(13)3222-0001', '', '', '(13)99999-0005', 'ana@contas.com.br'), "
                           "(5, 'MARIA LABORATORIO', '', '', '', '', '', '', '', '', '', '', ''), "
                           "(12, 'MARCOS ELETRICISTA', '', '', '', '', '', '', '', '', '', '', ''), "
                           "(30, 'ZECA ENCANADOR', '', '', '', '', '', '', '', '', '', '', '')")));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
        m_dados->session().CurrentUserCode = 1;
        m_dados->session().CurrentUserName = QStringLiteral("Recepção");
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        m_dialogs.answers.clear();
        // Each test starts with every card visible.
        m_dados->TblAgendaTelefonica().clearFilter();
    }

    // Each row lists the card current after each typed character. "12" gives 1, then 12. "120" has
    // no card, so the table stays on 12. "99" finds nothing and stays on 1. In "x5" the letter is
    // not typed, so the field holds "5" and finds card 5.
    void codeSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qlonglong>>("cards"); // the current card after each digit
        QTest::newRow("12: card 1, then card 12") << "12" << QList<qlonglong>{1, 12};
        QTest::newRow("a code without a card leaves the card in place") << "120" << QList<qlonglong>{1, 12, 12};
        QTest::newRow("no card at all") << "99" << QList<qlonglong>{1, 1};
        QTest::newRow("letters are not typed") << "x5" << QList<qlonglong>{1, 5}; // the letter moves nothing
    }
    void codeSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qlonglong>, cards);
        TFrmAgendaTelefonica window(*m_dados, m_dialogs);
        window.show();
        m_dados->TblAgendaTelefonica().first(); // ANA CONTADORA, card 1, first by name
        QList<qlonglong> seen;
        for (const QChar c : typed) {
            QTest::keyClick(window.codeSearch(), c.toLatin1());
            seen << current();
        }
        QCOMPARE(seen, cards);
        // The code field ends on the last card found; for "99" it shows 1, not what was typed.
        QCOMPARE(window.edit(QStringLiteral("Codigo"))->text(), QString::number(cards.last()));
        window.close();
    }

    void nameSearch()
    {
        TFrmAgendaTelefonica window(*m_dados, m_dialogs);
        window.show();
        m_dados->TblAgendaTelefonica().first();
        // Typed in lower case, "mar" must still offer the two names beginning MAR.
        QTest::keyClicks(window.nameSearch(), QStringLiteral("mar"));
        QCompleter *list = window.nameList();
        QAbstractItemModel *offered = list->completionModel();
        QStringList names;
        for (int i = 0; i < offered->rowCount(); ++i)
            names << offered->index(i, 0).data().toString();
        // The names are offered in alphabetical order, and ANA and ZECA are left out.
        QCOMPARE(names, (QStringList{"MARCOS ELETRICISTA", "MARIA LABORATORIO"}));
        QVERIFY(list->popup()->isVisible());
        // Choosing the second offer, MARIA LABORATORIO, must move the table to card 5 and show its
        // name.
        list->popup()->setCurrentIndex(offered->index(1, 0));
        QTest::keyClick(list->popup(), Qt::Key_Return);
        QCOMPARE(current(), qlonglong(5));
        QCOMPARE(window.edit(QStringLiteral("Nome"))->text(), QStringLiteral("MARIA LABORATORIO"));
        window.close();
    }

    // "Novo", typing, "Salvar": the card saved (with its audit line) and no notice; "Excluir" asks
    // its own question first.
    void saveAndDelete()
    {
        TFrmAgendaTelefonica window(*m_dados, m_dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Novo puts the focus on the name field.
        window.toolbar()->button(RecordToolbar::Novo)->click();
        QCOMPARE(QApplication::focusWidget(), window.edit(QStringLiteral("Nome")));
        QTest::keyClicks(window.edit(QStringLiteral("Nome")), QStringLiteral("BETO MARCENEIRO"));
        // insert puts the accented address in as a whole; the audit line later shows it unchanged.
        window.edit(QStringLiteral("Endereco"))->insert(QStringLiteral("Rua das Tábuas, 7")); // typed, with its accent
        QLineEdit *phone = window.edit(QStringLiteral("Telefone2"));
        phone->setFocus();
        // The cursor goes to the start of the phone field before the digits are typed. The eleven
        // digits are saved as (11)98765-4321.
        phone->home(false);
        QTest::keyClicks(phone, QStringLiteral("11987654321"));
        window.toolbar()->button(RecordToolbar::Salvar)->click();
        // Saving shows no notice.
        QCOMPARE(m_dialogs.notices(), QStringList());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Telefone2 FROM agendatelefonica WHERE Nome = 'BETO MARCENEIRO'")).toString(),
                 QStringLiteral("(11)98765-4321"));
        QCOMPARE(logLines(QStringLiteral("salvar")), 1);
        // The save's audit line keeps the address, accent included, in Campo2.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Campo2 FROM log WHERE Tabela = 'TblAgendaTelefonica'")).toString(),
                 QStringLiteral("Rua das Tábuas, 7"));

        // The first Excluir is answered No and the second Yes: the four seeded cards plus BETO
        // make 5, then 4.
        m_dialogs.answers << false << true;
        window.toolbar()->button(RecordToolbar::Excluir)->click();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agendatelefonica")).toInt(), 5);
        window.toolbar()->button(RecordToolbar::Excluir)->click();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM agendatelefonica")).toInt(), 4);
        QCOMPARE(m_dialogs.questions(), QStringList(2, QStringLiteral("confirma a exclusão?")));
        QCOMPARE(logLines(QStringLiteral("exclusão")), 1);
        QCOMPARE(m_dialogs.messages(), QStringList());
        const QStringList faults = quelvara::test::layoutFaults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/agenda-telefonica.png")));
        window.close();
    }

    void printedCard()
    {
        TFrmAgendaTelefonica window(*m_dados, m_dialogs);
        std::optional<ReportLayout> printed;
        // preview is replaced, so the layout is kept for checking instead of being shown.
        window.preview = [&](const ReportLayout &layout) { printed = layout; };
        window.show();
        QVERIFY(m_dados->TblAgendaTelefonica().locate(QStringLiteral("Codigo"), 1));
        window.findChild<QPushButton *>(QStringLiteral("BtImprimir"))->click();
        QVERIFY(printed);
        QCOMPARE(printed->pageCount(), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cartao.pdf"));
        QVERIFY(writePdf(*printed, pdf));
        std::vector<testing::PdfPage> pages;
        const auto words = testing::pdfWords(pdf, &pages);
        // A page 210 mm wide is A4 in portrait.
        QVERIFY(qAbs(pages.at(0).widthMm - 210) < 1); // portrait
        const auto at = [&](const QString &text) {
            for (const testing::PdfWord &w : words)
                if (w.text == text)
                    return w.box.topLeft();
            return QPointF(-1, -1);
        };
        // Below the letterhead (138 report pixels), at the places of the card.
        const double top = 10 + units::fromReportPixels(138);
        QVERIFY(qAbs(at(QStringLiteral("CONTADORA")).y() - (top + units::fromReportPixels(48))) < 2);
        QVERIFY(qAbs(at(QStringLiteral("Santos")).x() - (10 + units::fromReportPixels(392))) < 3);
        QVERIFY(qAbs(at(QStringLiteral("(13)99999-0005")).x() - (10 + units::fromReportPixels(85))) < 3);
        QVERIFY(qAbs(at(QStringLiteral("(13)99999-0005")).y() - (top + units::fromReportPixels(192))) < 2);
        QVERIFY(qAbs(at(QStringLiteral("(13)3222-0001")).x() - (10 + units::fromReportPixels(405))) < 3);
        // The e-mail only has to appear somewhere on the page.
        QVERIFY(at(QStringLiteral("ana@contas.com.br")).x() > 0);
        if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(
                testing::pdfPageImage(pdf, 0, 100).save(QString::fromLocal8Bit(folder) + QStringLiteral("/cartao-agenda.png")));

        // No card at all: the letterhead and the labels, the values empty.
        m_dados->TblAgendaTelefonica().setFilter(Filter::equals(QStringLiteral("Codigo"), 0));
        printed.reset();
        window.imprimir();
        QVERIFY(printed);
        QCOMPARE(printed->findTexts(testing::sampleClinic().nome).size(), size_t(1));
        QCOMPARE(printed->findTexts(QStringLiteral("Telefone")).size(), size_t(5));
        QCOMPARE(printed->findTexts(QStringLiteral("ANA CONTADORA")).size(), size_t(0));
        window.close();
    }
};

QTEST_MAIN(TstPhoneBook)
#include "tst_phone_book.moc"
