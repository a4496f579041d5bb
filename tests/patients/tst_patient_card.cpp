// The patient's card: its code generated once (drawn again when another patient holds it, one at
// a time across stations), the printed card read back by a barcode reader, and the reader window.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/barcode_view.h"
#include "patients/frm_ler_codigo_barras_paciente.h"
#include "patients/frm_paciente_codigo_de_barras.h"
#include "patients/patient_record_windows.h"
#include "report_test_support.h"
#include "reports/report_output.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "window_checks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// The two patients are inserted once. init() clears every barcode and refreshes the patients
// table, so each test starts with no codes stored.
class TstPatientCard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(QDate(2016, 5, 9), QTime(10, 0))};
    std::unique_ptr<TDmDados> m_dados;
    qlonglong m_ana = 0;
    qlonglong m_bruno = 0;

    qlonglong insertPatient(const QString &name)
    {
        QSqlQuery q(m_db->connection());
        q.prepare(QStringLiteral("INSERT INTO pacientes (Nome, Ativo) VALUES (?, 1)"));
        q.addBindValue(name);
        // Returns the new row's code, or 0 when the insert fails.
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // Reads the database directly, bypassing the data module's buffered row.
    QString storedCode(qlonglong patient)
    {
        return m_db->scalar(QStringLiteral("SELECT CodigoBarras FROM pacientes WHERE Codigo = %1").arg(patient)).toString();
    }
    void setCode(qlonglong patient, const QString &code)
    {
        QVERIFY(m_db->exec(QStringLiteral("UPDATE pacientes SET CodigoBarras = '%1' WHERE Codigo = %2").arg(code).arg(patient)));
    }
    // The action is copied into the lambda because the std::function passed in may be a temporary
    // that is gone before the timer fires. The window outlives its loop, so it is captured by
    // reference.
    template <typename Window>
    void whileShown(Window &window, const std::function<void()> &action)
    {
        QTimer::singleShot(0, &window, [&window, action] {
            action();
            window.accept();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("patient_card"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_ana = insertPatient(QStringLiteral("ANA SOUZA"));
        m_bruno = insertPatient(QStringLiteral("BRUNO LIMA"));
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
        m_dialogs.clear();
        QVERIFY(m_db->exec(QStringLiteral("UPDATE pacientes SET CodigoBarras = NULL")));
        m_dados->TblPacientes().refresh();
    }

    void generatedOnce()
    {
        // The action queued below runs while openFor shows the window for Ana.
        TFrmPacienteCodigoDeBarras window(*m_dados, m_dialogs);
        QString generated;
        whileShown(window, [&] {
            QCOMPARE(window.nameBox()->text(), QStringLiteral("ANA SOUZA"));
            QCOMPARE(window.status()->text(), QStringLiteral("ainda não gerado para este paciente."));
            QVERIFY(window.status()->styleSheet().contains(QStringLiteral("red")));
            QVERIFY(window.generateButton()->isEnabled());
            QVERIFY(!window.printButton()->isEnabled());
            QVERIFY(window.barcode()->isHidden());
            window.generateButton()->click();
            generated = window.codeBox()->text();
            QCOMPARE(window.status()->text(), QStringLiteral("código gerado."));
            QVERIFY(window.status()->styleSheet().contains(QStringLiteral("blue")));
            QVERIFY(!window.generateButton()->isEnabled());
            QVERIFY(window.printButton()->isEnabled());
            QVERIFY(window.barcode()->isVisible());
            QCOMPARE(window.barcode()->code(), generated);
            // Asked again (the button is off, the action is not): the code stays.
            window.gerar();
            QCOMPARE(window.codeBox()->text(), generated);
        });
        window.openFor(m_ana);
        TCodigoBarras code;
        QVERIFY(code.parse(generated));
        // The generated body contains no '0' digit.
        QVERIFY(!code.body().contains(u'0'));
        QCOMPARE(storedCode(m_ana), generated);
        // The data module's current patient row is updated along with the database.
        QCOMPARE(m_dados->TblPacientes().value(QStringLiteral("CodigoBarras")).toString(), generated);
        QVERIFY(storedCode(m_bruno).isEmpty());
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // A code drawn that another patient already holds is drawn again.
    void codeHeldByAnotherIsDrawnAgain()
    {
        // The same seed drives both generators, so the window's first draw repeats the code
        // already given to Bruno. It must draw once more, and redraws() counts that one extra
        // draw.
        QRandomGenerator first(2016);
        TCodigoBarras taken;
        taken.generate(first);
        setCode(m_bruno, taken.fullCode());
        PatientCard card(*m_dados);
        QRandomGenerator same(2016);
        const auto code = card.generate(m_ana, nullptr, same);
        QVERIFY(code);
        QVERIFY(*code != taken.fullCode());
        QCOMPARE(card.redraws(), 1);
        QVERIFY(TCodigoBarras().parse(*code));
    }

    // Two stations at once: the second waits for the first and keeps the code the first gave.
    void stationsTakeTurns()
    {
        QSqlQuery lock(m_db->connection(QStringLiteral("other station")));
        // The lock is held on another connection with a five-second timeout. A result of 1 means
        // this connection now holds it.
        QVERIFY(lock.exec(QStringLiteral("SELECT GET_LOCK('quelvara.pacientes.codigobarras', 5)")) && lock.next());
        QCOMPARE(lock.value(0).toInt(), 1);
        std::optional<QString> result;
        // The station runs on its own thread, with its own dialogs and data module opened on the
        // same database, as a second station would.
        std::thread station([&] {
            ScriptedDialogs messages;
            TDmDados dados(InstallationSettings::load(), messages, m_clock);
            dados.openWith(m_db->settings());
            dados.TblPacientes().locate(QStringLiteral("Codigo"), m_ana);
            result = PatientCard(dados).generate(m_ana);
        });
        // Once the station waits for the lock, the other one gives the patient its code.
        bool waiting = false;
        // Polls every 50 ms, up to 200 times, until another connection's GET_LOCK query shows in
        // the process list.
        for (int i = 0; i < 200 && !waiting; ++i) {
            QTest::qWait(50);
            waiting = m_db->scalar(QStringLiteral(
                                       "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT GET_LOCK%' "
                                       "AND ID <> CONNECTION_ID()"))
                          .toInt() > 0;
        }
        QVERIFY(waiting);
        // The code is given to Ana while the station waits. After the lock is released, the
        // station must find it and return it instead of drawing a new one.
        setCode(m_ana, QStringLiteral("1234567895"));
        QVERIFY(lock.exec(QStringLiteral("SELECT RELEASE_LOCK('quelvara.pacientes.codigobarras')")));
        station.join();
        QCOMPARE(result.value_or(QString()), QStringLiteral("1234567895"));
        QCOMPARE(storedCode(m_ana), QStringLiteral("1234567895"));
    }

    void printedCardReadsBack()
    {
        setCode(m_ana, QStringLiteral("7531598640"));
        TFrmPacienteCodigoDeBarras window(*m_dados, m_dialogs);
        ReportLayout layout;
        window.preview = [&](const ReportLayout &l) { layout = l; };
        whileShown(window, [&] { window.printButton()->click(); });
        window.openFor(m_ana);
        QCOMPARE(layout.pageCount(), 1);
        // The card's first band has a fixed height.
        QCOMPARE(layout.bands.front().rect.height(), 26.2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cartao.pdf"));
        QVERIFY(writePdf(layout, pdf));
        const QString png = dir.filePath(QStringLiteral("cartao.png"));
        // The PDF's first page is rendered at 300 dpi and then decoded with zbarimg. The reader
        // must report a Code 128 symbol carrying the stored digits.
        QVERIFY(testing::pdfPageImage(pdf, 0, 300).save(png));
        const QString read =
            QString::fromUtf8(testing::run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png})).trimmed();
        QCOMPARE(read, QStringLiteral("CODE-128:7531598640"));
        QStringList words;
        // The PDF's text holds the patient's name and the code in digits.
        for (const testing::PdfWord &w : testing::pdfWords(pdf))
            words << w.text;
        QVERIFY(words.contains(QStringLiteral("ANA")));
        QVERIFY(words.contains(QStringLiteral("7531598640")));
    }

    void reading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        // Bruno is given the code in the first row within the test. A read that succeeds finds him
        // and runs the null action, whose text appears in the message line.
        QTest::newRow("the card of a patient") << "1234567895" << true << "Ação nula. "
                                               << "BRUNO LIMA";
        // Only a check digit that matches is accepted. The code differing only in its last digit
        // is held by Bruno, yet it is still not read.
        QTest::newRow("wrong check digit, the corrected code held") << "1234567894" << false << "código inválido. "
                                                                    << "";
        QTest::newRow("nine characters") << "123456789" << false << "código inválido. "
                                         << "";
        QTest::newRow("eleven characters") << "12345678955" << false << "código inválido. "
                                           << "";
        QTest::newRow("letters") << "12345678x5" << false << "código inválido. "
                                 << "";
        // A valid code that no patient holds is read, but no patient is found.
        QTest::newRow("valid, nobody's") << "1111111113" << true << "nenhum paciente tem este código. "
                                         << "";
    }
    void reading()
    {
        QFETCH(QString, typed);
        QFETCH(bool, read);
        QFETCH(QString, message);
        QFETCH(QString, name);
        setCode(m_bruno, QStringLiteral("1234567895"));
        // Ana is made current first, so a failed read leaves her current and a successful one
        // moves to Bruno.
        QVERIFY(m_dados->TblPacientes().locate(QStringLiteral("Codigo"), m_ana));
        TFrmLerCodigoBarrasPaciente reader(*m_dados);
        whileShown(reader, [&] {
            QCOMPARE(reader.status()->text(), QStringLiteral("código ainda não lido."));
            QTest::keyClicks(reader.codeBox(), typed);
            QTest::keyClick(reader.codeBox(), Qt::Key_Return); // Enter reads the code
            // Pressing Enter reads the code without closing the reader.
            QVERIFY(reader.isVisible());
            QCOMPARE(reader.status()->text(), read ? QStringLiteral("código lido.") : QStringLiteral("código ainda não lido."));
            QVERIFY(reader.status()->styleSheet().contains(read ? QStringLiteral("blue") : QStringLiteral("red")));
            QCOMPARE(reader.messageLine()->text(), message);
            QCOMPARE(reader.patientName()->text(), name);
        });
        reader.exec();
        const qlonglong current = m_dados->TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
        QCOMPARE(current, name.isEmpty() ? m_ana : m_bruno);
        // Shown again, the reader starts afresh.
        whileShown(reader, [&] {
            QVERIFY(reader.codeBox()->text().isEmpty());
            QVERIFY(reader.messageLine()->text().isEmpty());
        });
        reader.exec();
    }

    void nullAction()
    {
        TAcaoNula action;
        QCOMPARE(action.nome(), QStringLiteral("Acao Nula. "));
        QString message = QStringLiteral("lido: ");
        // executa appends its text to the message instead of replacing it, so the "lido: " already
        // there is kept in front.
        action.executa(m_ana, message);
        QCOMPARE(message, QStringLiteral("lido: Ação nula. "));
    }

    void windowsLayout()
    {
        setCode(m_ana, QStringLiteral("7531598640"));
        // As the program opens them: the card from the patient window, the reader from the card.
        QWidget mainWindow;
        PatientRecordWindows windows(*m_dados, m_dialogs, &mainWindow);
        TFrmPacienteCodigoDeBarras &card = *windows.card();
        TFrmLerCodigoBarrasPaciente &reader = *windows.reader();
        // The reader's action is queued before the reader button is clicked. It runs once the
        // reader's loop starts, inside the card's loop.
        whileShown(card, [&] {
            const QStringList faults = quelvara::test::layoutFaults(&card);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            QVERIFY(card.readerButton()->isVisible());
            const QByteArray folder = qgetenv("QUELVARA_SCREENSHOTS");
            if (!folder.isEmpty())
                QVERIFY(card.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/codigo-de-barras.png")));
            whileShown(reader, [&] {
                const QStringList faults = quelvara::test::layoutFaults(&reader);
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
                QTest::keyClicks(reader.codeBox(), QStringLiteral("7531598640"));
                reader.readButton()->click();
                QCOMPARE(reader.messageLine()->text(), QStringLiteral("Ação nula. "));
                if (!folder.isEmpty())
                    QVERIFY(reader.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/ler-codigo-de-barras.png")));
            });
            card.readerButton()->click();
        });
        // Opening the card for Ana runs both queued actions. Reading her code there leaves her as
        // the patient found.
        windows.codigoBarras(m_ana);
        QCOMPARE(reader.foundPatient(), m_ana);
    }
};

QTEST_MAIN(TstPatientCard)
#include "tst_patient_card.moc"
