// The clinical record: the record row made once per patient (also by two stations at once), the
// F11 stamp, the font sizes saved at once, "Personalizar", clearing and the closing question, the
// exam name's completion and price, result templates, a damaged record text kept as it was, and
// the record, result and full-record reports as printed.
#include "clinical/choosers.h"
#include "clinical/clinical_record.h"
#include "clinical/clinical_reports.h"
#include "clinical/frm_prontuario.h"
#include "clinical/frm_relatorio_prontuario.h"
#include "clinical/frm_resultado.h"
#include "clinical/rich_text_box.h"
#include "documents_fixture.h"
#include "reports/rich_text.h"
#include "widgets/record_toolbar.h"
#include "window_checks.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <thread>

using namespace quelvara;
using namespace quelvara::test;

namespace {

// Loads the stored value into a scratch document through richtext::load and returns its plain
// text, so comparisons ignore the RTF markup and formatting.
QString plainOf(const QVariant &stored)
{
    QTextDocument document;
    richtext::load(stored, document);
    return document.toPlainText();
}

// Builds the RTF the record column holds from plain text; with boldFirstWord set, the first word
// is made bold so a test can later check that formatting survives edits.
QString rtfOf(const QString &plain, bool boldFirstWord = false)
{
    QTextDocument document;
    document.setPlainText(plain);
    if (boldFirstWord) {
        QTextCursor cursor(&document);
        // The cursor starts at position 0, so EndOfWord with KeepAnchor selects the first word,
        // e.g. "Primeira" (positions 0 to 8) in "Primeira consulta".
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
    }
    return richtext::toRtf(document);
}

} // namespace

// Each test opens the record window on one patient, drives it through buttons, keys and the
// fixture's queued dialog answers, then reads the prontuario or exames row back through SQL to
// check what was saved. All tests share one fixture database, so rows left by one test are seen by
// the next, and init empties the recorded dialogs and the queued answers and fonts so each test
// only sees its own.
class TstProntuario : public QObject {
    Q_OBJECT

    DocumentsFixture f;
    // Code of the patient CARLA DIAS, set in initTestCase and used by every test that does not
    // make a patient of its own.
    qlonglong m_patient = 0;

    // Returns the record column of the test patient's row as the raw stored string, not converted,
    // so the damaged-record test can compare it character for character.
    QString storedRecord()
    {
        return f.scalar(QStringLiteral("SELECT Prontuario FROM prontuario WHERE Paciente = %1").arg(m_patient)).toString();
    }
    // Writes the record column directly through SQL, around the window and the TblProntuario table
    // object; a test with a window already open must refresh the table afterwards for the box to
    // show the new value.
    void setStoredRecord(const QString &rtf)
    {
        QSqlQuery q(f.db->connection());
        q.prepare(QStringLiteral("UPDATE prontuario SET Prontuario = ? WHERE Paciente = ?"));
        q.addBindValue(rtf);
        q.addBindValue(m_patient);
        QVERIFY(q.exec());
    }
    // The window shown on the patient, as the patient window opens it (exams narrowed).
    std::unique_ptr<TFrmProntuario> openWindow()
    {
        // The exam table is narrowed to this patient before the window is built; closeWindow
        // clears the filter again so later tests see every exam.
        f.dados->TblExames().setFilter(Filter::equals(QStringLiteral("Paciente"), m_patient));
        auto window = std::make_unique<TFrmProntuario>(*f.dados, f.dialogs, m_patient);
        // Shortens the stamp's delay to 10, so F11 stamps appear within the time QTRY waits.
        window->stampDelay = 10;
        window->show();
        return window;
    }
    void closeWindow(std::unique_ptr<TFrmProntuario> &window)
    {
        // reject runs the window's closing path, which asks the save question when there are
        // unsaved changes, so a test with changes must enqueue its answer before calling this.
        window->reject();
        // The window is destroyed before the filter is cleared, so it never sees the unfiltered
        // exam table.
        window.reset();
        f.dados->TblExames().clearFilter();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(f.start(QStringLiteral("prontuario")));
        m_patient = f.patient(QStringLiteral("CARLA DIAS"));
        // These details feed the printed reports: the record report checks the mother's name and
        // the age from DtNasc, and the caption test checks the Cpf value after "NIF".
        QVERIFY(f.exec(QStringLiteral("UPDATE pacientes SET Mae = 'MARIA DIAS', Endereco = 'Rua Um, 5', Bairro = 'Centro', "
                                      "Telefone = '(19)3333-4444', DtNasc = '1980-05-10', Sexo = 'F', Cpf = '123.456.789-00', "
                                      "Cadastro = '2010-01-02', CartaoSus = '898001' WHERE Codigo = %1")
                           .arg(m_patient)));
        // Services the exam name completes against and takes prices from; "rai" matches three of
        // them, and the completion test expects "Raio X Panorâmico", the first of them when case
        // is ignored.
        QVERIFY(f.exec(QStringLiteral("INSERT INTO servicos_geral (Servico, Valor) VALUES ('raiz - tratamento de canal', 400), "
                                      "('Raio X Periapical', 35), ('Raio X Panorâmico', 90), ('Restauração', 120)")));
    }
    void cleanupTestCase() { f.stop(); }
    void init()
    {
        // Clearing answers and fonts as well keeps an answer a previous test left unused from
        // being taken by a later question.
        f.dialogs.clear();
        f.dialogs.answers.clear();
        f.dialogs.fonts.clear();
    }

