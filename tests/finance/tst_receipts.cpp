// Receipts: the receipt window (its data, the amount in words, the issuer block) and its A4
// report; the receipts of a cash-book entry — A4 with two copies, the 40-column text written to
// the printer's device byte for byte or printed as a small report — and the day's movement report.
#include "finance_fixture.h"
#include "report_test_support.h"

#include "finance/frm_financeiro.h"
#include "finance/frm_recibo.h"
#include "finance/lookup_edit.h"
#include "reports/report_output.h"

#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using namespace quelvara::finance;
using quelvara::test::FinanceClinic;
using quelvara::testing::PdfWord;

namespace {

// Collects the visible text of every text and rich-text item, page by page in item order, and
// skips other item kinds. The tests rely on this order when they take slices with mid.
QStringList texts(const ReportLayout &layout)
{
    QStringList out;
    for (const LayoutPage &page : layout.pages)
        for (const LayoutItem &item : page.items)
            if (const auto *text = std::get_if<TextItem>(&item))
                out << text->text;
            else if (const auto *rich = std::get_if<RichTextItem>(&item))
                out << rich->visibleText();
    return out;
}

// Returns the occurrence-th word, counting from 0, whose text matches exactly; the counter drops
// only on matches, so occurrence 1 skips the first match. The pointer is into words and is valid
// only while that vector lives; null if there is no such match.
const PdfWord *word(const std::vector<PdfWord> &words, const QString &text, int occurrence = 0)
{
    for (const PdfWord &w : words)
        if (w.text == text && occurrence-- == 0)
            return &w;
    return nullptr;
}

} // namespace

