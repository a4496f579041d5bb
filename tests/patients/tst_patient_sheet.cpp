// The printed patient sheet as a PDF: the letterhead once, each patient's block with its labels
// and values where the sheet places them (pdftotext -bbox-layout), the photo in its box
// (pdftoppm), and one plan line per plan of that patient — an empty one when there is none.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/patient_sheet.h"
#include "report_test_support.h"
#include "reports/data_rows.h"
#include "reports/report_output.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::testing;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

namespace {

// The sheet's geometry in millimetres, the same units as the word boxes read back from the PDF:
// page margin, letterhead height, one patient block, one plan line, and how far a word's top or
// left edge may stray from where it is expected.
constexpr double Margin = 10.0;
constexpr double Header = 36.5;
constexpr double Block = 101.9;
constexpr double PlanLine = 6.9;
constexpr double Tolerance = 0.6;

// Builds a solid green 120×160 JPEG in memory at quality 90. thePhotoFillsItsBox looks for pixels
// with green above 100 and red below 80, so the colour has to stay clearly green after JPEG
// compression.
QByteArray photoJpeg()
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

} // namespace

// The sheet is built and written to PDF once, in initTestCase. Each test then reads the same
// shared state: m_layout for band checks, m_pdf for rendering and m_words for word positions. None
// of them changes it.
class TstPatientSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    // With today at 10 March 2015, José (born 10 March 1980) has his birthday on the day, so the
    // expected age is 35. The same date goes to the sheet as input.today.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 10), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    QTemporaryDir m_dir;
    ReportLayout m_layout;
    QString m_pdf;
    // Every word pdfWords found in the PDF, with its page and box. wordAt only searches page 0.
    std::vector<PdfWord> m_words;

    // The word nearest to where it should start, on page 0.
    const PdfWord *wordAt(const QString &text, QPointF at) const
    {
        // Among the words on page 0 with exactly this text, keeps the one whose top-left corner
        // lies closest to `at` in straight-line distance. Labels such as "Nome" repeat in each
        // patient block, and picking the nearest one selects the first block's. Returns null when
        // the text never appears.
        const PdfWord *best = nullptr;
        for (const PdfWord &w : m_words)
            if (w.page == 0 && w.text == text &&
                (!best || QLineF(w.box.topLeft(), at).length() < QLineF(best->box.topLeft(), at).length()))
                best = &w;
        return best;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("sheet"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // The data module is built with the scripted dialogs and the fixed clock before it is
        // opened on the test database's settings.
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // Two plans. The plan-line rows expect Amil on the first line and the membership "M-2"
        // beside it, although Unimed is inserted first.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Unimed'), ('Amil')")));
        // Both patients are active. José fills every field the sheet places. Maria leaves most
        // fields NULL and gets no plan links, which produces the empty plan line under her block.
        QVERIFY(m_db->exec(QStringLiteral(
            "INSERT INTO pacientes (Nome, Ativo, Pendente, DtNasc, Cadastro, Endereco, Numero, Bairro, Cidade, Uf, Cep, "
            "Telefone, Celular, Cpf, Rg, Email, Sexo, Indicacao, Creditos, Profissao, EstadoCivil, CartaoSus, Complemento) "
            "VALUES "
            "('JOSÉ DA CONCEIÇÃO', 1, 0, '1980-03-10', '2015-01-05', 'Rua Açaí', '12', 'Centro', 'Campinas', 'SP', '13010100', "
            "'(19)3232-1010', '(19)99876-5432', '111.222.333-44', '12.345.678-9', 'jose@exemplo.com.br', 'M', 'Dra. Ana', "
            "1234.5, "
            "'Professor', 'Casado', '898 0000 1234 5678', 'apto 3'), "
            "('MARIA APARECIDA', 1, 0, NULL, '2015-02-01', 'Praça da Sé', '100', 'Sé', 'São Paulo', 'SP', NULL, NULL, NULL, "
            "NULL, "
            "NULL, NULL, 'F', NULL, NULL, NULL, NULL, NULL, NULL)")));
        // José's code is found by name prefix and reused below for his plan links and his photo.
        const QString jose = m_db->scalar(QStringLiteral("SELECT Codigo FROM pacientes WHERE Nome LIKE 'JOS%'")).toString();
        // Links José to every plan. Each membership number is "M-" followed by that plan's code.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) SELECT %1, Codigo, "
                                          "CONCAT('M-', Codigo) FROM convenios")
                               .arg(jose)));
        // The JPEG bytes are bound as a parameter of a prepared statement instead of being spliced
        // into SQL text.
        QSqlQuery photo(m_db->connection());
        photo.prepare(QStringLiteral("UPDATE pacientes SET Foto = ? WHERE Codigo = ?"));
        photo.addBindValue(photoJpeg());
        photo.addBindValue(jose);
        QVERIFY(photo.exec());

        TableObject &patients = m_dados->TblPacientes();
        // Only rows with Ativo = 1 reach the sheet. Both inserted patients pass, which gives the
        // two blocks counted later.
        QVERIFY(patients.setFilter(Filter::equals(QStringLiteral("Ativo"), 1)));
        TableRows rows(patients);
        PatientSheetInput input;
        input.clinic = sampleClinic();
        input.patients = &rows;
        input.everyRow = true;
        input.plans = &m_dados->SqlPacConv();
        input.today = m_clock.today();
        // The layout is kept so tests can inspect its bands. The PDF goes into the temporary
        // directory, which is removed with the test object.
        m_layout = patientSheet(input).layout();
        m_pdf = m_dir.filePath(QStringLiteral("pacientes.pdf"));
        QString error;
        QVERIFY2(writePdf(m_layout, m_pdf, &error), qPrintable(error));
        m_words = pdfWords(m_pdf);
        QVERIFY(!m_words.empty());
        // Setting QUELVARA_KEEP_SHEET to a path copies the PDF there so the pages can be inspected
        // by hand.
        if (qEnvironmentVariableIsSet("QUELVARA_KEEP_SHEET")) // for looking at the pages
            QFile::copy(m_pdf, qEnvironmentVariable("QUELVARA_KEEP_SHEET"));
    }
    void cleanupTestCase()
    {
        // The data module is released before the database it was opened on.
        m_dados.reset();
        m_db.reset();
    }

    void textsStandWhereTheSheetPlacesThem_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("left"); // millimetres from the band's left edge; <0: right after the label
        QTest::addColumn<double>("top");  // from the top of the first patient's block
        // A negative left means only the word's top is checked. The x coordinate then serves only
        // as an anchor for choosing the nearest occurrence.
        const double after = -1;
        QTest::newRow("Código label") << "Código" << 6.3 << 6.3;
        QTest::newRow("Nome label") << "Nome" << 6.3 << 12.7;
        QTest::newRow("name after its label") << "JOSÉ" << after << 12.7;
        QTest::newRow("Número at the right") << "Número" << 154.5 << 25.4;
        QTest::newRow("Cidade in the middle column") << "Cidade" << 91.0 << 31.8;
        QTest::newRow("Foto label") << "Foto" << 154.5 << 31.8;
        QTest::newRow("Celular in the middle column") << "Celular" << 91.0 << 44.5;
        QTest::newRow("Idade") << "Idade" << 52.9 << 69.8;
        QTest::newRow("age by birthdays") << "35" << after << 69.8;
        QTest::newRow("Indicação") << "Indicação" << 129.1 << 69.8;
        QTest::newRow("credit with two decimals") << "1234,50" << after << 76.2;
        QTest::newRow("Estado Civil") << "Estado" << 91.0 << 82.5;
        QTest::newRow("Data Cadastro") << "Data" << 6.3 << 95.2;
        QTest::newRow("registration date") << "05/01/2015" << after << 95.2;
        // Plan lines begin right under the first block, so the first line's top is Block, 101.9,
        // from the block's top.
        QTest::newRow("first plan line") << "Amil" << after << Block;
        QTest::newRow("its membership") << "M-2" << after << Block;
        QTest::newRow("second plan line") << "Unimed" << after << Block + PlanLine;
        // After José's two plan lines, Maria's block starts at Block + 2 × PlanLine = 115.7. Her
        // name sits 12.7 below that, as José's does in his block, giving 128.4.
        QTest::newRow("next patient's block") << "MARIA" << after << Block + 2 * PlanLine + 12.7;
    }
    void textsStandWhereTheSheetPlacesThem()
    {
        QFETCH(QString, word);
        QFETCH(double, left);
        QFETCH(double, top);
        // Positions are measured from the page edge: the margin, plus the band offset when one is
        // given.
        const double x = left < 0 ? Margin : Margin + left;
        // Example: the "Código" label is expected at a top of 10 + 36.5 + 6.3 = 52.8.
        const double y = Margin + Header + top;
        const PdfWord *found = wordAt(word, QPointF(x, y));
        QVERIFY2(found, qPrintable(word));
        // The top is always checked. The left edge is checked only when the row gives one.
        QVERIFY2(qAbs(found->box.top() - y) <= Tolerance,
                 qPrintable(QStringLiteral("top %1 instead of %2").arg(found->box.top()).arg(y)));
        if (left >= 0)
            QVERIFY2(qAbs(found->box.left() - x) <= Tolerance,
                     qPrintable(QStringLiteral("left %1 instead of %2").arg(found->box.left()).arg(x)));
    }

    void theLetterheadPrintsOnceAndAPatientWithoutPlansGetsAnEmptyLine()
    {
        // Exactly one "Clínica" word across all pages shows the letterhead is printed once, not
        // once per patient block.
        int names = 0;
        for (const PdfWord &w : m_words)
            names += w.text == u"Clínica";
        QCOMPARE(names, 1);
        // Three "convenio" bands: José's two plan lines, plus one empty line for Maria, who has no
        // plans.
        const auto lines = m_layout.bandsNamed(QStringLiteral("convenio"));
        QCOMPARE(int(lines.size()), 3); // José's two plans, Maria's empty line
        const auto blocks = m_layout.bandsNamed(QStringLiteral("paciente"));
        QCOMPARE(int(blocks.size()), 2);
        // The third plan line starts where the second patient block ends, to within 0.01. So
        // Maria's empty line sits directly under her block.
        QVERIFY(qAbs(lines[2]->rect.top() - blocks[1]->rect.bottom()) < 0.01);
    }

    void thePhotoFillsItsBox()
    {
        // Renders page 0 at 150 dpi, which is 150 / 25.4 ≈ 5.906 pixels per millimetre.
        const QImage page = pdfPageImage(m_pdf, 0, 150);
        QVERIFY(!page.isNull());
        const double perMm = 150 / 25.4;
        // The photo box's top-left corner on the page: x = 10 + 154.5 = 164.5 mm, y = 10 + 36.5 +
        // 35.5 = 82 mm.
        const QPointF corner(Margin + 154.5, Margin + Header + 35.5);
        // 2 mm inside the corner, that is pixel (int(166.5 × 5.906), int(84 × 5.906)) = (983,
        // 496), the photo's green must show.
        const QColor inside = page.pixelColor(int((corner.x() + 2) * perMm), int((corner.y() + 2) * perMm));
        QVERIFY2(inside.green() > 100 && inside.red() < 80, qPrintable(inside.name()));
        // 27 mm in both directions is still green. The 3:4 photo therefore covers a box at least
        // 27 mm wide and tall, which it can only do if stretched rather than kept to its own
        // proportions.
        const QColor farCorner = page.pixelColor(int((corner.x() + 27.0) * perMm), int((corner.y() + 27.0) * perMm));
        QVERIFY2(farCorner.green() > 100 && farCorner.red() < 80, qPrintable(farCorner.name())); // stretched
        // 29 mm to the right of the corner the page is pure white, so the box ends before 29 mm.
        const QColor outside = page.pixelColor(int((corner.x() + 29.0) * perMm), int((corner.y() + 10) * perMm));
        QCOMPARE(outside.name(), QStringLiteral("#ffffff"));
    }
};

QTEST_MAIN(TstPatientSheet)
#include "tst_patient_sheet.moc"
