// The settings windows: the agenda settings (return window, blocked days with their checks and
// messages, photo folder saved at once), the administrative settings (three rows saved on
// closing, the stationery width rule, the attendance help box) and the clinic data with its logo.
#include "agenda/blocked_days.h"
#include "agenda/frm_configuracoes.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "system/clinic_logo.h"
#include "system/frm_config_administrativa.h"
#include "system/frm_dados.h"
#include "system/frm_duvidas.h"
#include "test_database.h"
#include "widgets/data_grid_model.h"
#include "widgets/record_toolbar.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

using DayList = QList<QDate>;

// Blocked days are cleared before each slot. The agenda, administrative and clinic settings rows
// are shared by the whole run, and slots run in declaration order.
class TstSettingsWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds the picture and text files made by clinicLogo_data. It is removed together with the
    // test object.
    QTemporaryDir m_files;
    ScriptedDialogs m_dialogs;
    // Fixed "now": the agenda settings window opens on February 2015 because of this date.
    FixedClock m_clock{QDateTime(QDate(2015, 2, 10), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    // Codes generated by the database, read back by name after the inserts.
    qlonglong m_ana = 0;
    qlonglong m_bruno = 0;

    // The texts of the message boxes shown (file and folder dialogs left out).
    QStringList boxes() const
    {
        QStringList texts;
        // Only message-box kinds are kept. File and folder prompts, recorded in the same list, are
        // left out.
        for (const ScriptedDialogs::Shown &s : m_dialogs.shown)
            if (QStringList{"message", "information", "warning", "error"}.contains(s.kind))
                texts << s.text;
        return texts;
    }
    qlonglong specialistCode(const QString &name)
    {
        return m_db->scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = '%1'").arg(name)).toLongLong();
    }
    DayList blockedDays(qlonglong specialist)
    {
        DayList days;
        QSqlQuery q(m_db->connection());
        // Ordered by date, so the comparison with a DayList also checks that duplicates were not
        // stored.
        q.exec(QStringLiteral("SELECT Data FROM bloqueio_agenda WHERE Especialista = %1 ORDER BY Data").arg(specialist));
        while (q.next())
            days << q.value(0).toDate();
        return days;
    }
    static QStringList gridTexts(QTableView *grid)
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, 0).data().toString();
        return texts;
    }
    // The agenda settings opened with a specialist, month and year chosen.
    void choose(TFrmConfiguracoes &window, qlonglong specialist, int month, const QString &year)
    {
        // A specialist of 0 empties the box, the "no specialist" case. The month is 1-based, so
        // month 0 gives index -1 and leaves no month chosen.
        if (specialist > 0)
            QVERIFY(window.selectSpecialist(specialist));
        else
            window.specialistBox()->setCurrentIndex(-1);
        window.monthBox()->setCurrentIndex(month - 1);
        window.yearBox()->setText(year);
    }
    // The first value of a JPEG's first quantization table: 16 scaled by the quality it was saved with.
    static int firstQuantizationValue(const QByteArray &jpeg)
    {
        // Searches for the two-byte marker.
        const qsizetype at = jpeg.indexOf(QByteArray("\xff\xdb", 2));
        // Returns the unsigned byte five past the marker, or -1 when the marker is missing or the
        // data ends before it.
        return at < 0 || at + 5 >= jpeg.size() ? -1 : quint8(jpeg[at + 5]);
    }
    QString writePicture(const QString &name, const QSize &size, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(20, 90, 160));
        const QString path = m_files.filePath(name);
        // An empty path reports a failed save. clinicLogo catches it with
        // QVERIFY(!file.isEmpty()).
        if (!image.save(path, format))
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("settings"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // 'Recepção' has Saude 0, so it must not be listed as a specialist (checked in
        // listingShowsTheChosenMonthOfTheChosenSpecialist).
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude) VALUES ('Dra. Ana', 1), ('Dr. Bruno', 1), "
                                          "('Recepção', 0)")));
        m_ana = specialistCode(QStringLiteral("Dra. Ana"));
        m_bruno = specialistCode(QStringLiteral("Dr. Bruno"));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
    }
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        // Resets the recorded dialogs, the queued yes/no answers and the queued file choices, and
        // empties the blocked days, so every test starts from the same state.
        m_dialogs.clear();
        m_dialogs.answers.clear();
        m_dialogs.files.clear();
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM bloqueio_agenda")));
    }

    // Blocked days: the rules ----------------------------------------------------------------------
    void selectionCheck_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<qlonglong>("specialist");
        QTest::addColumn<QString>("message");
        // An empty message means the selection passes.
        QTest::newRow("complete") << "2015" << 2 << 7LL << "";
        // A non-digit inside four characters makes the year invalid, while a wrong count of
        // characters gets the digit-count message ("15", "", "20155").
        QTest::newRow("letter in the year") << "2o15" << 2 << 7LL << "campo ano inválido.";
        QTest::newRow("blank in the year") << "20 5" << 2 << 7LL << "campo ano inválido.";
        QTest::newRow("two-digit year") << "15" << 2 << 7LL << "campo ano deve conter 4 dígitos.";
        QTest::newRow("empty year") << "" << 2 << 7LL << "campo ano deve conter 4 dígitos.";
        QTest::newRow("five-digit year") << "20155" << 2 << 7LL << "campo ano deve conter 4 dígitos.";
        // Four digits that make year 0 are still invalid.
        QTest::newRow("year 0000") << "0000" << 2 << 7LL << "campo ano inválido.";
        QTest::newRow("no month") << "2015" << 0 << 7LL << "campo mês deve estar selecionado.";
        QTest::newRow("no specialist") << "2015" << 2 << 0LL << "campo especialista deve estar selecionado.";
        // With year, month and specialist all wrong, only the year's message is given.
        QTest::newRow("the year is checked first") << "15" << 0 << 0LL << "campo ano deve conter 4 dígitos.";
    }
    void selectionCheck()
    {
        QFETCH(QString, year);
        QFETCH(int, month);
        QFETCH(qlonglong, specialist);
        QFETCH(QString, message);
        // No message comes back as nullopt, compared here as an empty string.
        QCOMPARE(checkBlockSelection(year, month, specialist).value_or(QString()), message);
    }

    void daysTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("daysInMonth");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("message");
        // Blanks around the pieces are trimmed, and duplicates are kept at this stage.
        QTest::newRow("5; 5;12") << "5; 5;12" << 28 << QList<int>{5, 5, 12} << "";
        QTest::newRow("empty pieces dropped") << " ;1; ;" << 31 << QList<int>{1} << "";
        QTest::newRow("nothing typed") << "" << 31 << QList<int>{} << "";
        // The caller passes 29, the length of February 2016. Day 30 exceeds it.
        QTest::newRow("day 30 of February 2016") << "30" << 29 << QList<int>{} << "este mês possui apenas 29 dias.";
        // A zero fails the whole text even after a good day.
        QTest::newRow("zero") << "3;0" << 31 << QList<int>{} << "dia precisa ser maior que 0.";
        QTest::newRow("double zero") << "00" << 31 << QList<int>{} << "dia precisa ser maior que 0.";
        // Pieces are checked left to right and the first failure wins: here "x" comes before 40,
        // while in the next row 40 comes before "x".
        QTest::newRow("a letter") << "1;x;40" << 31 << QList<int>{} << "algum dia está inválido.";
        QTest::newRow("first failure in order") << "1;40;x" << 31 << QList<int>{} << "este mês possui apenas 31 dias.";
        QTest::newRow("a sign") << "-1" << 31 << QList<int>{} << "algum dia está inválido.";
        QTest::newRow("comma instead of semicolon") << "1,2" << 31 << QList<int>{} << "algum dia está inválido.";
        // A digit string too long for a number is reported as past the month's length, not as
        // invalid.
        QTest::newRow("more digits than a number holds")
            << "99999999999999999999999" << 30 << QList<int>{} << "este mês possui apenas 30 dias.";
    }
    void daysTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, daysInMonth);
        QFETCH(QList<int>, days);
        QFETCH(QString, message);
        // The result holds either the list of days or a message.
        const auto read = readBlockDays(text, daysInMonth);
        if (message.isEmpty())
            QCOMPARE(std::get<QList<int>>(read), days);
        else
            QCOMPARE(std::get<QString>(read), message);
    }

    // Blocked days: the window ---------------------------------------------------------------------
    void addingDays_data()
    {
        QTest::addColumn<bool>("withSpecialist");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<DayList>("blocked");
        // Duplicate 5 is stored once, giving two blocked days.
        QTest::newRow("5; 5;12 for February 2015") << true << 2 << "2015"
                                                   << "5; 5;12"
                                                   << "" << DayList{QDate(2015, 2, 5), QDate(2015, 2, 12)};
        QTest::newRow("day 30 of February 2016") << true << 2 << "2016"
                                                 << "30"
                                                 << "este mês possui apenas 29 dias." << DayList{};
        // The good day 1 is not saved when another day fails.
        QTest::newRow("one bad day saves none") << true << 3 << "2015"
                                                << "1;a"
                                                << "algum dia está inválido." << DayList{};
        QTest::newRow("two-digit year") << true << 2 << "15"
                                        << "5"
                                        << "campo ano deve conter 4 dígitos." << DayList{};
        QTest::newRow("no specialist") << false << 2 << "2015"
                                       << "5"
                                       << "campo especialista deve estar selecionado." << DayList{};
    }
    void addingDays()
    {
        QFETCH(bool, withSpecialist);
        QFETCH(int, month);
        QFETCH(QString, year);
        QFETCH(QString, days);
        QFETCH(QString, message);
        QFETCH(DayList, blocked);
        TFrmConfiguracoes window(*m_dados, m_dialogs);
        window.show();
        choose(window, withSpecialist ? m_ana : 0, month, year);
        window.daysBox()->setText(days);
        // Pressing add runs the checks and, if they pass, saves and lists the days.
        QTest::mouseClick(window.addButton(), Qt::LeftButton);
        // Failures go to the validation line, never to a message box.
        QCOMPARE(window.validationLine()->text(), message);
        QCOMPARE(blockedDays(m_ana), blocked);
        QVERIFY(boxes().isEmpty());
        if (message.isEmpty()) {
            // After a save the days box is emptied, and the selection line and grid show February
            // 2015 for Dra. Ana.
            QCOMPARE(window.daysBox()->text(), QString());
            QCOMPARE(window.selectionLine()->text(), QStringLiteral("filtrado para: 2/2015 especialista: Dra. Ana"));
            QCOMPARE(gridTexts(window.grid()), (QStringList{"05/02/2015", "12/02/2015"}));
        } else {
            QCOMPARE(window.daysBox()->text(), days); // kept for correcting
        }
        window.close();
    }

    void daysAlreadyBlockedAreSkippedSilently()
    {
        // Ana already has the 5th and Bruno the 12th.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-02-05'), "
                                          "(%2, '2015-02-12')")
                               .arg(m_ana)
                               .arg(m_bruno)));
        TFrmConfiguracoes window(*m_dados, m_dialogs);
        window.show();
        choose(window, m_ana, 2, QStringLiteral("2015"));
        // The first round adds only Ana's 12th and the second adds nothing. Neither round shows an
        // error or asks a question.
        for (int round = 0; round < 2; ++round) {
            window.daysBox()->setText(QStringLiteral("5;12"));
            QTest::mouseClick(window.addButton(), Qt::LeftButton);
            QCOMPARE(window.validationLine()->text(), QString());
        }
        QCOMPARE(blockedDays(m_ana), (DayList{QDate(2015, 2, 5), QDate(2015, 2, 12)}));
        QCOMPARE(blockedDays(m_bruno), (DayList{QDate(2015, 2, 12)})); // another specialist's day is his own
        QVERIFY(boxes().isEmpty());
        QVERIFY(m_dialogs.questions().isEmpty());
    }

    void listingShowsTheChosenMonthOfTheChosenSpecialist()
    {
        // Ana gets days on both sides of February and two inside it, inserted 28th first. Bruno
        // gets one February day.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-01-31'), "
                                          "(%1, '2015-02-28'), (%1, '2015-02-01'), (%1, '2015-03-01'), (%2, '2015-02-10')")
                               .arg(m_ana)
                               .arg(m_bruno)));
        TFrmConfiguracoes window(*m_dados, m_dialogs);
        window.show();
        // Opening chooses the month and year of today.
        QCOMPARE(window.monthBox()->currentText(), QStringLiteral("Fevereiro"));
        QCOMPARE(window.yearBox()->text(), QStringLiteral("2015"));
        QVERIFY(window.specialistBox()->findText(QStringLiteral("Recepção")) < 0); // specialists only
        QVERIFY(window.selectSpecialist(m_ana));
        // Only Ana's February days are listed, in date order.
        QCOMPARE(gridTexts(window.grid()), (QStringList{"01/02/2015", "28/02/2015"}));
        QCOMPARE(window.selectionLine()->text(), QStringLiteral("filtrado para: 2/2015 especialista: Dra. Ana"));
        // Index 2 is March.
        window.monthBox()->setCurrentIndex(2);
        QCOMPARE(gridTexts(window.grid()), (QStringList{"01/03/2015"}));
        QCOMPARE(window.selectionLine()->text(), QStringLiteral("filtrado para: 3/2015 especialista: Dra. Ana"));
        // A selection failing the check writes its message and lists nothing new.
        window.yearBox()->setText(QStringLiteral("201"));
        QCOMPARE(window.validationLine()->text(), QStringLiteral("campo ano deve conter 4 dígitos."));
        QCOMPARE(window.selectionLine()->text(), QStringLiteral("filtrado para: 3/2015 especialista: Dra. Ana"));
        // A valid year clears the message again.
        window.yearBox()->setText(QStringLiteral("2015"));
        QCOMPARE(window.validationLine()->text(), QString());
        window.close();
    }

    void removingTheSelectedDay_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<DayList>("left");
        QTest::newRow("yes") << true << DayList{QDate(2015, 2, 3)};
        QTest::newRow("no") << false << DayList{QDate(2015, 2, 3), QDate(2015, 2, 9)};
    }
    void removingTheSelectedDay()
    {
        QFETCH(bool, yes);
        QFETCH(DayList, left);
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO bloqueio_agenda (Especialista, Data) VALUES (%1, '2015-02-03'), (%1, '2015-02-09')")
                .arg(m_ana)));
        TFrmConfiguracoes window(*m_dados, m_dialogs);
        window.show();
        choose(window, m_ana, 2, QStringLiteral("2015"));
        // Row 1 of the date-ordered grid is the 9th.
        window.grid()->setCurrentIndex(window.grid()->model()->index(1, 0));
        // The answer is queued before the click because the question is asked while the click is
        // handled.
        m_dialogs.answers.enqueue(yes);
        QTest::mouseClick(window.removeButton(), Qt::LeftButton);
        // Exactly one question is asked: "yes" deletes the 9th and "no" keeps both days.
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("deseja excluir o dia selecionado?")});
        QCOMPARE(blockedDays(m_ana), left);
        QCOMPARE(gridTexts(window.grid()).size(), left.size());
        window.close();
    }

    // Agenda settings: return window and photo folder ---------------------------------------------
    void returnWindowIsSavedOnClosing()
    {
        TFrmConfiguracoes window(*m_dados, m_dialogs);
        window.show();
        QCOMPARE(window.tabs()->count(), 3);
        // Cleared first so the typed 15 replaces the old value.
        window.retornoBox()->clear();
        QTest::keyClicks(window.retornoBox(), QStringLiteral("15"));
        window.close();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Retorno FROM config")).toInt(), 15);
        // Closing saves config.Retorno and leaves the table out of edit.
        QVERIFY(!m_dados->TblConfig().isEditing());
    }

    void photoFolderIsSavedAtOnce()
    {
        TFrmConfiguracoes window(*m_dados, m_dialogs);
        window.show();
        // The queued path answers the folder dialog opened by the button.
        m_dialogs.files.enqueue(QStringLiteral("/srv/clinica/fotos"));
        QTest::mouseClick(window.folderButton(), Qt::LeftButton);
        QCOMPARE(window.folderBox()->text(), QStringLiteral("/srv/clinica/fotos"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Caminho_Foto FROM configuracoes")).toString(),
                 QStringLiteral("/srv/clinica/fotos"));

        // Typed by hand: saved when the box is left.
        window.folderBox()->setText(QStringLiteral("/home/fotos"));
        // Emitted directly to stand for leaving the box, which saves what was typed.
        Q_EMIT window.folderBox()->editingFinished();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Caminho_Foto FROM configuracoes")).toString(),
                 QStringLiteral("/home/fotos"));

        // A folder the database cannot take.
        QVERIFY(m_db->exec(QStringLiteral("ALTER TABLE configuracoes MODIFY Caminho_Foto VARCHAR(12)")));
        m_dialogs.files.enqueue(QStringLiteral("/uma/pasta/longa/demais"));
        QTest::mouseClick(window.folderButton(), Qt::LeftButton);
        // Widened back before the checks, so a failed check cannot leave the column narrow for
        // later tests.
        QVERIFY(m_db->exec(QStringLiteral("ALTER TABLE configuracoes MODIFY Caminho_Foto VARCHAR(255)")));
        // A failed save gives one "erro ao salvar" box and keeps the earlier value, and it does
        // not leave the table in edit.
        QCOMPARE(boxes(), QStringList{QStringLiteral("erro ao salvar")});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Caminho_Foto FROM configuracoes")).toString(),
                 QStringLiteral("/home/fotos"));
        QVERIFY(!m_dados->TblConfiguracoes().isEditing());
        window.close();
    }

    // Administrative settings -----------------------------------------------------------------------
    void stationeryWidth_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("kept");
        QTest::addColumn<bool>("told");
        // 0 stands for no width and is kept without a message. Anything above 0 and below 148,
        // even 147.5, becomes 148 with the message.
        QTest::newRow("0 means no width") << 0.0 << 0.0 << false;
        QTest::newRow("below the minimum") << 100.0 << 148.0 << true;
        QTest::newRow("just below") << 147.5 << 148.0 << true;
        QTest::newRow("the minimum") << 148.0 << 148.0 << false;
        QTest::newRow("A4") << 210.0 << 210.0 << false;
    }
    void stationeryWidth()
    {
        QFETCH(double, typed);
        QFETCH(double, kept);
        QFETCH(bool, told);
        const StationeryWidth checked = checkStationeryWidth(typed);
        QCOMPARE(checked.width, kept);
        QCOMPARE(checked.message, told ? QStringLiteral("largura mínima da folha precisa ser 148mm") : QString());
    }

    void administrativeSettingsAreSavedOnClosing()
    {
        // Both values are reset so the run starts with management off and no attendance action.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configuracoes SET ManipulaInativos = 0, AcaoPaciente = NULL")));
        TFrmConfigAdministrativa window(*m_dados, m_dialogs);
        window.show();
        QCOMPARE(window.tabs()->count(), 5);
        QVERIFY(!window.simpleAttendanceButton()->isChecked());
        // Each click lands 6 pixels in, on the tick box rather than the label.
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(window.managementBox()),
                                        static_cast<QAbstractButton *>(window.simpleAttendanceButton())})
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); // on the tick box
        QVERIFY(window.managementBox()->isChecked());
        // The top margin is typed with a decimal comma and must be stored as 10.5.
        const QList<QPair<QString, QString>> typed{{"Inativos", "180"},    {"Pendentes", "45"},        {"Largura", "210"},
                                                   {"Altura", "297"},      {"MargemSuperior", "10,5"}, {"MargemInferior", "12"},
                                                   {"MargemDireita", "8"}, {"MargemEsquerda", "20"}};
        for (const auto &[field, text] : typed) {
            window.edit(field)->clear();
            QTest::keyClicks(window.edit(field), text);
        }
        // Closing alone saves the config, configuracoes and impresso rows.
        window.close();
        QVERIFY(boxes().isEmpty());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT_WS('|', Inativos, Pendentes) FROM config")).toString(),
                 QStringLiteral("180|45"));
        QCOMPARE(
            m_db->scalar(QStringLiteral("SELECT CONCAT_WS('|', ManipulaInativos, AcaoPaciente) FROM configuracoes")).toString(),
            QStringLiteral("1|ACAO_DEBITO_SESSAO_SIMPLES"));
        QCOMPARE(
            m_db->scalar(QStringLiteral("SELECT CONCAT_WS('|', Largura, Altura, MargemSuperior, MargemInferior, MargemDireita, "
                                        "MargemEsquerda) FROM impresso"))
                .toString(),
            QStringLiteral("210|297|10.5|12|8|20"));
        for (TableObject *table : {&m_dados->TblConfig(), &m_dados->TblConfiguracoes(), &m_dados->TblImpresso()})
            QVERIFY(!table->isEditing());
    }

    void leavingTheWidthBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("below the minimum") << "100"
                                           << "148" << QStringList{QStringLiteral("largura mínima da folha precisa ser 148mm")};
        QTest::newRow("0 is accepted") << "0"
                                       << "0" << QStringList{};
    }
    void leavingTheWidthBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        TFrmConfigAdministrativa window(*m_dados, m_dialogs);
        window.show();
        QApplication::setActiveWindow(&window); // focus moves only inside the active window
        // Switches to the tab at index 3 before focusing the width box.
        window.tabs()->setCurrentIndex(3);
        QLineEdit *width = window.edit(QStringLiteral("Largura"));
        width->setFocus();
        width->clear();
        QTest::keyClicks(width, typed);
        // Moving focus away from the width box triggers its check: 100 becomes 148 with one
        // message, and 0 stays with none.
        window.edit(QStringLiteral("Altura"))->setFocus();
        QCOMPARE(boxes(), messages);
        QCOMPARE(width->text(), shown);
        window.close();
        // The value shown is the value saved on closing.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Largura FROM impresso")).toString(), shown);
        QCOMPARE(boxes(), messages); // closing does not tell again
    }

    void attendanceHelpBox()
    {
        TFrmConfigAdministrativa window(*m_dados, m_dialogs);
        window.show();
        QString caption, title, text;
        // The help window is modal, so the click below does not return until it closes. This timer
        // runs inside the modal's event loop, copies the texts, checks the label fonts and closes
        // it. If the modal widget is not a TFrmDuvidas, the three strings stay empty.
        QTimer::singleShot(0, this, [&] {
            if (auto *help = qobject_cast<TFrmDuvidas *>(QApplication::activeModalWidget())) {
                caption = help->windowTitle();
                title = help->titleLabel()->text();
                text = help->textLabel()->text();
                QVERIFY(help->titleLabel()->font().bold());
                QVERIFY(help->textLabel()->wordWrap());
                help->close();
            }
        });
        QTest::mouseClick(window.helpButton(), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("presença em consultas."));
        QCOMPARE(title, QStringLiteral("presença em consultas."));
        QCOMPARE(
            text,
            QStringLiteral(
                "presença simples: seleciona-se o dia que deseja marcar a presença. ao clicar em ok, a presença é dada.\n\n"));
        window.close();
    }

    // Clinic data ---------------------------------------------------------------------------------------
    void clinicDataBoxes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::newRow("Cep") << "Cep" << 9;
        QTest::newRow("Telefone") << "Telefone" << 33;
        QTest::newRow("Fax") << "Fax" << 13;
        QTest::newRow("CNPJ") << "Cnpj" << 18;
    }
    void clinicDataBoxes()
    {
        QFETCH(QString, field);
        QFETCH(int, limit);
        // A longer value stored (the column takes more) shows whole; typing stops at the limit.
        const QString stored = QString(limit + 1, u'7');
        QVERIFY(m_db->exec(QStringLiteral("UPDATE dados SET %1 = '%2'").arg(field, stored)));
        TFrmDados window(*m_dados, m_dialogs);
        window.show();
        QLineEdit *box = window.edit(field);
        QCOMPARE(box->text(), stored);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("123456"));
        QCOMPARE(box->text().size(), limit);
        // Discards whatever the typing left pending in the clinic data row, so the next row starts
        // from the stored value.
        m_dados->TblDados().cancel();
        window.close();
    }

    void clinicDataIsSaved()
    {
        TFrmDados window(*m_dados, m_dialogs);
        window.show();
        // All sixteen field boxes must exist.
        for (const char *field : {"Nome", "Endereco", "Bairro", "Complemento", "Cep", "Cidade", "Uf", "Telefone", "Fax", "Cnpj",
                                  "Ie", "Email", "Site", "Ans", "IBGE", "CNES"})
            QVERIFY2(window.edit(QString::fromLatin1(field)), field);
        // The row is put in edit through the toolbar, then saved with Salvar, which gives the
        // "Registro Salvo" notice.
        QTest::mouseClick(window.toolbar()->button(RecordToolbar::Editar), Qt::LeftButton);
        window.edit(QStringLiteral("Nome"))->clear();
        QTest::keyClicks(window.edit(QStringLiteral("Nome")), QStringLiteral("Clinica Sorriso"));
        window.edit(QStringLiteral("Ans"))->clear();
        QTest::keyClicks(window.edit(QStringLiteral("Ans")), QStringLiteral("41.234-5"));
        QTest::mouseClick(window.toolbar()->button(RecordToolbar::Salvar), Qt::LeftButton);
        QCOMPARE(m_dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT(Nome, '|', Ans) FROM dados")).toString(),
                 QStringLiteral("Clinica Sorriso|41.234-5"));
        window.close();
    }

    void clinicLogo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("stored"); // invalid: refused
        // Scaled to 300 wide keeping the ratio: 1200×800 becomes 300×200.
        QTest::newRow("1200 x 800 JPEG") << writePicture(QStringLiteral("grande.jpg"), QSize(1200, 800), "JPEG")
                                         << QSize(300, 200);
        // A bitmap source is stored as JPEG too, and 600×150 becomes 300×75.
        QTest::newRow("bitmap") << writePicture(QStringLiteral("logo.bmp"), QSize(600, 150), "BMP") << QSize(300, 75);
        // Widths of 300 or less are kept as they are.
        QTest::newRow("narrow JPEG kept") << writePicture(QStringLiteral("pequeno.jpeg"), QSize(200, 90), "JPEG")
                                          << QSize(200, 90);
        // The file is read by its content, not its extension: a JPEG named .bmp is accepted and
        // 320×320 becomes 300×300.
        QTest::newRow("JPEG named .bmp") << writePicture(QStringLiteral("trocado.bmp"), QSize(320, 320), "JPEG")
                                         << QSize(300, 300);
        // A text file with a picture's name; together with the missing file it must be refused,
        // shown by an invalid size.
        const QString text = m_files.filePath(QStringLiteral("nota.jpg"));
        QFile file(text);
        file.open(QIODevice::WriteOnly);
        file.write("isto não é uma imagem");
        QTest::newRow("not a picture") << text << QSize();
        QTest::newRow("missing file") << m_files.filePath(QStringLiteral("sumiu.jpg")) << QSize();
    }
    void clinicLogo()
    {
        QFETCH(QString, file);
        QFETCH(QSize, stored);
        QVERIFY(!file.isEmpty());
        // A logo is there before.
        const QByteArray before = *logoFromImage(QImage(QSize(40, 20), QImage::Format_RGB32));
        QSqlQuery q(m_db->connection());
        q.prepare(QStringLiteral("UPDATE dados SET Logo = ?"));
        q.addBindValue(before);
        QVERIFY(q.exec());

        TFrmDados window(*m_dados, m_dialogs);
        window.show();
        QVERIFY(window.logoBox()->hasPicture());
        m_dialogs.files.enqueue(file);
        // Clicking the logo box asks for a file, answered from the queue.
        QTest::mouseClick(window.logoBox(), Qt::LeftButton);
        const QByteArray logo = m_db->scalar(QStringLiteral("SELECT Logo FROM dados")).toByteArray();
        if (stored.isValid()) {
            QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(u'|')));
            QBuffer buffer;
            buffer.setData(logo);
            QImageReader reader(&buffer);
            // Whatever the source format, the stored logo is a JPEG of the expected size.
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), stored);
            QCOMPARE(firstQuantizationValue(logo), 27); // what quality 30 makes of the table's first 16
        } else {
            // A refusal gives one "erro ao associar a imagem" box and leaves the earlier bytes
            // untouched.
            QCOMPARE(boxes(), QStringList{QStringLiteral("erro ao associar a imagem")});
            QCOMPARE(logo, before);
        }
        // The box keeps showing a picture in both cases, and the row is not left in edit.
        QVERIFY(window.logoBox()->hasPicture());
        QVERIFY(!m_dados->TblDados().isEditing());

        // No file chosen: nothing changes. "Nenhum": no logo.
        m_dialogs.clear();
        // The file queue is now empty, so this prompt returns no file and nothing changes.
        QTest::mouseClick(window.logoBox(), Qt::LeftButton);
        QVERIFY(boxes().isEmpty());
        // "Nenhum" stores NULL and empties the box.
        QTest::mouseClick(window.nenhumButton(), Qt::LeftButton);
        QVERIFY(m_db->scalar(QStringLiteral("SELECT Logo FROM dados")).isNull());
        QVERIFY(!window.logoBox()->hasPicture());
        window.close();
    }
};

QTEST_MAIN(TstSettingsWindows)
#include "tst_settings_windows.moc"
