// The mail merge and list windows as a receptionist uses them: letters, envelopes, the birthday
// list and the patient list printed to PDF and read back (pdftotext), campaigns written from the
// filter, the charts window's sources, series and picture, and the e-mail settings with the
// password kept sealed.
//
// With QUELVARA_SCREENSHOT_DIR set, the first page of each PDF and the windows are also saved there
// as pictures, to be looked at.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "mailing/chart_sources.h"
#include "mailing/frm_aniversariantes.h"
#include "mailing/frm_cartas.h"
#include "mailing/frm_configemail.h"
#include "mailing/frm_envelopes.h"
#include "mailing/frm_graficos.h"
#include "mailing/frm_imprimir_pacientes.h"
#include "mailing/mail_account.h"
#include "report_test_support.h"
#include "reports/report_output.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "window_checks.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QXYSeries>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;
using quelvara::testing::PdfPage;
using quelvara::testing::PdfWord;
using quelvara::testing::pdfWords;

namespace {

// The words of each page, joined by spaces, in reading order as pdftotext gives them.
QStringList pageTexts(const std::vector<PdfWord> &words, int pages)
{
    // One string per expected page. Each word is appended to the string of its page index in
    // pdftotext order, separated by single spaces.
    QStringList texts(pages);
    for (const PdfWord &w : words)
        texts[w.page] +=
            (texts[w.page].isEmpty() ? QString() : QStringLiteral(" ")) + w.text.normalized(QString::NormalizationForm_C);
    return texts;
}

// Returns the first word in reading order whose NFC text equals text, on the given page or on any
// page when page is negative; nullptr when none matches. The pointer is valid only while words
// lives.
const PdfWord *findWord(const std::vector<PdfWord> &words, const QString &text, int page = -1)
{
    for (const PdfWord &w : words)
        if (w.text.normalized(QString::NormalizationForm_C) == text && (page < 0 || w.page == page))
            return &w;
    return nullptr;
}

} // namespace

