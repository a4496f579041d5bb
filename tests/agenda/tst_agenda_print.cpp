// The agenda printed over a period: the specialist, period, patient and status that narrow it, the
// message of a date that is not one, the rows of a blocked day in silver, the listing given back to
// the agenda windows, and the report as a PDF page.
#include "agenda/frm_imprimir_agenda.h"
#include "clinic_rows.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "report_test_support.h"
#include "reports/report_output.h"
#include "reports/units.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "window_checks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {

// The texts a column of the report printed, one per appointment line, in order.
QStringList columnTexts(const ReportLayout &layout, double leftPx)
{
    QStringList texts;
    // Column positions are given in report pixels and shifted by the same 10 that reportAsPdf adds
    // when it compares them with the words in the PDF; a text counts as in the column when its
    // left edge is within half a unit of that point.
    const double left = 10.0 + units::fromReportPixels(leftPx);
    // There is one entry per band named "agendamento", so the list has as many entries as
    // appointment lines even when a line prints nothing in the column.
    for (const PlacedBand *band : layout.bandsNamed(QStringLiteral("agendamento"))) {
        // Stays empty when no text starts at the column in this band; if several match, the last
        // one found is kept.
        QString found;
        // Only items on the band's own page are searched, and a text belongs to the band when its
        // top lies in [band top − 0.01, band bottom).
        for (const LayoutItem &item : layout.pages[band->page].items)
            if (const auto *text = std::get_if<TextItem>(&item))
                if (qAbs(text->rect.left() - left) < 0.5 && text->rect.top() >= band->rect.top() - 0.01 &&
                    text->rect.top() < band->rect.bottom())
                    found = text->text;
        texts << found;
    }
    return texts;
}

} // namespace