    // The record ------------------------------------------------------------------------------------

    void openingMakesTheRecordOnce()
    {
        // With no record rows, the first opening has to create the row and the second has to find
        // it: afterwards there is exactly one row, with the fixture's specialist.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM prontuario")));
        for (int opening = 0; opening < 2; ++opening) {
            auto window = openWindow();
            // Neither opening may show a message.
            QVERIFY(f.dialogs.messages().isEmpty());
            closeWindow(window);
        }
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM prontuario WHERE Paciente = %1").arg(m_patient)).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT Especialista FROM prontuario WHERE Paciente = %1").arg(m_patient)).toLongLong(),
                 f.specialist);
    }

    // The window opens showing the patient's record and exam, never empty boxes over a row that
    // typing would change.
    void theWindowShowsTheRecordItWouldSave()
    {
        // The exam and record text give the window non-empty values, so hiddenRecordFaults can
        // tell a box showing the row from an empty one.
        QVERIFY(f.insert(
            QStringLiteral("INSERT INTO exames (Paciente, Procedimento_Exame, Valor) VALUES (?, 'Raio X Periapical', 35)"),
            {m_patient}));
        setStoredRecord(rtfOf(QStringLiteral("Paciente relata sensibilidade ao frio.")));
        auto window = openWindow();
        const QStringList faults = hiddenRecordFaults(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        closeWindow(window);
        // Removing the exam lets later tests count this patient's exams from zero.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM exames")));
    }

    // Two stations opening the same new record: the second waits for the first and finds its row.
    void twoStationsMakeOneRecord()
    {
        // A new patient, so no record row exists for it yet.
        const qlonglong patient = f.patient(QStringLiteral("PACIENTE CONCORRENTE"));
        QSqlDatabase first = f.db->connection(QStringLiteral("primeira"));
        // The first connection keeps the patient's row locked with FOR UPDATE inside an open
        // transaction until its commit.
        QVERIFY(first.transaction());
        QSqlQuery lock(first);
        QVERIFY(lock.exec(QStringLiteral("SELECT Codigo FROM pacientes WHERE Codigo = %1 FOR UPDATE").arg(patient)));

        bool opened = false;
        QString error;
        // The second station runs on its own thread with its own data module, dialogs and clock,
        // opened with the same database settings, so it can block on the lock without blocking the
        // test thread.
        std::thread second([&] {
            DocumentDialogs dialogs;
            FixedClock clock(QDateTime(QDate(2016, 5, 9), QTime(9, 0)));
            TDmDados station(f.dados->settings(), dialogs, clock);
            station.openWith(f.db->settings());
            station.session().CurrentUserCode = qint32(f.specialist);
            opened = openClinicalRecord(station, patient, &error);
        });
        // 300 ms gives the second thread time to reach the locked row before the first commits;
        // the test itself only checks the outcome.
        QTest::qWait(300); // the second station is waiting on the patient's row
        QSqlQuery made(first);
        // The first connection makes the row itself, with specialist 99, and commits, which frees
        // the lock; the second station must then find this row rather than add another, so the
        // count stays at 1.
        QVERIFY(made.exec(QStringLiteral("INSERT INTO prontuario (Paciente, Especialista) VALUES (%1, 99)").arg(patient)));
        QVERIFY(first.commit());
        second.join();
        // error is filled by openClinicalRecord and shown if opening failed.
        QVERIFY2(opened, qPrintable(error));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM prontuario WHERE Paciente = %1").arg(patient)).toInt(), 1);
    }

    // Each F11 appends a line with date, time and the user's name after the text; the first reads
    // the clock at 14:35, the second at 14:36:05 shows 14:36, so each stamp takes the time at
    // which it is made.
    void f11TwiceAddsTwoStampsAfterTheText()
    {
        auto window = openWindow();
        setStoredRecord(rtfOf(QStringLiteral("Primeira consulta"), true));
        // The row was changed under the open window, so the table reloads it into the box.
        f.dados->TblProntuario().refresh();
        RichTextBox *box = window->recordBox();
        QCOMPARE(box->toPlainText(), QStringLiteral("Primeira consulta"));
        QTest::keyClick(box, Qt::Key_F11);
        QTRY_VERIFY(box->toPlainText().endsWith(QStringLiteral("DRA. ANA LIMA: "))); // the stamp comes a moment later
        f.clock.set(QDateTime(QDate(2016, 5, 9), QTime(14, 36, 5)));
        QTest::keyClick(box, Qt::Key_F11);
        const QString expected = QStringLiteral("Primeira consulta\n09/05/2016 - 14:35 - DRA. ANA LIMA: \n"
                                                "09/05/2016 - 14:36 - DRA. ANA LIMA: ");
        QTRY_COMPARE(box->toPlainText(), expected);
        // Stamping puts the record table into editing, leaving the text unsaved until the closing
        // question.
        QVERIFY(f.dados->TblProntuario().isEditing());
        // characterCount includes the document's final paragraph separator, so count minus 1 is
        // the end of the text.
        QCOMPARE(box->textCursor().position(), box->document()->characterCount() - 1); // typing goes on after the stamp
        // The text before keeps its formatting.
        QTextCursor first(box->document());
        // Position 3 lies inside "Primeira", the word rtfOf made bold.
        first.setPosition(3);
        QVERIFY(first.charFormat().font().bold());
        // Yes to the save question asked when the window closes.
        f.dialogs.answers.enqueue(true);
        closeWindow(window);
        QCOMPARE(f.dialogs.questions(),
                 QStringList{QStringLiteral("deseja que eu salve as alterações no prontuário do paciente?")});
        QCOMPARE(plainOf(storedRecord()), expected);
        // Puts the clock back to 14:35:20, the time the first stamp showed, so later tests see the
        // same time this one started with.
        f.clock.set(QDateTime(QDate(2016, 5, 9), QTime(14, 35, 20)));
    }

    void fontSizesAreSavedAtOnce_data()
    {
        // Each row names a font-size button and the point size it must give the record: 8, 10 or
        // 12.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("points");
        QTest::newRow("Fonte Pequena") << "BtFontePequena" << 8;
        QTest::newRow("Fonte Média") << "BtFonteMedia" << 10;
        QTest::newRow("Fonte Grande") << "BtFonteGrande" << 12;
    }
    void fontSizesAreSavedAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, points);
        setStoredRecord(rtfOf(QStringLiteral("Dor no dente 36")));
        auto window = openWindow();
        window->button(button)->click();
        // The size is written to the row at once: the table is not left editing, and closing asks
        // no save question.
        QVERIFY(!f.dados->TblProntuario().isEditing());
        // The cursor goes back to the start of the text after the change.
        QCOMPARE(window->recordBox()->textCursor().position(), 0);
        QTextDocument stored;
        richtext::load(storedRecord(), stored);
        QTextCursor cursor(&stored);
        // Position 5 lies inside "Dor no dente 36"; the stored size there must equal the button's
        // size.
        cursor.setPosition(5);
        QCOMPARE(cursor.charFormat().fontPointSize(), double(points));
        closeWindow(window);
        QVERIFY(f.dialogs.questions().isEmpty());
    }

    // Without a selection, Personalizar shows a message, opens no font dialog and starts no
    // editing; with the first word selected, it applies the queued font to that word only.
    void personalizarNeedsASelection()
    {
        setStoredRecord(rtfOf(QStringLiteral("Gengiva inflamada")));
        auto window = openWindow();
        window->button(QStringLiteral("BtPersonalizar"))->click();
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("selecione primeiramente o texto que receberá a nova formatação da fonte")});
        // shown keeps every dialog raised; none of them may be a font dialog.
        QVERIFY(std::none_of(f.dialogs.shown.begin(), f.dialogs.shown.end(), [](const auto &s) { return s.kind == "font"; }));
        QVERIFY(!f.dados->TblProntuario().isEditing());

        f.dialogs.clear();
        QTextCursor cursor(window->recordBox()->document());
        // Selects "Gengiva", positions 0 to 7.
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        window->recordBox()->setTextCursor(cursor);
        QFont chosen(QStringLiteral("DejaVu Serif"), 14);
        chosen.setItalic(true);
        f.dialogs.fonts.enqueue(chosen);
        window->button(QStringLiteral("BtPersonalizar"))->click();
        // After the clear, only font dialogs may have been shown.
        QVERIFY(std::all_of(f.dialogs.shown.begin(), f.dialogs.shown.end(), [](const auto &s) { return s.kind == "font"; }));
        QTextCursor inWord(window->recordBox()->document());
        // Position 2 is in "Gengiva" and takes size 14 and italics; position 12, in "inflamada",
        // keeps its old format.
        inWord.setPosition(2);
        QCOMPARE(inWord.charFormat().fontPointSize(), 14.0);
        QVERIFY(inWord.charFormat().fontItalic());
        inWord.setPosition(12);
        QVERIFY(!inWord.charFormat().fontItalic());
        // No to saving, so the stored text stays plain "Gengiva inflamada" and its RTF holds no
        // italic control word.
        f.dialogs.answers.enqueue(false); // the change is given up at closing
        closeWindow(window);
        QCOMPARE(plainOf(storedRecord()), QStringLiteral("Gengiva inflamada"));
        QVERIFY(!storedRecord().contains(QStringLiteral("\\i")));
    }

    // The dental chart of the record's patient, from its button; without a chart to open, the
    // button says so.
    void theChartButtonOpensThePatientsChart()
    {
        auto window = openWindow();
        // With openChart unset, the button only shows the not-available message; once it is set,
        // the click calls it with the record's patient.
        window->button(QStringLiteral("BtOdontograma"))->click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Este recurso ainda não está disponível nesta versão.")});
        QList<qlonglong> opened;
        window->openChart = [&opened](qlonglong patient) { opened << patient; };
        window->button(QStringLiteral("BtOdontograma"))->click();
        QCOMPARE(opened, QList<qlonglong>{m_patient});
        closeWindow(window);
    }

    void clearingWaitsForTheClosingQuestion_data()
    {
        // Runs once answering yes to the closing question and once answering no.
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("given up") << false;
    }
    void clearingWaitsForTheClosingQuestion()
    {
        QFETCH(bool, save);
        setStoredRecord(rtfOf(QStringLiteral("Histórico do paciente")));
        auto window = openWindow();
        // Yes to the clearing question.
        f.dialogs.answers.enqueue(true);
        window->button(QStringLiteral("BtLimparProntuario"))->click();
        QCOMPARE(f.dialogs.questions(), QStringList{QStringLiteral("posso limpar os dados do prontuário?")});
        // Clearing empties the box while the row still holds the old text until the window closes.
        QVERIFY(window->recordBox()->toPlainText().isEmpty());
        QCOMPARE(plainOf(storedRecord()), QStringLiteral("Histórico do paciente"));
        f.dialogs.answers.enqueue(save);
        closeWindow(window);
        // Saving stores an empty record; giving up keeps the old text.
        QCOMPARE(plainOf(storedRecord()), save ? QString() : QStringLiteral("Histórico do paciente"));
    }

    // A record whose RTF was cut short is shown as far as it reads, with a message, and nothing the
    // window does writes over it.
    void aDamagedRecordIsKeptAsItWas()
    {
        // Dropping the last three characters leaves RTF that ends early.
        const QString damaged = rtfOf(QStringLiteral("Anotações antigas importantes")).chopped(3);
        setStoredRecord(damaged);
        auto window = openWindow();
        // Opening shows the damaged-record message and makes the box read-only.
        QCOMPARE(f.dialogs.messages(), QStringList{RichTextBox::damagedMessage()});
        QVERIFY(window->recordBox()->isReadOnly());
        // Neither a font-size button nor F11 may start editing; the 50 ms wait outlasts the 10 ms
        // stampDelay, so a stamp would have had time to appear.
        window->button(QStringLiteral("BtFonteGrande"))->click();
        QTest::keyClick(window->recordBox(), Qt::Key_F11);
        QTest::qWait(50);
        QVERIFY(!f.dados->TblProntuario().isEditing());
        closeWindow(window);
        // The stored string still equals the cut one, so nothing wrote over it.
        QCOMPARE(storedRecord(), damaged);
        // storedTextIsReadable has to accept whole RTF whose text holds braces and a backslash,
        // and plain text with an unmatched brace.
        QVERIFY(storedTextIsReadable(rtfOf(QStringLiteral("inteiro {com chaves} \\ e barra"))));
        QVERIFY(storedTextIsReadable(QStringLiteral("texto simples, sem formatação {")));
    }

    // Exams -----------------------------------------------------------------------------------------

    void examNameCompletesToTheFirstServiceAndTakesItsPrice()
    {
        auto window = openWindow();
        // Novo starts a new exam row for the record's patient.
        window->examBar()->button(RecordToolbar::Novo)->click();
        QLineEdit *name = window->examNameBox();
        name->setFocus();
        // "rai" is completed to "raio X Panorâmico": the typed part keeps the user's case and the
        // added part is selected, so the next key replaces it.
        QTest::keyClicks(name, QStringLiteral("rai"));
        QCOMPARE(name->text(), QStringLiteral("raio X Panorâmico"));
        QCOMPARE(name->selectedText(), QStringLiteral("o X Panorâmico"));
        QTest::keyClick(name, Qt::Key_Backspace); // the suggestion goes, and does not come back
        QCOMPARE(name->text(), QStringLiteral("rai"));
        // The text becomes "raio x periapical", which differs from the service "Raio X Periapical"
        // only in case.
        QTest::keyClicks(name, QStringLiteral("o x pe"));
        QCOMPARE(name->text(), QStringLiteral("raio x periapical"));
        // editingFinished is emitted by hand, as leaving the box would; it stores the name and
        // takes the matching service's price, 35, although the case differs.
        emit name->editingFinished();
        TableObject &exams = f.dados->TblExames();
        QCOMPARE(exams.value(QStringLiteral("Procedimento_Exame")).toString(), QStringLiteral("raio x periapical"));
        QCOMPARE(exams.value(QStringLiteral("Valor")).toDouble(), 35.0);
        QCOMPARE(exams.value(QStringLiteral("Paciente")).toLongLong(), m_patient);

        // A name that is no service leaves the price as it is.
        name->selectAll();
        // selectAll made the whole name selected, so typing replaces it.
        QTest::keyClicks(name, QStringLiteral("Consulta de urgencia"));
        emit name->editingFinished();
        QCOMPARE(exams.value(QStringLiteral("Valor")).toDouble(), 35.0);
        window->examBar()->button(RecordToolbar::Salvar)->click();
        QVERIFY(!exams.isEditing());
        // An exam saved without ticking the box is stored with Realizado 0.
        QCOMPARE(window->doneBox()->isChecked(), false);
        QCOMPARE(f.scalar(QStringLiteral("SELECT Realizado FROM exames WHERE Paciente = %1").arg(m_patient)).toInt(), 0);

        f.dialogs.answers.enqueue(true);
        // Excluir asks first; the queued yes deletes the exam.
        window->examBar()->button(RecordToolbar::Excluir)->click();
        QCOMPARE(f.dialogs.questions(), QStringList{QStringLiteral("posso excluir este exame?")});
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM exames WHERE Paciente = %1").arg(m_patient)).toInt(), 0);
        closeWindow(window);
    }

    // Loading a template replaces the whole result rather than adding to it.
    void aTemplateReplacesTheWholeResult()
    {
        const qlonglong model = f.insert(QStringLiteral("INSERT INTO resultados_modelos (Nome, Conteudo) "
                                                        "VALUES ('Hemograma', 'Hemácias: ____\nLeucócitos: ____')"));
        QVERIFY(
            f.insert(QStringLiteral("INSERT INTO exames (Paciente, Procedimento_Exame, Data, Resultado) VALUES (?, 'Hemograma', "
                                    "'2016-05-02', ?)"),
                     {m_patient, rtfOf(QStringLiteral("resultado antigo que some"))}));
        auto record = openWindow();
        QVERIFY(f.dados->TblExames().hasCurrentRow());
        // The result window is given the record window and works on the exam current there; owned
        // lets it be destroyed before the record window.
        auto owned = std::make_unique<TFrmResultado>(*f.dados, f.dialogs, m_patient, record.get());
        TFrmResultado &result = *owned;
        result.show();
        QCOMPARE(result.resultBox()->toPlainText(), QStringLiteral("resultado antigo que some"));
        result.carregarModelo(model);
        QCOMPARE(result.resultBox()->toPlainText(), QStringLiteral("Hemácias: ____\nLeucócitos: ____"));
        f.dialogs.answers.enqueue(true);
        // Closing asks the result's save question; yes stores the template text in the exam's
        // Resultado.
        result.reject();
        QCOMPARE(f.dialogs.questions(),
                 QStringList{QStringLiteral("deseja que eu salve as alterações no resultado do exame do paciente?")});
        QCOMPARE(plainOf(f.scalar(QStringLiteral("SELECT Resultado FROM exames WHERE Paciente = %1").arg(m_patient))),
                 QStringLiteral("Hemácias: ____\nLeucócitos: ____"));
        // The result window goes before the record window it was given.
        owned.reset();
        closeWindow(record);
        QVERIFY(f.exec(QStringLiteral("DELETE FROM exames")));
    }

    void theWindowsKeepTheLayoutRules()
    {
        auto window = openWindow();
        QVERIFY2(layoutFaults(window.get()).isEmpty(), qPrintable(layoutFaults(window.get()).join(u'\n')));
        {
            TFrmResultado result(*f.dados, f.dialogs, m_patient, window.get());
            result.show();
            QVERIFY2(layoutFaults(&result).isEmpty(), qPrintable(layoutFaults(&result).join(u'\n')));
            result.hide();
        }
        closeWindow(window);
    }

    // Reports ---------------------------------------------------------------------------------------

    void theRecordReport()
    {
        // Removing every plan link leaves the patient with only UNIMED, member number 0042.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM pac_conv")));
        const qlonglong plan = f.insert(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('UNIMED')"));
        f.insert(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) VALUES (%1, %2, '0042')")
                     .arg(m_patient)
                     .arg(plan));
        f.insert(QStringLiteral("INSERT INTO pac_esp (Paciente, Especialista) VALUES (%1, %2)").arg(m_patient).arg(f.specialist));
        const PatientPrintData patient = readPatientPrintData(*f.dados, m_patient);
        const PrintedPages pdf =
            printed(clinicalRecordReport(patient, rtfOf(QStringLiteral("Paciente relata dor ao mastigar.")), f.clock.today()),
                    "prontuario");
        // Band at the page's margin: positions are 10 mm further.
        QVERIFY(qAbs(pdf.word(QStringLiteral("Paciente")).left() - (10 + 2.1)) < 0.6);
        // Horizontal positions may be off by 0.6 mm and vertical ones by 1.0 mm.
        QVERIFY(qAbs(pdf.word(QStringLiteral("Paciente")).top() - (10 + 6.3)) < 1.0);
        QVERIFY(qAbs(pdf.word(QStringLiteral("CARLA")).left() - (10 + 21.2)) < 0.6);
        QVERIFY(qAbs(pdf.word(QStringLiteral("MARIA")).left() - (10 + 124.9)) < 0.6);
        QVERIFY(qAbs(pdf.word(QStringLiteral("Idade:")).left() - (10 + 48.7)) < 0.6);
        // Born 10/05/1980 and printed on 09/05/2016, one day before the birthday, the patient is
        // 35, not 36.
        QVERIFY(pdf.text().contains(QStringLiteral("Idade: 35")));
        QVERIFY(pdf.text().contains(QStringLiteral("UNIMED / 0042")));
        QVERIFY(qAbs(pdf.word(QStringLiteral("UNIMED")).left() - (10 + 23.3)) < 0.6);
        QVERIFY(qAbs(pdf.word(QStringLiteral("DRA.")).left() - (10 + 105.8)) < 0.6);
        QVERIFY(pdf.text().contains(QStringLiteral("Paciente relata dor ao mastigar.")));
        // The record text starts below the header, more than 62.2 mm below the margin.
        QVERIFY(pdf.word(QStringLiteral("mastigar.")).top() > 10 + 62.2);
    }

    // The printed record words its captions as the window does: campos.properties beside the
    // program renames them.
    void theRecordReportTakesTheClinicsWords()
    {
        // The file goes in the installation folder with two renamings: the cpf caption becomes NIF
        // and "Dt. Nasc." becomes "Nascido em".
        const QString folder = f.dados->settings().installationFolder;
        QVERIFY(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("campos.properties")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cpf=NIF,\"Dt. Nasc.=Nascido em\"");
        file.close();
        auto window = openWindow();
        std::optional<ReportLayout> layout;
        // The preview hook captures the layout instead of showing it.
        window->preview = [&layout](const ReportLayout &shown) { layout = shown; };
        window->imprimirProntuario();
        closeWindow(window);
        // The file is removed before the checks, so a failing check does not leave it in place for
        // later tests.
        QVERIFY(file.remove());
        QVERIFY(layout);
        const PrintedPages pdf = printed(*layout, "prontuario_campos");
        QVERIFY2(pdf.text().contains(QStringLiteral("NIF 123.456.789-00")), qPrintable(pdf.text()));
        QVERIFY2(pdf.text().contains(QStringLiteral("Nascido em")), qPrintable(pdf.text()));
        // The original caption "Cpf" appears nowhere once renamed.
        QCOMPARE(pdf.count(QStringLiteral("Cpf")), 0);
    }

    void theResultReport()
    {
        const PrintedPages pdf =
            printed(examResultReport(readPatientPrintData(*f.dados, m_patient), rtfOf(QStringLiteral("Glicemia: 92 mg/dL"))),
                    "resultado");
        // The result report's header starts right at the margin, 2.1 mm below it.
        QVERIFY(qAbs(pdf.word(QStringLiteral("Paciente")).top() - (10 + 2.1)) < 1.0);
        QVERIFY(pdf.text().contains(QStringLiteral("Glicemia: 92 mg/dL")));
        // The result report prints no age.
        QCOMPARE(pdf.count(QStringLiteral("Idade:")), 0);
        QCOMPARE(pdf.count(QStringLiteral("Hemograma")), 0); // neither the exam's name nor its date
    }

    void theFullRecordOfAPatientWithoutDocuments()
    {
        // A new patient with no certificates, prescriptions or exams, but with a record text.
        const qlonglong patient = f.patient(QStringLiteral("JOAO SEM DOCUMENTOS"));
        QVERIFY(f.insert(QStringLiteral("INSERT INTO prontuario (Paciente, Prontuario) VALUES (?, ?)"),
                         {patient, rtfOf(QStringLiteral("Primeira avaliação sem queixas."))}));
        TFrmRelatorioProntuario window(*f.dados, f.dialogs);
        ReportLayout shown;
        // The hook keeps the laid-out pages of the whole document.
        window.preview = [&shown](const ReportDocument &document) { shown = document.layoutAll(); };
        window.show();
        // Choosing the patient in the chooser moves the patients table to that row.
        window.patientBox()->choose(patient);
        QCOMPARE(f.dados->TblPacientes().value(QStringLiteral("Codigo")).toLongLong(), patient);
        window.findChild<QPushButton *>(QStringLiteral("BtImprimir"))->click();
        QVERIFY2(layoutFaults(&window).isEmpty(), qPrintable(layoutFaults(&window).join(u'\n')));
        const PrintedPages pdf = printed(shown, "prontuario-completo-vazio");
        const QString text = pdf.text();
        for (const QString &expected :
             {QStringLiteral("Clínica Sorriso"), QStringLiteral("Código"), QStringLiteral("JOAO"), QStringLiteral("Cartão SUS"),
              QStringLiteral("Convênio"), QStringLiteral("Atestado em"), QStringLiteral("Receita em"), QStringLiteral("Exame em"),
              QStringLiteral("Prontuário"), QStringLiteral("Primeira avaliação sem queixas.")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // The sections print in order: certificate, prescription, exam, then the record text.
        QVERIFY(pdf.word(QStringLiteral("Atestado")).top() < pdf.word(QStringLiteral("Receita")).top());
        QVERIFY(pdf.word(QStringLiteral("Receita")).top() < pdf.word(QStringLiteral("Exame")).top());
        QVERIFY(pdf.word(QStringLiteral("Exame")).top() < pdf.word(QStringLiteral("queixas.")).top());
    }

    // UNIMED comes from the plan linked in theRecordReport, so this test relies on running after
    // it, as QtTest runs slots in the order they are declared.
    void theFullRecordWithItsDocuments()
    {
        f.insert(QStringLiteral("INSERT INTO atestados (Paciente, Data, Dias, Cid, Prescricao) VALUES (%1, '2016-05-03', 2, "
                                "'K02.1 (Cárie da dentina)', 'Repouso')")
                     .arg(m_patient));
        f.insert(
            QStringLiteral("INSERT INTO receitas (Paciente, Data, Prescricao) VALUES (%1, '2016-05-04', 'Amoxicilina 500 mg')")
                .arg(m_patient));
        f.insert(QStringLiteral("INSERT INTO exames (Paciente, Data, Procedimento_Exame, Realizado, Resultado) VALUES (%1, "
                                "'2016-05-05', 'Raio X Panorâmico', 1, 'Sem alterações')")
                     .arg(m_patient));
        const PrintedPages pdf =
            printed(fullRecordReport(readFullRecord(*f.dados, m_patient), f.clock.today()).layoutAll(), "prontuario-completo");
        // The report fills two pages, so their texts are joined before searching.
        const QString text = pdf.text(0) + QLatin1Char(' ') + pdf.text(1);
        for (const QString &expected :
             {QStringLiteral("Atestado em 03/05/2016"), QStringLiteral("Tempo (dias) 2"),
              QStringLiteral("K02.1 (Cárie da dentina)"), QStringLiteral("Repouso"), QStringLiteral("Receita em 04/05/2016"),
              QStringLiteral("Amoxicilina 500 mg"), QStringLiteral("Exame em 05/05/2016"), QStringLiteral("Raio X Panorâmico"),
              QStringLiteral("Realizado Sim"), QStringLiteral("Sem alterações"), QStringLiteral("UNIMED")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // The "Realizado" caption sits 146.1 mm from the margin, within 0.6 mm.
        QVERIFY(qAbs(pdf.word(QStringLiteral("Realizado")).left() - (10 + 146.1)) < 0.6);
        // Only the exams are removed; the certificate and prescription stay in the database.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM exames")));
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order, with init
// before each.
QTEST_MAIN(TstProntuario)
#include "tst_prontuario.moc"