// Receipt windows and cash-book receipts share one fixture set up once; init clears receipts,
// cash-book money, dialog queues and captured layouts before every slot.
class TstReceipts : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // Lives for the whole class and holds the PDFs and the file written as a printer device; it is
    // removed when the test object is destroyed.
    QTemporaryDir m_folder;
    QList<ReportLayout> m_previews;
    // Layouts sent to the cash book's print-with-printer-choice output, kept apart from previews
    // so a slot can tell a printed report from a previewed one.
    QList<ReportLayout> m_printed;

    TDmDados &dados() { return *m_clinic.dados; }
    QVariant scalar(const QString &sql) { return m_clinic.scalar(sql); }
    // Hooks the preview of any window. The printer output is hooked only for TFrmFinanceiro; the
    // if constexpr branch is not instantiated for other window types.
    template <typename Window>
    void capture(Window &window)
    {
        window.outputs().preview = [this](const ReportDocument &document, QWidget *) { m_previews << document.layoutAll(); };
        if constexpr (std::is_same_v<Window, TFrmFinanceiro>)
            window.outputs().printWithPrinterChoice = [this](const ReportDocument &document, QWidget *) { m_printed << document.layoutAll(); };
    }
    // Inserts a receipt dated 15/03/2024 for the fixture patient. A specialist of 0 or less stores
    // NULL in Especialista, the no-issuer case.
    qlonglong addReceipt(const QString &value, qlonglong specialist)
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO recibos (Favorecido, Referente, Valor, Data, Paciente, Especialista) "
                                 "VALUES ('MARIA DA SILVA', 'tratamento ortodôntico', ?, '2024-03-15', ?, ?)"));
        q.addBindValue(value.toDouble());
        q.addBindValue(m_clinic.maria);
        // A null QVariant of type Double binds as SQL NULL.
        q.addBindValue(specialist > 0 ? QVariant(specialist) : QVariant(QMetaType(QMetaType::Double)));
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // A cash income entry of 150 on the reception register, dated 15/03/2024 at 09:30, with the
    // fixture's patient and specialist. Returns its code, or 0 if the insert fails.
    qlonglong addPaidEntry()
    {
        QSqlQuery q(m_clinic.db->connection());
        q.prepare(QStringLiteral("INSERT INTO financeiro (Descricao, Valor, Entrada, Data, Caixa, Paciente, Especialista, "
                                 "FormaPagamento, Hora, Usuario) VALUES ('PAGAMENTO PARCELA', 150, 1, '2024-03-15', ?, ?, ?, "
                                 "'Dinheiro', '09:30:00', 'Carla Recepção')"));
        q.addBindValue(m_clinic.reception);
        q.addBindValue(m_clinic.jose);
        q.addBindValue(m_clinic.bruno);
        return q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    // Hooks the outputs before show, then selects the reception register, so the entry just added
    // is on the window when a receipt action runs.
    std::unique_ptr<TFrmFinanceiro> cashBookOnEntry()
    {
        auto window = std::make_unique<TFrmFinanceiro>(dados(), m_clinic.dialogs);
        capture(*window);
        window->show();
        window->chooseRegister(m_clinic.reception);
        return window;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_clinic.setUp(QStringLiteral("receipts")), qPrintable(m_clinic.error())); }
    void init()
    {
        // The && stops at the first failing statement, and QVERIFY reports that failure before any
        // test data is added.
        QVERIFY(m_clinic.db->exec(QStringLiteral("DELETE FROM recibos")) && m_clinic.clearMoney());
        m_clinic.dialogs.clear();
        m_clinic.dialogs.answers.clear();
        m_clinic.dialogs.inputs.clear();
        m_previews.clear();
        m_printed.clear();
    }

    void aNewReceipt()
    {
        TFrmRecibo window(dados(), m_clinic.dialogs);
        window.show();
        window.novo();
        QCOMPARE(dados().TblRecibo().value(QStringLiteral("Data")).toDate(), QDate(2024, 3, 15));
        // Choosing the patient makes them the payer.
        auto *patient = window.findChild<LookupEdit *>(QStringLiteral("EdPaciente"));
        // Choosing the patient in the lookup must copy their name into EdFavorecido.
        patient->choose(m_clinic.jose);
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("EdFavorecido"))->text(), QStringLiteral("JOSÉ DE SOUZA"));
        QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("EdReferente")), QStringLiteral("consulta"));
        auto *value = window.findChild<QLineEdit *>(QStringLiteral("EdValor"));
        // Focus comes first so the typed keys reach the value edit.
        value->setFocus();
        QTest::keyClicks(value, QStringLiteral("80"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        // CONCAT_WS checks five stored fields in one string; the value 80 reads back as 80.
        QCOMPARE(
            scalar(QStringLiteral("SELECT CONCAT_WS('|', Favorecido, Referente, Valor, Data, Paciente) FROM recibos")).toString(),
            QStringLiteral("JOSÉ DE SOUZA|consulta|80|2024-03-15|%1").arg(m_clinic.jose));
        // The queued true answers the delete confirmation.
        m_clinic.dialogs.answers.enqueue(true);
        window.excluir();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("posso excluir este registro ?")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM recibos")).toInt(), 0);
    }

    // Typing 30022024 over the selected date gives 30/02/2024, which does not exist. salvar must
    // show that message and write nothing; cancelar then abandons the record.
    void aReceiptDateThatDoesNotExistIsNotSaved()
    {
        TFrmRecibo window(dados(), m_clinic.dialogs);
        window.show();
        window.novo();
        auto *date = window.findChild<QLineEdit *>(QStringLiteral("EdData"));
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("30022024"));
        window.salvar();
        QCOMPARE(m_clinic.dialogs.messages(), QStringList{QStringLiteral("'30/02/2024' não é uma data válida")});
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM recibos")).toInt(), 0);
        window.cancelar();
    }

    void amountInWordsAndIssuer_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("withSpecialist");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("message");
        // The words are wrapped in parentheses, with commas between the groups and a final period.
        // With a specialist, the issuer block and the CPF are printed.
        QTest::newRow("1234,56 with the issuer")
            << "1234.56" << true << "(um mil, duzentos e trinta e quatro reais, e cinquenta e seis centavos.)"
            << "";
        QTest::newRow("1,01 without an issuer") << "1.01" << false << "(um real, e um centavo.)"
                                                << "";
        // 1000000 is outside the allowed range, so the words come out as empty parentheses and one
        // message explains why; the receipt still previews.
        QTest::newRow("out of range") << "1000000" << false << "()"
                                      << "o valor está fora do intervalo permitido.o número deve ser maior ou igual a zero e "
                                         "menor que 999.999,99. se não for "
                                         "corrigido o número não será escrito por extenso.";
    }
    void amountInWordsAndIssuer()
    {
        QFETCH(QString, value);
        QFETCH(bool, withSpecialist);
        QFETCH(QString, words);
        QFETCH(QString, message);
        const qlonglong receipt = addReceipt(value, withSpecialist ? m_clinic.ana : 0);
        TFrmRecibo window(dados(), m_clinic.dialogs);
        capture(window);
        window.show();
        QVERIFY(dados().TblRecibo().locate(QStringLiteral("Codigo"), receipt));
        window.imprimir();
        // An empty message column means no message at all.
        QCOMPARE(m_clinic.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_previews.size(), 1);
        const QStringList printed = texts(m_previews[0]);
        QVERIFY2(printed.contains(words), qPrintable(printed.join(u'|')));
        QCOMPARE(printed.contains(QStringLiteral("Recibo emitido por")), withSpecialist);
        QCOMPARE(printed.contains(QStringLiteral("111.222.333-44")), withSpecialist);
        // The receipt code must appear as a text item of its own.
        QVERIFY(printed.contains(QString::number(receipt)));
    }

    void theReceiptReportOnThePage()
    {
        const qlonglong receipt = addReceipt(QStringLiteral("1234.56"), m_clinic.ana);
        TFrmRecibo window(dados(), m_clinic.dialogs);
        capture(window);
        window.show();
        QVERIFY(dados().TblRecibo().locate(QStringLiteral("Codigo"), receipt));
        window.imprimir();
        const QString pdf = m_folder.filePath(QStringLiteral("recibo.pdf"));
        QVERIFY(writePdf(m_previews.value(0), pdf));
        std::vector<testing::PdfPage> pages;
        const auto words = testing::pdfWords(pdf, &pages);
        QCOMPARE(pages.size(), size_t(1));
        // A4 width of 210 mm, with a 1 mm tolerance.
        QVERIFY(qAbs(pages[0].widthMm - 210.0) < 1.0);
        const PdfWord *number = word(words, QStringLiteral("Nº"));
        const PdfWord *code = word(words, QString::number(receipt));
        const PdfWord *issuer = word(words, QStringLiteral("emitido"));
        const PdfWord *quantia = word(words, QStringLiteral("quantia"));
        const PdfWord *duzentos = word(words, QStringLiteral("duzentos"));
        const PdfWord *city = nullptr; // the last "Paulo,": the comma written after the city, before the date
        // The loop keeps the last "Paulo," because the name can appear more than once.
        for (const PdfWord &w : words)
            if (w.text == QStringLiteral("Paulo,"))
                city = &w;
        // All the words must be found before their boxes are compared.
        QVERIFY(number && code && issuer && quantia && duzentos && city);
        QVERIFY(issuer->box.top() < number->box.top());                  // the issuer block comes first
        QVERIFY(qAbs(code->box.top() - number->box.top()) < 0.5);        // the number beside its label
        QVERIFY(duzentos->box.top() > quantia->box.top());               // the words under the amount
        QVERIFY2(city->box.right() < 162.5 && city->box.right() > 155.0, qPrintable(QString::number(city->box.right()))); // right-aligned before the date (163 mm)
        // Images of the page and the window are saved only when the environment variable names a
        // folder.
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty()) {
            testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/recibo.png"));
            window.grab().save(shots + QStringLiteral("/TFrmRecibo.png"));
        }
    }

    // The 40-column receipt written to the printer's device: the lines exactly, ended by CR LF,
    // in the printer's code page.
    void fortyColumnsToTheDevice()
    {
        // The entry's code appears in the expected bytes.
        const qlonglong entry = addPaidEntry();
        auto window = cashBookOnEntry();
        const QString device = m_folder.filePath(QStringLiteral("lp0"));
        // Yes to printing straight to the port, then the port path. The device is a plain file in
        // the temporary folder, so the written bytes can be read back.
        m_clinic.dialogs.answers.enqueue(true);
        m_clinic.dialogs.inputs.enqueue(device);
        window->emitirRecibo40Colunas();
        QCOMPARE(m_clinic.dialogs.questions(), QStringList{QStringLiteral("imprimir direto na porta?")});
        // Index 1 is the second dialog shown, the port prompt that follows the question at index
        // 0.
        QCOMPARE(m_clinic.dialogs.shown.at(1).caption, QStringLiteral("quelvara profissional"));
        QCOMPARE(m_clinic.dialogs.shown.at(1).text, QStringLiteral("informe a porta da impressora"));
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compared as raw bytes, not as a QString: each line ends in CR LF, each accented letter
        // is one byte, the code is spliced in with QByteArray::number, and ten CR LF pairs end the
        // output.
        const QByteArray expected = QByteArray("Cl\xednica Sorriso\r\n"
                                               "Rua das Flores, 10\r\n"
                                               "Centro-S\xe3o Paulo\r\n"
                                               "(11)3333-4444\r\n"
                                               "contato@sorriso.com.br\r\n"
                                               "\r\n\r\n"
                                               "***recibo***\r\n"
                                               "\r\n"
                                               "c\xf3"
                                               "digo: ") +
                                    QByteArray::number(entry) +
                                    QByteArray("\r\n"
                                               "\r\n"
                                               "paciente: JOS\xc9 DE SOUZA\r\n"
                                               "valor: R$ 150,00\r\n"
                                               "Dinheiro\r\n"
                                               "PAGAMENTO PARCELA\r\n"
                                               "\r\n\r\n"
                                               "S\xe3o Paulo, 15/03/2024\r\n"
                                               "\r\n\r\n"
                                               "_____________________________\r\n") +
                                    QByteArray("\r\n").repeated(10);
        QCOMPARE(written.readAll(), expected);
        QVERIFY(m_clinic.dialogs.messages().isEmpty());
    }

    // A path inside a folder that does not exist cannot be opened, which gives exactly one
    // message.
    void aPortThatCannotBeOpened()
    {
        addPaidEntry();
        auto window = cashBookOnEntry();
        m_clinic.dialogs.answers.enqueue(true);
        m_clinic.dialogs.inputs.enqueue(QStringLiteral("/nonexistent-folder/lp0"));
        window->emitirRecibo40Colunas();
        QCOMPARE(m_clinic.dialogs.messages(),
                 QStringList{QStringLiteral("houve erros na configuração da sua impressora.  por favor, verifique o equipamento "
                                            "e a porta de impressão")});
    }

    void fortyColumnsAsAReport()
    {
        addPaidEntry();
        auto window = cashBookOnEntry();
        // No to the port question prints the receipt as a report, which the printer-choice hook
        // captures in m_printed.
        m_clinic.dialogs.answers.enqueue(false);
        window->emitirRecibo40Colunas();
        QCOMPARE(m_printed.size(), 1);
        const ReportLayout &report = m_printed[0];
        // 150 x 150 paper, with 10 on the sides and no top or bottom margin.
        QCOMPARE(report.page.paper(), QSizeF(150, 150));
        QCOMPARE(report.page.margins(), QMarginsF(10, 0, 10, 0));
        const QStringList printed = texts(report);
        // mid(5, 6) skips the five header texts before "***recibo***". The code shown is the
        // cash-book table's current key, the entry just added.
        QCOMPARE(printed.mid(5, 6),
                 (QStringList{QStringLiteral("***recibo***"), QStringLiteral("código: %1").arg(dados().TblFinanceiro().key()),
                              QStringLiteral("paciente: JOSÉ DE SOUZA"), QStringLiteral("valor: R$ 150,00"),
                              QStringLiteral("Dinheiro"), QStringLiteral("PAGAMENTO PARCELA")}));
        // One blank line before the city and the signature on the report (two on the port).
        const auto city = report.findTexts(QStringLiteral("São Paulo, 15/03/2024"));
        const auto description = report.findTexts(QStringLiteral("PAGAMENTO PARCELA"));
        QCOMPARE(city.size(), size_t(1));
        // From the description's top to the city's top is two line heights: the description line
        // plus one blank line.
        const double lineHeight = description[0].second->rect.height();
        QVERIFY(qAbs(city[0].second->rect.top() - description[0].second->rect.top() - 2 * lineHeight) < 0.01);
    }

    // The A4 receipt prints the entry twice on the first page; the code's second occurrence is the
    // second copy.
    void theA4ReceiptOfAnEntryHasTwoCopies()
    {
        const qlonglong entry = addPaidEntry();
        auto window = cashBookOnEntry();
        window->emitirReciboA4();
        QCOMPARE(m_previews.size(), 1);
        const QString pdf = m_folder.filePath(QStringLiteral("recibo-a4.pdf"));
        QVERIFY(writePdf(m_previews[0], pdf));
        const auto words = testing::pdfWords(pdf);
        const PdfWord *first = word(words, QString::number(entry), 0);
        const PdfWord *second = word(words, QString::number(entry), 1);
        QVERIFY(first && second);
        QVERIFY(qAbs(first->box.left() - second->box.left()) < 0.1);
        // Both codes share a left edge and sit 130 mm apart on page 0.
        QVERIFY(qAbs((second->box.top() - first->box.top()) - 130.0) < 0.5); // the same block, one below the other
        QCOMPARE(first->page, 0);
        QCOMPARE(second->page, 0);
        // A second occurrence shows that the payer is printed in both copies.
        QVERIFY(word(words, QStringLiteral("SOUZA"), 1));
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty())
            testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/recibo-a4.png"));
    }

    // Two entries on the reception register on 15/03 should print. An entry from the day before
    // and one on the bank register should not, so "999,00" must never appear.
    void theDaysMovement()
    {
        m_clinic.addEntry(m_clinic.reception, QDate(2024, 3, 15), true, QStringLiteral("100"), m_clinic.ana,
                          QStringLiteral("CONSULTA PARTICULAR"));
        m_clinic.addEntry(m_clinic.reception, QDate(2024, 3, 15), false, QStringLiteral("30"), 0, QStringLiteral("MATERIAL"));
        m_clinic.addEntry(m_clinic.reception, QDate(2024, 3, 14), true, QStringLiteral("999"));
        m_clinic.addEntry(m_clinic.bank, QDate(2024, 3, 15), true, QStringLiteral("999"));
        // Sets the expense's patient code to 987654; its line must still print.
        QVERIFY(m_clinic.db->exec(QStringLiteral("UPDATE financeiro SET Paciente = 987654 WHERE Descricao = 'MATERIAL'")));
        auto window = cashBookOnEntry();
        window->imprimirMovimentoDiario();
        QCOMPARE(m_previews.size(), 1);
        const ReportLayout &report = m_previews[0];
        // The movement report is landscape.
        QVERIFY(report.page.isLandscape());
        const QString pdf = m_folder.filePath(QStringLiteral("movimento.pdf"));
        QVERIFY(writePdf(report, pdf));
        const auto words = testing::pdfWords(pdf);
        const PdfWord *header = word(words, QStringLiteral("Pagto"));
        const PdfWord *consultation = word(words, QStringLiteral("CONSULTA"));
        const PdfWord *material = word(words, QStringLiteral("MATERIAL"));
        const PdfWord *specialist = word(words, QStringLiteral("Ana"));
        const PdfWord *income = word(words, QStringLiteral("Entrada"));
        const PdfWord *expense = word(words, QStringLiteral("Saída"));
        QVERIFY(header && consultation && material && specialist && income && expense);
        QVERIFY(consultation->box.top() > header->box.top());
        QVERIFY(material->box.top() > consultation->box.top());
        // The specialist stands on the same line as the consultation it belongs to.
        QVERIFY(qAbs(specialist->box.top() - consultation->box.top()) < 0.5);
        // "Entrada" and "Saída" share a column.
        QVERIFY(qAbs(income->box.left() - expense->box.left()) < 0.1);
        QVERIFY(!word(words, QStringLiteral("999,00")));
        // The summary adds the lines printed.
        const QStringList printed = texts(report);
        // The summary comes from the printed lines: income 100, expense 30, total 70.
        const qsizetype totals = printed.indexOf(QStringLiteral("Total de Entradas"));
        QVERIFY(totals >= 0);
        QCOMPARE(printed.mid(totals, 6),
                 (QStringList{QStringLiteral("Total de Entradas"), QStringLiteral("R$ 100,00"), QStringLiteral("Total de Saídas"),
                              QStringLiteral("R$ 30,00"), QStringLiteral("Total"), QStringLiteral("R$ 70,00")}));
        if (const QString shots = qEnvironmentVariable("QUELVARA_SCREENSHOTS"); !shots.isEmpty()) {
            testing::pdfPageImage(pdf, 0, 60).save(shots + QStringLiteral("/movimento.png"));
            window->grab().save(shots + QStringLiteral("/TFrmFinanceiro.png"));
        }
    }
};

// QTEST_MAIN creates the application object the windows need and runs the private slots in
// declaration order.
QTEST_MAIN(TstReceipts)
#include "tst_receipts.moc"