// All tests share one database and one data module built in initTestCase; init clears the scripted
// dialogs and the restricted flag so no test depends on what an earlier one left there.
class TstAgendaPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    // Fixed at 1 March 2016, the first day of the March period that most tests print.
    FixedClock m_clock{QDateTime(QDate(2016, 3, 1), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    // Codes are read back after the insert in initTestCase, because the database assigns them.
    qlonglong m_ana = 0;
    qlonglong m_carla = 0;

    qlonglong code(const QString &name)
    {
        // The name goes straight into the query text, so this is only called with the fixed names
        // inserted in initTestCase.
        return m_db->scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = '%1'").arg(name)).toLongLong();
    }

    // The window shown, its boxes filled, "Imprimir" pressed: the report printed, if any.
    std::optional<ReportLayout> print(TFrmImprimirAgenda &window, qlonglong especialista, const QString &de, const QString &ate,
                                      const QString &paciente = {}, const QString &status = {})
    {
        std::optional<ReportLayout> printed;
        // The report is captured here instead of being previewed; if the window refuses to print,
        // printed stays empty and the call returns no report.
        window.preview = [&](const ReportDocument &document) { printed = document.layoutAll(); };
        // Shown before the boxes are filled: specialistsListed shows the specialist list is
        // rebuilt each time the window is shown.
        window.show();
        window.selectEspecialista(especialista);
        window.deBox()->setText(de);
        window.ateBox()->setText(ate);
        window.pacienteBox()->clear();
        // Typed key by key so the box gets the same input a user gives; an empty name types
        // nothing.
        QTest::keyClicks(window.pacienteBox(), paciente);
        // An empty status finds the blank first entry (openedForASpecialist checks item 0 is
        // empty), which sets no status condition.
        window.statusBox()->setCurrentIndex(window.statusBox()->findText(status));
        // The click prints before it returns, so printed already holds the layout when it is
        // returned below.
        window.imprimirButton()->click();
        return printed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("agenda_print"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(quelvara::test::fillClinicRow(*m_db));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Codigo, Nome) VALUES (1, 'Particular')")));
        // Saude 0 keeps 'Recepção' out of the specialist list, and Restrito 1 on Dra. Carla is not
        // used in this file's queries.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude, Restrito) VALUES ('Dra. Ana', 1, 0), "
                                          "('Dr. Bruno', 1, 0), ('Dra. Carla', 1, 1), ('Recepção', 0, 0)")));
        m_ana = code(QStringLiteral("Dra. Ana"));
        m_carla = code(QStringLiteral("Dra. Carla"));
        const qlonglong bruno = code(QStringLiteral("Dr. Bruno"));
        // Seven rows for Dra. Ana and one for Dr. Bruno. Convenio 99 has no plan row, so 'SEM
        // CONVENIO' is never printed, and the listing reopened in listingGivenBack has 8 − 1 = 7
        // rows. The lower-case 'atendido' tests whether the status condition is exact.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente, Sala, Retorno, Status) VALUES "
                           "(%1, '2016-03-01', '08:00', 1, 'MARIA DA SILVA', 'Sala 1', 1, 'Atendido'), "
                           "(%1, '2016-03-01', '08:30', 1, '', '', 0, 'aguardando chegada'), "
                           "(%1, '2016-03-02', '09:00', 1, 'JOAO SILVA', 'Sala 2', 0, 'Faltou'), "
                           "(%1, '2016-03-10', '10:00', 1, 'PEDRO SOUZA', '', 0, 'Aguardando chegada'), "
                           "(%1, '2016-04-05', '11:00', 1, 'ANA SILVEIRA', '', 0, 'atendido'), "
                           "(%1, '2015-12-20', '14:00', 1, 'JUCA ANTIGO', '', 0, 'Atendido'), "
                           "(%1, '2016-03-03', '08:00', 99, 'SEM CONVENIO', '', 0, 'Atendido'), "
                           "(%2, '2016-03-01', '08:00', 1, 'MARIA DA SILVA', '', 0, 'Atendido')")
                .arg(m_ana)
                .arg(bruno)));
        // 10 March is blocked for Dra. Ana, which is why PEDRO SOUZA's line prints in silver.
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2016-03-10')").arg(m_ana)));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
        // The session is Dra. Ana's at level 10; specialistsListed changes the code and restores
        // it.
        m_dados->session().CurrentUserCode = int(m_ana);
        m_dados->session().CurrentUserName = QStringLiteral("Dra. Ana");
        m_dados->session().CurrentUserLevel = 10;
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        // specialistsListed sets this on the shared data module, so it is reset before every test.
        m_dados->session().CurrentUserRestricted = false;
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("paciente");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("printed");
        // Dra. Ana's printable rows by date and time; the empty name is the 08:30 row on 1 March,
        // and 'SEM CONVENIO' is left out.
        const QStringList all{"JUCA ANTIGO", "MARIA DA SILVA", "", "JOAO SILVA", "PEDRO SOUZA", "ANA SILVEIRA"};
        QTest::newRow("no dates: the whole history and future") << ""
                                                                << ""
                                                                << ""
                                                                << "" << all;
        // A 'de' alone drops only the 2015 row, so the period has no upper end.
        QTest::newRow("from a date on") << "01032016"
                                        << ""
                                        << ""
                                        << "" << all.mid(1);
        // The end date is included: the 2 March row is the last of all.mid(0, 4).
        QTest::newRow("up to a date") << ""
                                      << "02032016"
                                      << ""
                                      << "" << all.mid(0, 4);
        // The blocked day 10 March is still printed; blocking changes its colour, not whether it
        // appears.
        QTest::newRow("both ends included") << "01032016"
                                            << "10032016"
                                            << ""
                                            << "" << all.mid(1, 4);
        // The period has no rows, but a report is still printed, with no appointment lines.
        QTest::newRow("a period without appointments") << "11032016"
                                                       << "31032016"
                                                       << ""
                                                       << "" << QStringList();
        QTest::newRow("the patient's name anywhere") << ""
                                                     << ""
                                                     << "SILVA"
                                                     << "" << QStringList{"MARIA DA SILVA", "JOAO SILVA"};
        // The patient condition ignores case, while "the status exactly" shows the status
        // condition does not.
        QTest::newRow("typed in lower case") << ""
                                             << ""
                                             << "silva"
                                             << "" << QStringList{"MARIA DA SILVA", "JOAO SILVA"};
        // '%' is matched as a character, not as a wildcard, so it does not pick up every row.
        QTest::newRow("a percent sign is a character") << ""
                                                       << ""
                                                       << "%"
                                                       << "" << QStringList();
        // 'atendido' (ANA SILVEIRA) is left out by its case and 'SEM CONVENIO' by its plan, which
        // leaves two rows.
        QTest::newRow("the status exactly") << ""
                                            << ""
                                            << ""
                                            << "Atendido" << QStringList{"JUCA ANTIGO", "MARIA DA SILVA"};
        // Only JOAO SILVA has 'Faltou', a name containing SILVA and a date in March.
        QTest::newRow("everything at once") << "01032016"
                                            << "31032016"
                                            << "SILVA"
                                            << "Faltou" << QStringList{"JOAO SILVA"};
    }
    void conditions()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, paciente);
        QFETCH(QString, status);
        QFETCH(QStringList, printed);
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        const auto report = print(window, m_ana, de, ate, paciente, status);
        QVERIFY(report);
        QCOMPARE(m_dialogs.messages(), QStringList());
        // The column at 176 is the patient name; reportAsPdf finds 'PEDRO' at the same place.
        QCOMPARE(columnTexts(*report, 176), printed);
        // The header 'Horário' is printed once on every page.
        QCOMPARE(report->findTexts(QStringLiteral("Horário")).size(), size_t(report->pageCount()));
        window.close();
    }

    void refusals_data()
    {
        QTest::addColumn<qlonglong>("especialista");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("message");
        // 0 selects no specialist; the other rows pass −1, which refusals turns into Dra. Ana.
        QTest::newRow("no specialist") << qlonglong(0) << ""
                                       << ""
                                       << "informe um especialista";
        // 31 February does not exist, so the filter is refused even though the specialist is
        // chosen.
        QTest::newRow("an impossible date") << qlonglong(-1) << "31022016"
                                            << ""
                                            << "não consegui aplicar o filtro! reveja os parâmetros";
        QTest::newRow("a date half typed") << qlonglong(-1) << ""
                                           << "1203"
                                           << "não consegui aplicar o filtro! reveja os parâmetros";
    }
    void refusals()
    {
        QFETCH(qlonglong, especialista);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, message);
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        int givenBack = 0;
        window.afterPrint = [&] { ++givenBack; };
        window.show();
        // The selection is cleared so the "no specialist" row reaches Imprimir with nothing
        // chosen; the other rows select Dra. Ana inside print.
        window.especialistaBox()->setCurrentIndex(-1);
        // No report may come out of a refused print.
        QVERIFY(!print(window, especialista < 0 ? m_ana : especialista, de, ate));
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        // A refused filter still gives the listing back; a missing specialist stops before it.
        QCOMPARE(givenBack, especialista < 0 ? 1 : 0);
    }

    void blockedDayInSilverAndReturnsMarked()
    {
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        const auto report = print(window, m_ana, QStringLiteral("01032016"), QStringLiteral("31032016"));
        QVERIFY(report);
        // The column at 800 is the return mark: only the 08:00 row on 1 March has Retorno 1, so it
        // prints 'Sim' and the rest print '-'.
        QCOMPARE(columnTexts(*report, 800), (QStringList{"Sim", "-", "-", "-"}));
        // The 'Data' column is printed as dd/MM/yyyy and the 'Hora' column below as hh:mm:ss.
        QCOMPARE(columnTexts(*report, 8), (QStringList{"01/03/2016", "01/03/2016", "02/03/2016", "10/03/2016"}));
        QCOMPARE(columnTexts(*report, 88), (QStringList{"08:00:00", "08:30:00", "09:00:00", "10:00:00"}));
        // Only the first line is checked for the specialist's name at 384.
        QCOMPARE(columnTexts(*report, 384).constFirst(), QStringLiteral("Dra. Ana"));
        const auto colours = [&](const QString &text) {
            QList<QColor> found;
            for (const auto &[page, item] : report->findTexts(text))
                found << item->style.color;
            return found;
        };
        // findTexts gives one entry per occurrence, so a one-element list also proves the name is
        // printed once; 0xC0C0C0 is silver.
        QCOMPARE(colours(QStringLiteral("PEDRO SOUZA")), QList<QColor>{QColor(0xC0, 0xC0, 0xC0)});
        QCOMPARE(colours(QStringLiteral("10/03/2016")), QList<QColor>{QColor(0xC0, 0xC0, 0xC0)});
        // A day that is not blocked keeps black text.
        QCOMPARE(colours(QStringLiteral("JOAO SILVA")), QList<QColor>{QColor(Qt::black)});
    }

    // After printing, and when the window closes, the listing the agenda windows share is back in
    // its plain form and the agenda window is told to show today again.
    void listingGivenBack()
    {
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        int givenBack = 0;
        window.afterPrint = [&] {
            ++givenBack;
            // The shared listing is already closed when the agenda windows are told.
            QVERIFY(!m_dados->SqlAgenda().isOpen());
        };
        // Filtered by 'de' and patient, so after the listing is given back its row count shows
        // whether these conditions are gone.
        QVERIFY(print(window, m_ana, QStringLiteral("01032016"), {}, QStringLiteral("SILVA")));
        QCOMPARE(givenBack, 1);
        window.close();
        // Closing the window gives the listing back a second time.
        QCOMPARE(givenBack, 2);
        QueryObject &listing = m_dados->SqlAgenda();
        QVERIFY(listing.open());
        // The plain listing covers every specialist, not only the one printed for.
        QCOMPARE(listing.rowCount(), 7); // every listed row, the one without a plan left out as always
        QVERIFY(listing.statement().endsWith(QStringLiteral("ORDER BY agenda.`Data`, agenda.`Hora`")));
        listing.close();
    }

    // The window keeps its entries; a specialist given by the agenda window is chosen.
    void openedForASpecialist()
    {
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        // Queued before openFor, which runs the window modally, so this check runs inside it and
        // reject ends it.
        QTimer::singleShot(0, &window, [&] {
            QCOMPARE(window.especialistaBox()->currentText(), QStringLiteral("Dra. Ana"));
            QCOMPARE(window.deBox()->text(), QStringLiteral("07/03/2016"));
            QVERIFY(window.personalizada()->isChecked());
            // Six statuses, the first blank for "any status".
            QCOMPARE(window.statusBox()->count(), 6);
            QVERIFY(window.statusBox()->itemText(0).isEmpty());
            const QStringList faults = quelvara::test::layoutFaults(&window);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            // A screenshot is saved only when QUELVARA_SCREENSHOTS names a folder.
            if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
                QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/imprimir-agenda-janela.png")));
            window.reject();
        });
        window.openFor(m_ana, QDate(2016, 3, 7));
        // The second exec, without openFor, must still show the specialist and date given the
        // first time.
        QTimer::singleShot(0, &window, [&] {
            QCOMPARE(window.especialistaBox()->currentText(), QStringLiteral("Dra. Ana"));
            QCOMPARE(window.deBox()->text(), QStringLiteral("07/03/2016"));
            window.reject();
        });
        window.exec();
    }

    // Only specialists are listed; a user who sees only what is theirs prints only their own agenda.
    void specialistsListed()
    {
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        window.show();
        QStringList names;
        for (int i = 0; i < window.especialistaBox()->count(); ++i)
            names << window.especialistaBox()->itemText(i);
        // Listed by name, so 'Dr. Bruno' sorts before 'Dra. Ana'; 'Recepção', with Saude 0, is not
        // a specialist.
        QCOMPARE(names, (QStringList{"Dr. Bruno", "Dra. Ana", "Dra. Carla"}));
        window.close();
        m_dados->session().CurrentUserRestricted = true;
        m_dados->session().CurrentUserCode = int(m_carla);
        window.show();
        QCOMPARE(window.especialistaBox()->count(), 1);
        // With the restricted flag set, the only name listed is the current user's own.
        QCOMPARE(window.especialistaBox()->itemText(0), QStringLiteral("Dra. Carla"));
        window.close();
        // The code is restored for the later tests; init resets the restricted flag.
        m_dados->session().CurrentUserCode = int(m_ana);
    }

    void reportAsPdf()
    {
        TFrmImprimirAgenda window(*m_dados, m_dialogs);
        const auto report = print(window, m_ana, QStringLiteral("01032016"), QStringLiteral("31032016"));
        QVERIFY(report);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("agenda.pdf"));
        QVERIFY(writePdf(*report, pdf));
        std::vector<testing::PdfPage> pages;
        const auto words = testing::pdfWords(pdf, &pages);
        // The four March rows fit on one page.
        QCOMPARE(pages.size(), size_t(1));
        // A4 turned on its side, in millimetres.
        QVERIFY(qAbs(pages[0].widthMm - 297) < 1 && qAbs(pages[0].heightMm - 210) < 1); // landscape
        const auto leftOf = [&](const QString &text) {
            for (const testing::PdfWord &w : words)
                if (w.text == text)
                    return w.box.left();
            return -1.0;
        };
        // Header and row words land where the layout placed them, within 1 unit, so the PDF keeps
        // the column positions.
        QVERIFY(qAbs(leftOf(QStringLiteral("Horário")) - (10 + units::fromReportPixels(88))) < 1);
        QVERIFY(qAbs(leftOf(QStringLiteral("Especialista")) - (10 + units::fromReportPixels(384))) < 1);
        QVERIFY(qAbs(leftOf(QStringLiteral("PEDRO")) - (10 + units::fromReportPixels(176))) < 1);
        // leftOf gives −1 when the word is absent, so ≥ 0 means the first word of the clinic's
        // name is on the page.
        QVERIFY(leftOf(testing::sampleClinic().nome.section(u' ', 0, 0)) >= 0); // the clinic's letterhead
        if (const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(
                testing::pdfPageImage(pdf, 0, 100).save(QString::fromLocal8Bit(folder) + QStringLiteral("/imprimir-agenda.png")));
    }
};

// QTEST_MAIN builds a full application, which the window tests need.
QTEST_MAIN(TstAgendaPrint)
#include "tst_agenda_print.moc"