// One database with a fixed clinic, six patients, five agenda rows and three financial entries
// serves every test. Each test builds its own window on the stack.
class TstMailingWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds the PDFs, the saved chart picture and the mail key of the settings test.
    QTemporaryDir m_files;
    ScriptedDialogs m_dialogs;
    // Today for the windows: a campaign whose start date prompt is cancelled starts on 2015-03-03.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    // Layouts captured instead of shown or printed, emptied by init so each test counts only its
    // own.
    QList<ReportLayout> m_previews;
    QList<ReportLayout> m_prints;

    // Replaces the window's preview and print outputs with functions that lay out the whole
    // document at once and keep the layout here.
    template <typename Window>
    void capture(Window &window)
    {
        window.outputs.preview = [this](const ReportDocument &d) { m_previews << d.layoutAll(); };
        window.outputs.print = [this](const ReportDocument &d) { m_prints << d.layoutAll(); };
    }
    // The PDF of a layout, its words and pages; the first page also as a picture when asked.
    std::vector<PdfWord> pdf(const ReportLayout &layout, const QString &name, std::vector<PdfPage> *pages = nullptr)
    {
        const QString path = m_files.filePath(name + QStringLiteral(".pdf"));
        QString error;
        // A failed write only warns; pdfWords then reads what is at the path, and the counts below
        // fail.
        if (!writePdf(layout, path, &error))
            qWarning("%s", qPrintable(error));
        const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOT_DIR");
        // Saves a picture of page 0 and a copy of the PDF beside it.
        if (!shots.isEmpty() && layout.pageCount() > 0) {
            quelvara::testing::pdfPageImage(path, 0, 60).save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
            // Removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(shots + QLatin1Char('/') + name + QStringLiteral(".pdf"));
            QFile::copy(path, shots + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        }
        return pdfWords(path, pages);
    }
    void screenshot(QWidget *window, const QString &name)
    {
        const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QTest::qWait(200); // the chart lays itself out after the events of the changes
        window->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Only the texts of message, information, warning and error boxes, in the order shown;
    // questions and input prompts are left out.
    QStringList boxes() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown &s : m_dialogs.shown)
            if (QStringList{"message", "information", "warning", "error"}.contains(s.kind))
                texts << s.text;
        return texts;
    }
    // QVERIFY2 returns only from this helper, so a layout fault is recorded but the calling test
    // goes on.
    static void checkLayout(QWidget *window)
    {
        const QStringList faults = quelvara::test::layoutFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("mailing_windows"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // Prepared with a bound value because the logo is binary data.
        QSqlQuery clinic(m_db->connection());
        clinic.prepare(QStringLiteral("UPDATE dados SET Nome = 'Clínica Sorriso', Endereco = 'Rua das Flores, 100', "
                                      "Bairro = 'Centro', Cep = '01001-000', Cidade = 'São Paulo', Uf = 'SP', "
                                      "Telefone = '(11)3333-4444', Fax = '(11)3333-4445', Email = 'contato@sorriso.com.br', "
                                      "Site = 'www.sorriso.com.br', Logo = ?"));
        clinic.addBindValue(quelvara::testing::sampleLogoJpeg());
        QVERIFY(clinic.exec());
        // Specialist codes 3 and 4 and plan codes 1 and 2 are what the agenda rows, the chart
        // criteria and the bar counts below refer to.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO especialistas (Codigo, Nome, Saude) VALUES (3, 'Dra. Ana', 1), (4, 'Dr. Caio', 1)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Codigo, Nome) VALUES (1, 'Particular'), (2, 'Unimed')")));
        // Codes 10 to 15. Code 13 is inactive, code 11 is pending, code 14 has no name, code 15 no
        // birth date, and code 12 has a NULL complement. Their birth months drive the birthday and
        // campaign tests.
        QVERIFY(m_db->exec(QStringLiteral(
            "INSERT INTO pacientes (Codigo, Nome, Endereco, Complemento, Bairro, Cidade, Uf, Cep, Telefone, Celular, Email, "
            "DtNasc, Ativo, Pendente) VALUES "
            "(10, 'Marta Nunes', 'Rua A, 1', 'ap. 12', 'Vila Nova', 'Campinas', 'SP', '13000000', '(19)3232-1111', "
            "'(19)99999-1111', 'marta@exemplo.com.br', '1980-05-10', 1, 0),"
            "(11, 'Bruno Dias', 'Rua B, 2', '', 'Jardim Sol', 'Santos', 'SP', '11000000', '(13)3232-2222', '', '', "
            "'1975-05-22', 1, 1),"
            "(12, 'Carlos Eça', 'Rua C, 3', NULL, 'Boa Vista', 'Recife', 'PE', '50000000', '', '', '', '1990-11-03', 1, 0),"
            "(13, 'Inês Tavares', 'Rua D, 4', '', 'Centro', 'Natal', 'RN', '59000000', '', '', '', '1970-05-01', 0, 0),"
            "(14, '', 'Rua E, 5', '', 'Centro', 'Natal', 'RN', '59000000', '', '', '', '1985-02-14', 1, 0),"
            "(15, 'Zeca Sem Data', 'Rua F, 6', '', 'Centro', 'Natal', 'RN', '59000000', '', '', '', NULL, 1, 0)")));
        // The last row has no patient and is a free slot. Plan 1 has two rows but only one
        // appointment; plan 2 has three. Rows with Retorno = 1 have the statuses Atendido and
        // Aguardando chegada.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO agenda (Especialista, Convenio, Data, Hora, Paciente, Retorno, Status, Sala) VALUES "
                           "(3, 2, '2015-03-02', '08:00', 'Marta Nunes', 0, 'Atendido', '1'),"
                           "(3, 2, '2015-03-02', '08:30', 'Bruno Dias', 1, 'Atendido', '1'),"
                           "(4, 1, '2015-03-03', '09:00', 'Carlos Eça', 0, 'Faltou', '2'),"
                           "(4, 2, '2015-03-03', '09:30', 'Marta Nunes', 1, 'Aguardando chegada', '2'),"
                           "(4, 1, '2015-03-03', '10:00', '', 0, 'aguardando chegada', '2')")));
        // Two entries with Entrada = 1 and one with Entrada = 0; the income count below expects 2.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO financeiro (Descricao, Valor, Entrada, Data, Especialista, Caixa) VALUES "
                                          "('Consulta', 150, 1, '2015-03-02', 3, 1), ('Consulta', 150, 1, '2015-03-03', 4, 1), "
                                          "('Aluguel', 2000, 0, '2015-03-03', 0, 1)")));
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
    }
    // The window objects are already gone; TDmDados goes before the database it is connected to.
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        m_dialogs.clear();
        m_previews.clear();
        m_prints.clear();
    }

    void lettersOnePagePerPatientInNameOrder()
    {
        TFrmCartas window(*m_dados, m_dialogs);
        capture(window);
        window.show();
        checkLayout(&window);
        window.editor()->setHtml(QStringLiteral("<p>Prezado paciente, venha fazer a sua <b>revisão</b> anual.</p>"));
        screenshot(&window, QStringLiteral("cartas"));
        // Only preview is captured here; imprimir is checked after the PDF.
        window.visualizar();
        QCOMPARE(m_previews.size(), 1);
        std::vector<PdfPage> pages;
        const auto words = pdf(m_previews.first(), QStringLiteral("cartas-pdf"), &pages);
        // Every active patient, pending ones and the one without a name included, by name.
        QCOMPARE(int(pages.size()), 5);
        const QStringList texts = pageTexts(words, 5);
        // Sorted by name, so the nameless patient comes first. Its entry is the empty string,
        // which any text contains, so page 0 is checked by the word search below instead.
        const QStringList names{QString(), "Bruno Dias", "Carlos Eça", "Marta Nunes", "Zeca Sem Data"};
        for (int page = 0; page < 5; ++page) {
            QVERIFY2(texts[page].startsWith(QStringLiteral("Clínica Sorriso Rua das Flores, 100")), qPrintable(texts[page]));
            QVERIFY2(texts[page].contains(QStringLiteral("Prezado paciente, venha fazer a sua revisão anual.")),
                     qPrintable(texts[page]));
            QVERIFY2(texts[page].contains(names[page]), qPrintable(texts[page]));
        }
        QVERIFY(findWord(words, QStringLiteral("Bruno"), 0) == nullptr); // the patient without a name: no name line
        // The name under the letterhead, the text under the name.
        const PdfWord *name = findWord(words, QStringLiteral("Bruno"), 1);
        const PdfWord *text = findWord(words, QStringLiteral("Prezado"), 1);
        QVERIFY(name && text);
        // The name's left edge is expected at 10 mm plus 8 px at 96 px per inch (8 × 25.4 / 96 ≈
        // 2.12 mm), about 12.12 mm, within 0.5 mm.
        QVERIFY(qAbs(name->box.left() - (10 + 8 * 25.4 / 96)) < 0.5);
        // Page coordinates grow downwards, so a top greater than the name's bottom means the text
        // begins below it.
        QVERIFY(text->box.top() > name->box.bottom());

        // "Imprimir": the same letters, straight to the printer.
        window.imprimir();
        QCOMPARE(m_prints.size(), 1);
        // Printing lays out the same five pages as the preview.
        QCOMPARE(m_prints.first().pageCount(), 5);

        // A return date that is no day: the selection fails, and the letters are none.
        window.filterBox()->returnFromBox()->setText(QStringLiteral("31.02.2015"));
        window.visualizar();
        // The return-date box holds a day that does not exist, so the filter fails with this
        // warning.
        QCOMPARE(boxes(), QStringList{QStringLiteral("não consegui aplicar o filtro.  reveja os parâmetros!")});
        // The first preview does contain this patient, so this passes only if the failed filter
        // still produced a new preview, and an empty one.
        QVERIFY(m_previews.last().findTexts(QStringLiteral("Marta Nunes")).empty());
        window.filterBox()->returnFromBox()->clear();
    }

    void theFontIsAppliedToTheSelection()
    {
        TFrmCartas window(*m_dados, m_dialogs);
        window.editor()->setPlainText(QStringLiteral("Feliz aniversário"));
        QTextCursor cursor = window.editor()->textCursor();
        // Selects the first five characters, so the chosen font applies to them alone.
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        window.editor()->setTextCursor(cursor);
        QFont chosen(QStringLiteral("DejaVu Serif"), 20);
        chosen.setBold(true);
        // fonte asks for a font and then a colour, so both are queued in that order.
        m_dialogs.fonts.enqueue(chosen);
        m_dialogs.colors.enqueue(QColor(Qt::red));
        window.fonte();
        // The cursor's format over the selection carries the family, size, weight and colour just
        // applied.
        const QTextCharFormat format = window.editor()->textCursor().charFormat();
        QCOMPARE(format.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(format.fontPointSize(), 20.0);
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(format.foreground().color(), QColor(Qt::red));
    }

    void aCampaignOfTheSelectedPatients()
    {
        TFrmCartas window(*m_dados, m_dialogs);
        window.show();
        // Birth month May to May selects codes 10 and 11; code 13, also born in May, is inactive.
        window.filterBox()->monthFromBox()->setText(QStringLiteral("05"));
        window.filterBox()->monthToBox()->setText(QStringLiteral("05"));
        m_dialogs.answers.enqueue(true);
        // Name, start and end, in that order, with dates as day/month/year.
        m_dialogs.inputs << QStringLiteral("Maio sorridente") << QStringLiteral("01/05/2015") << QStringLiteral("31/05/2015");
        window.createCampaign();
        QCOMPARE(m_dialogs.questions(),
                 QStringList{QStringLiteral("posso criar a campanha utilizando como critério a campanha acima?")});
        QStringList prompts;
        for (const auto &s : m_dialogs.shown)
            if (s.kind == QLatin1String("input"))
                prompts << s.caption + QStringLiteral(": ") + s.text;
        QCOMPARE(prompts, (QStringList{"campanha: qual o nome da campanha?", "campanha: qual a data de início da campanha?",
                                       "campanha: qual a data de término da campanha?"}));
        QSqlQuery rows(m_db->connection());
        // Rows in code order, that is, in the order they were written, which is by patient name.
        QVERIFY(rows.exec(QStringLiteral("SELECT Campanha, Paciente, De, Ate, Finalizada FROM campanhas ORDER BY Codigo")));
        QStringList written;
        while (rows.next())
            written << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toDate().toString(Qt::ISODate),
                                rows.value(3).toDate().toString(Qt::ISODate), rows.value(4).toString());
        QCOMPARE(written, (QStringList{"Maio sorridente|Bruno Dias|2015-05-01|2015-05-31|0",
                                       "Maio sorridente|Marta Nunes|2015-05-01|2015-05-31|0"}));
        // One audit line per campaign row written.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblCampanhas'")).toInt(), 2);
        // The lines the table object's save would write for each row: its code, name and patient.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(l.Operacao, ':', l.Campo1, ':', l.Campo2) ORDER BY "
                                             "l.Codigo SEPARATOR '|') FROM log l JOIN campanhas c ON l.Referencia = c.Codigo "
                                             "WHERE l.Tabela = 'TblCampanhas'"))
                     .toString(),
                 QStringLiteral("salvar:Maio sorridente:Bruno Dias|salvar:Maio sorridente:Marta Nunes"));

        // An empty name still writes the rows; a date that is no date writes nothing.
        m_dialogs.clear();
        m_dialogs.answers.enqueue(true);
        // An empty name is accepted, and the cancelled start prompt makes the start date today
        // from the fixed clock.
        m_dialogs.inputs << QString() << std::nullopt << QStringLiteral("31/05/2015"); // cancelled: today
        window.createCampaign();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM campanhas WHERE Campanha = '' AND De = '2015-03-03'")).toInt(),
                 2);
        m_dialogs.clear();
        m_dialogs.answers.enqueue(true);
        // Only two inputs are queued: a start date that is not a day ends the operation with a
        // message, and nothing is written.
        m_dialogs.inputs << QStringLiteral("Outra") << QStringLiteral("31/02/2015");
        window.createCampaign();
        QCOMPARE(boxes(), QStringList{QStringLiteral("não consegui entender esta data.  refaça a operação")});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM campanhas WHERE Campanha = 'Outra'")).toInt(), 0);
        // "Não": nothing more is asked.
        m_dialogs.clear();
        // No answer queued, which the dialogs take as "Não": only the question is shown.
        window.createCampaign();
        QCOMPARE(m_dialogs.shown.size(), 1);
        // Emptied so the campaign counts in everySourceCounts start from its own rows.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM campanhas")));
    }

    // "Cancelar" while the campaign is being written (held here at its audit lines by another
    // station's lock on the log): nothing of it is kept, neither rows nor lines.
    void aCancelledCampaignWritesNothing()
    {
        TFrmCartas window(*m_dados, m_dialogs);
        window.show();
        // A second connection locks every log row inside a transaction it has not committed, so
        // the campaign's audit INSERT waits on the lock while the progress window is open.
        QSqlQuery holder(m_db->connection(QStringLiteral("outra")));
        QVERIFY(holder.exec(QStringLiteral("START TRANSACTION")));
        QVERIFY(holder.exec(QStringLiteral("SELECT * FROM log FOR UPDATE")));
        m_dialogs.answers.enqueue(true);
        m_dialogs.inputs << QStringLiteral("Cancelada") << QStringLiteral("01/05/2015") << QStringLiteral("31/05/2015");
        bool pressed = false;
        // Fires only while createCampaign keeps the event loop turning; the check that the button
        // was pressed fails if it never does.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *progress = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("TFrmProcessando") && w->isVisible())
                    progress = w;
            // Presses only once, and only when the progress window is visible and the server is
            // running an INSERT into the log, that is, while the write is held at the lock.
            if (pressed || !progress ||
                m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                                            "'INSERT INTO `log`%'"))
                        .toInt() == 0)
                return;
            pressed = true;
            progress->findChild<QPushButton *>(QStringLiteral("BtCancelar"))->click();
        });
        poll.start();
        window.createCampaign();
        poll.stop();
        // Releases the lock once createCampaign has returned; the cancelled rows must already be
        // gone by then.
        holder.exec(QStringLiteral("ROLLBACK"));
        QVERIFY(pressed);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM campanhas WHERE Campanha = 'Cancelada'")).toInt(), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblCampanhas' AND Campo1 = 'Cancelada'"))
                     .toInt(),
                 0);
        // A cancel shows no box at all.
        QVERIFY(boxes().isEmpty());
    }

    void envelopesOfTheTypedSize()
    {
        TFrmEnvelopes window(*m_dados, m_dialogs);
        capture(window);
        window.show();
        checkLayout(&window);
        screenshot(&window, QStringLiteral("envelopes"));
        // Millimetres: the PDF pages must measure 229 × 162 mm within 0.5 mm.
        window.largura()->setText(QStringLiteral("229"));
        window.altura()->setText(QStringLiteral("162"));
        // Codes 10 to 12: three envelopes, one per page, by name.
        window.filterBox()->codeFromBox()->setText(QStringLiteral("10"));
        window.filterBox()->codeToBox()->setText(QStringLiteral("12"));
        window.visualizar();
        QCOMPARE(m_previews.size(), 1);
        std::vector<PdfPage> pages;
        const auto words = pdf(m_previews.first(), QStringLiteral("envelopes-pdf"), &pages);
        QCOMPARE(int(pages.size()), 3);
        for (const PdfPage &p : pages) {
            QVERIFY(qAbs(p.widthMm - 229) < 0.5);
            QVERIFY(qAbs(p.heightMm - 162) < 0.5);
        }
        const QStringList texts = pageTexts(words, 3);
        QVERIFY2(texts[0].contains(QLatin1String("Bruno Dias Rua B, 2 Jardim Sol Santos")), qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(QStringLiteral("Carlos Eça Rua C, 3 Boa Vista Recife")), qPrintable(texts[1]));
        QVERIFY2(texts[2].contains(QLatin1String("Marta Nunes Rua A, 1 ap. 12 Vila Nova Campinas")), qPrintable(texts[2]));
        // The clinic's return address opens the first page.
        QVERIFY(texts[0].startsWith(QStringLiteral("Clínica Sorriso Rua das Flores, 100 Centro São Paulo")));
        // The state beside the city, the postcode under them.
        const PdfWord *city = findWord(words, QStringLiteral("Santos"), 0);
        // The stored postcode 11000000 is printed as 11000-000.
        const PdfWord *postcode = findWord(words, QStringLiteral("11000-000"), 0);
        QVERIFY(city && postcode);
        // The state sits on the city's line, its top within 0.5 mm, to the right of the city.
        QVERIFY(std::any_of(words.begin(), words.end(), [city](const PdfWord &w) {
            return w.page == 0 && w.text == QLatin1String("SP") && qAbs(w.box.top() - city->box.top()) < 0.5 &&
                   w.box.left() > city->box.right();
        }));
        QVERIFY(postcode->box.top() > city->box.bottom());
        // Without a complement the line stays empty: the district keeps its place.
        const PdfWord *district = findWord(words, QStringLiteral("Jardim"), 0);
        QVERIFY(district);
        // The district is expected at 10 mm plus 200 px at 96 px per inch (≈ 52.92 mm), about
        // 62.92 mm from the top, for a patient whose complement is empty.
        QVERIFY2(qAbs(district->box.top() - (10 + 200 * 25.4 / 96)) < 1.5, qPrintable(QString::number(district->box.top())));

        // A size that is not a whole number stops before anything is selected.
        window.altura()->clear();
        window.visualizar();
        window.imprimir();
        // An empty height stops both preview and print with a box each, before any layout is made.
        QCOMPARE(boxes().size(), 2);
        QCOMPARE(m_previews.size(), 1);
        QVERIFY(m_prints.isEmpty());
        window.altura()->setText(QStringLiteral("162"));
        window.imprimir();
        QCOMPARE(m_prints.size(), 1);
        QCOMPARE(m_prints.first().pageCount(), 3);
    }

    void theBirthdayList_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("names");
        // Months as typed in the boxes; the every-active row leaves both boxes empty.
        QTest::newRow("May of any year, by name") << "5"
                                                  << "5" << QStringList{"Bruno Dias", "Marta Nunes"};
        QTest::newRow("every active patient")
            << ""
            << "" << QStringList{"", "Bruno Dias", "Carlos Eça", "Marta Nunes", "Zeca Sem Data"};
        // A range from November to February does not run over the year's end: the active patient
        // born in February is not listed.
        QTest::newRow("November to February: nobody") << "11"
                                                      << "2" << QStringList{};
    }
    void theBirthdayList()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, names);
        TFrmAniversariantes window(*m_dados, m_dialogs);
        capture(window);
        window.show();
        checkLayout(&window);
        window.doMes()->setText(from);
        window.ateMes()->setText(to);
        window.visualizar();
        QCOMPARE(m_previews.size(), 1);
        const ReportLayout &list = m_previews.first();
        // One band named aniversariante per patient listed, whichever row runs.
        QCOMPARE(int(list.bandsNamed(QStringLiteral("aniversariante")).size()), int(names.size()));
        if (from.isEmpty()) {
            screenshot(&window, QStringLiteral("aniversariantes"));
            const auto words = pdf(list, QStringLiteral("aniversariantes-pdf"));
            const QString text = pageTexts(words, 1).first();
            // Sorted by name: the nameless patient shows only a date, the patient without a birth
            // date shows only a name, and dates are day/month/year.
            QVERIFY2(text.contains(QStringLiteral("PACIENTE DT. NASC. 14/02/1985 Bruno Dias 22/05/1975 Carlos Eça 03/11/1990 "
                                                  "Marta Nunes 10/05/1980 Zeca Sem Data")),
                     qPrintable(text));
        } else {
            // Each expected name appears exactly once in the layout.
            for (const QString &name : names)
                QCOMPARE(int(list.findTexts(name).size()), 1);
        }
    }

    void thePatientList()
    {
        TFrmImprimirPacientes window(*m_dados, m_dialogs);
        capture(window);
        window.show();
        checkLayout(&window);
        screenshot(&window, QStringLiteral("impressao-pacientes"));
        // All text items of the last preview, over all its pages.
        const auto printedNames = [this] {
            QStringList out;
            for (const auto &page : m_previews.last().pages)
                for (const LayoutItem &item : page.items)
                    if (const auto *text = std::get_if<TextItem>(&item))
                        out << text->text;
            return out;
        };
        // With the defaults, every patient is listed, inactive ones included.
        window.ok();
        std::vector<PdfPage> pages;
        const auto words = pdf(m_previews.last(), QStringLiteral("pacientes-pdf"), &pages);
        const QString first = pageTexts(words, int(pages.size())).first();
        // Field labels are printed before each value. The fixed phone belongs to code 11, and the
        // mobile and e-mail to code 10.
        for (const char *text : {"Nome Bruno Dias", "Endereço Rua B, 2", "Bairro Jardim Sol", "Telefones (13)3232-2222",
                                 "Cep 11000-000", "Cidade Santos", "(19)99999-1111", "marta@exemplo.com.br", "Inês Tavares"})
            QVERIFY2(first.contains(QString::fromUtf8(text)), text); // every patient, inactive ones too
        // By name, one framed block under the other.
        const PdfWord *bruno = findWord(words, QStringLiteral("Bruno"));
        const PdfWord *marta = findWord(words, QStringLiteral("Marta"));
        const PdfWord *zeca = findWord(words, QStringLiteral("Zeca"));
        QVERIFY(bruno && marta && zeca);
        QVERIFY(bruno->box.top() < marta->box.top() && marta->box.top() < zeca->box.top());
        // Printing leaves the shared patient table unfiltered for the other windows.
        QVERIFY(m_dados->TblPacientes().filter().isAll());

        // A range and only the active ones: the pending Bruno is in, the inactive Inês out.
        window.intervalo()->setChecked(true);
        window.de()->setText(QStringLiteral("11"));
        window.ate()->setText(QStringLiteral("13"));
        window.apenas()->setChecked(true);
        // Index 0 of the situation box, with the range 11 to 13, lists codes 11 and 12, pending or
        // not, and leaves out code 13, which is inactive.
        window.situacao()->setCurrentIndex(0);
        window.ok();
        QStringList texts = printedNames();
        QVERIFY(texts.contains(QStringLiteral("Bruno Dias")) && texts.contains(QStringLiteral("Carlos Eça")));
        QVERIFY(!texts.contains(QStringLiteral("Inês Tavares")) && !texts.contains(QStringLiteral("Marta Nunes")));
        // Index 2 of the situation box lists only the pending code 11.
        window.situacao()->setCurrentIndex(2); // pending
        window.ok();
        texts = printedNames();
        QVERIFY(texts.contains(QStringLiteral("Bruno Dias")) && !texts.contains(QStringLiteral("Carlos Eça")));
        QVERIFY(m_dados->TblPacientes().filter().isAll());

        // First greater than the last: an empty list. No number: "parâmetros incorretos".
        window.apenas()->setChecked(false);
        window.de()->setText(QStringLiteral("13"));
        window.ate()->setText(QStringLiteral("11"));
        window.ok();
        // No field labels means no patient block at all.
        QVERIFY(!printedNames().contains(QStringLiteral("Nome")));
        window.ate()->clear();
        const int shown = m_previews.size();
        window.ok();
        QCOMPARE(boxes(), QStringList{QStringLiteral("parâmetros incorretos")});
        // The failed parameters make no new preview.
        QCOMPARE(m_previews.size(), shown);
        window.hide();
        QVERIFY(m_dados->TblPacientes().filter().isAll());
    }

    void chartsCountAndDraw()
    {
        TFrmGraficos window(*m_dados, m_dialogs);
        window.show();
        // A fixed size so the layout check and the screenshot do not depend on the default window
        // size.
        window.resize(1200, 700);
        checkLayout(&window);
        QCOMPARE(window.recurso()->currentText(), QStringLiteral("Agendamentos"));
        QCOMPARE(window.tresD()->isChecked(), true);
        QStringList visoes;
        for (int i = 0; i < window.visao()->count(); ++i)
            visoes << window.visao()->itemText(i);
        // The views of the default source, in alphabetical order.
        QCOMPARE(visoes, (QStringList{"convênio", "data", "especialista", "retorno", "sala", "status"}));

        // "Financeiro" disables the plan, the status and the return; "Agendamentos" enables them again.
        window.recurso()->setCurrentText(QStringLiteral("Financeiro"));
        QVERIFY(!window.convenio()->isEnabled() && !window.status()->isEnabled() && !window.retorno()->isEnabled());
        QVERIFY(window.especialista()->isEnabled() && window.de()->isEnabled());
        // Switching to Financeiro also moves the view to data.
        QCOMPARE(window.visao()->currentText(), QStringLiteral("data"));
        window.recurso()->setCurrentText(QStringLiteral("Campanhas"));
        QVERIFY(!window.especialista()->isEnabled() && window.de()->isEnabled());
        window.recurso()->setCurrentText(QStringLiteral("Agendamentos"));
        QVERIFY(window.convenio()->isEnabled() && window.status()->isEnabled() && window.retorno()->isEnabled());

        // Adding before a filter was applied.
        window.adicionarGrafico();
        QCOMPARE(boxes(), QStringList{QStringLiteral("não consigo montar o gráfico! aplique um filtro antes!")});

        // Every appointment per plan code (free slots are no appointments); added as bars.
        m_dialogs.clear();
        window.tipo()->setCurrentText(QStringLiteral("Barras"));
        // Answers the question aplicar asks after its information box, so the result is added to
        // the chart.
        m_dialogs.answers.enqueue(true);
        window.aplicar();
        QCOMPARE(boxes(), QStringList{QStringLiteral("o filtro foi aplicado!")});
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("deseja adicionar o gráfico atual?")});
        QCOMPARE(window.chart()->series().size(), 1);
        auto *bars = qobject_cast<QBarSeries *>(window.chart()->series().first());
        QVERIFY(bars);
        // One bar per plan code, 1 and 2. The free slot of plan 1 is not counted, so plan 1 has 1
        // and plan 2 has 3.
        QCOMPARE(bars->barSets().first()->count(), 2);
        QCOMPARE(bars->barSets().first()->at(0), 1.0); // plan 1: Carlos
        QCOMPARE(bars->barSets().first()->at(1), 3.0); // plan 2
        screenshot(&window, QStringLiteral("graficos"));

        // Only return visits, by status: a pie over the bars.
        m_dialogs.clear();
        // Only the two rows with Retorno = 1, grouped by status.
        window.retorno()->setChecked(true);
        window.visao()->setCurrentText(QStringLiteral("status"));
        window.tipo()->setCurrentText(QStringLiteral("Pizza"));
        m_dialogs.answers.enqueue(true);
        window.aplicar();
        QCOMPARE(window.chart()->series().size(), 2);
        auto *pie = qobject_cast<QPieSeries *>(window.chart()->series().last());
        QVERIFY(pie);
        QStringList slices;
        for (QPieSlice *s : pie->slices())
            slices << QStringLiteral("%1=%2").arg(s->label()).arg(s->value());
        // One slice per status, in label order, each with value 1.
        QCOMPARE(slices, (QStringList{"Aguardando chegada=1", "Atendido=1"}));
        // The same result again, as points and lines.
        for (const char *type : {"Pontos", "Linhas", "Linha Fina", "Área"}) {
            window.tipo()->setCurrentText(QString::fromUtf8(type));
            window.adicionarGrafico();
        }
        // The bars and the pie, then four more series from the same status result: 2 + 4 = 6.
        QCOMPARE(window.chart()->series().size(), 6);
        // Each point stands over its own label: the statuses come after the plan codes of the bars.
        auto *axis = qobject_cast<QBarCategoryAxis *>(window.chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // One category axis is shared by all series; the status labels are appended after the plan
        // codes of the bars.
        QCOMPARE(axis->categories(), (QStringList{"1", "2", "Aguardando chegada", "Atendido"}));
        auto *points = qobject_cast<QXYSeries *>(window.chart()->series().at(2));
        QVERIFY(points);
        // The two statuses therefore sit at x = 2 and x = 3 with a count of 1 each.
        QCOMPARE(points->points(), (QList<QPointF>{{2, 1}, {3, 1}}));
        window.tipo()->setCurrentText(QStringLiteral("Barras"));
        window.adicionarGrafico();
        auto *statusBars = qobject_cast<QBarSeries *>(window.chart()->series().last());
        QVERIFY(statusBars);
        // Status bars on the shared axis get one value per category: 0 under the plan codes and
        // the count under the statuses.
        QCOMPARE(statusBars->barSets().first()->count(), 4);
        QCOMPARE(statusBars->barSets().first()->at(0), 0.0);
        QCOMPARE(statusBars->barSets().first()->at(3), 1.0);
        window.chart()->removeSeries(statusBars);
        // removeSeries hands ownership back to the caller, so the series is deleted here.
        delete statusBars;
        screenshot(&window, QStringLiteral("graficos-series"));
        window.tresD()->setChecked(false);

        // Saved as a picture.
        const QString picture = m_files.filePath(QStringLiteral("grafico.png"));
        // The file dialog's answer is where the picture is written.
        m_dialogs.files.enqueue(picture);
        window.salvarImagem();
        QImage saved(picture);
        QVERIFY(!saved.isNull());
        QVERIFY(saved.width() > 300);

        window.limparGraficos();
        QCOMPARE(window.chart()->series().size(), 0);

        // A date that is no day stops "Aplicar"; the campaigns and the other sources count too.
        m_dialogs.clear();
        window.de()->setText(QStringLiteral("32.01.2015"));
        // A date that is not a day stops aplicar with one box, before the add question is asked.
        window.aplicar();
        QCOMPARE(boxes().size(), 1);
        QVERIFY(m_dialogs.questions().isEmpty());
        window.de()->clear();
    }

    void everySourceCounts()
    {
        // Every view of every source, with every criterion set, must give a statement that opens
        // and whose first column is codigo.
        for (const QString &source : chartSources()) {
            const auto shape = chartSourceShape(source);
            QVERIFY(shape);
            for (const QString &visao : shape->visoes) {
                ChartCriteria criteria;
                criteria.visao = visao;
                criteria.de = QDate(2015, 1, 1);
                criteria.ate = QDate(2015, 12, 31);
                criteria.especialista = 3;
                criteria.convenio = 2;
                criteria.retorno = true;
                criteria.status = QStringLiteral("Atendido");
                const auto statement = chartStatement(source, criteria);
                QVERIFY2(statement, qPrintable(source + QLatin1Char('/') + visao));
                // The shared chart query of TDmDados, the same one the charts window uses.
                QueryObject &q = m_dados->SqlGrafico();
                q.setText(statement->sql, statement->binds);
                QVERIFY2(q.open(), qPrintable(source + QLatin1Char('/') + visao + QLatin1Char(' ') + q.lastError()));
                QCOMPARE(q.fieldNames().value(0), QStringLiteral("codigo"));
            }
        }
        ChartCriteria criteria;
        criteria.visao = QStringLiteral("descrição");
        const auto statement = chartStatement(QStringLiteral("Recebimentos"), criteria);
        QueryObject &q = m_dados->SqlGrafico();
        q.setText(statement->sql, statement->binds);
        QVERIFY(q.open());
        // Grouped by description, the count is 2: the two entries with Entrada = 1, while the one
        // with Entrada = 0 is left out.
        QCOMPARE(q.value(QStringLiteral("codigo")).toInt(), 2); // the two income entries, not the rent
        // Without a view, Agendamentos gives no statement.
        QVERIFY(!chartStatement(QStringLiteral("Agendamentos"), ChartCriteria{}));

        // A campaign counts each of its patients once who has an appointment within its period.
        QVERIFY(m_db->exec(QStringLiteral(
            "INSERT INTO campanhas (Campanha, Paciente, De, Ate, Finalizada) VALUES "
            "('Março', 'Marta Nunes', '2015-03-01', '2015-03-31', 0), ('Março', 'Bruno Dias', '2015-03-01', '2015-03-31', 0), "
            "('Março', 'Inês Tavares', '2015-03-01', '2015-03-31', 0), ('Abril', 'Marta Nunes', '2015-04-01', '2015-04-30', 0), "
            "('Véspera', 'Carlos Eça', '2015-02-01', '2015-03-02', 0), "
            // a patient without a name is not the free slots of the period
            "('Março', '', '2015-03-01', '2015-03-31', 0)")));
        // Runs the Campanhas statement with the given period. It returns "name=count" for each
        // row, or an empty list when the query fails to open or returns no rows.
        const auto campaigns = [&](std::optional<QDate> de, std::optional<QDate> ate) {
            ChartCriteria c;
            c.visao = QStringLiteral("campanha");
            c.de = de;
            c.ate = ate;
            const auto counting = chartStatement(QStringLiteral("Campanhas"), c);
            q.setText(counting->sql, counting->binds);
            QStringList counts;
            if (q.open())
                for (q.first(); !q.eof(); q.next())
                    counts << QStringLiteral("%1=%2").arg(q.value(QStringLiteral("Campanha")).toString(),
                                                          q.value(QStringLiteral("codigo")).toString());
            return counts;
        };
        // Only the March campaign counts, with 2: the two patients with appointments on 2 and 3
        // March. The April campaign has none in April, and the campaign ending on 2 March misses
        // its patient's visit on the 3rd.
        QCOMPARE(campaigns({}, {}), QStringList{QStringLiteral("Março=2")});
        QCOMPARE(campaigns(QDate(2015, 3, 1), QDate(2015, 3, 31)), QStringList{QStringLiteral("Março=2")});
        // A period starting after a campaign's first day, or ending before its last day, leaves
        // that campaign out.
        QCOMPARE(campaigns(QDate(2015, 3, 2), {}), QStringList());
        QCOMPARE(campaigns({}, QDate(2015, 3, 30)), QStringList());
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM campanhas")));
    }

    void theEmailSettingsKeepThePasswordSealed()
    {
        TFrmConfigemail window(*m_dados, m_dialogs);
        // No key exists here yet, so saving creates it, and the first box names its path.
        window.mailKeyPath = m_files.filePath(QStringLiteral("mail.key"));
        // A password stored in the clear, with SSL and authentication on, as an earlier
        // installation would leave it.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configemail SET Senha = 'antiga', `Ssl` = 1, Autenticacao = 1")));
        window.show();
        checkLayout(&window);
        screenshot(&window, QStringLiteral("configemail"));
        QVERIFY(window.senha()->text().isEmpty()); // never shown
        // The fields are editable only after "Alterar".
        window.alterarButton()->click();
        QTest::keyClicks(window.host(), QStringLiteral("smtp.sorriso.com.br"));
        // Emptied before typing, since key clicks add to whatever the box holds.
        window.porta()->setText(QString());
        QTest::keyClicks(window.porta(), QStringLiteral("465"));
        window.ssl()->click();      // off
        window.lembrete()->click(); // on
        // The password kept in the clear by an earlier installation is sealed on saving.
        window.salvarButton()->click();
        QString stored = m_db->scalar(QStringLiteral("SELECT Senha FROM configemail")).toString();
        QVERIFY(MailPasswordBox::isSealed(stored));
        // Opening with the same key gives back the earlier clear password unchanged.
        QCOMPARE(MailPasswordBox(window.mailKeyPath).open(stored), std::optional<QString>(QStringLiteral("antiga")));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT `Ssl` FROM configemail")).toInt(), 0); // unticked: 0
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Lembrete FROM configemail")).toInt(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Porta FROM configemail")).toInt(), 465);
        QVERIFY(m_dialogs.notices().contains(QStringLiteral("Registro Salvo")));
        QVERIFY(boxes().first().contains(window.mailKeyPath)); // the first key made: where it lies

        // A new password replaces it, sealed; the box is empty again.
        QTest::keyClicks(window.senha(), QStringLiteral("nova'senha"));
        window.salvarButton()->click();
        stored = m_db->scalar(QStringLiteral("SELECT Senha FROM configemail")).toString();
        QVERIFY(!stored.contains(QLatin1String("nova")));
        QCOMPARE(MailPasswordBox(window.mailKeyPath).open(stored), std::optional<QString>(QStringLiteral("nova'senha")));
        // The box is emptied after saving, so the password is never left on screen.
        QVERIFY(window.senha()->text().isEmpty());
        // Another station's key cannot open it.
        QTemporaryDir other;
        // A key from another directory opens nothing: the result is empty.
        QVERIFY(!MailPasswordBox(other.filePath(QStringLiteral("mail.key"))).open(stored));
        // A password whose sealed form would not fit the column is refused, and the stored one kept.
        m_dialogs.clear();
        window.senha()->setText(QString(100, QChar(0x00e7))); // "ç" × 100: 200 bytes
        // setText does not emit textEdited, so it is emitted by hand for the window to take the
        // box as a new password.
        Q_EMIT window.senha()->textEdited(window.senha()->text());
        window.salvarButton()->click();
        QCOMPARE(boxes(), QStringList{QStringLiteral("a senha é longa demais para ser guardada. use uma senha mais curta.")});
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Senha FROM configemail")).toString(), stored);
        window.hide();
        // Saving the e-mail settings writes no audit lines.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblConfigEmail'")).toInt(), 0);
    }
};

QTEST_MAIN(TstMailingWindows)
#include "tst_mailing_windows.moc"
