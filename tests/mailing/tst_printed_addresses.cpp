// Every printed address a letter or a coupon has to reach a person by: the envelope, the payment
// booklet and the patient list, laid out from their windows for a patient with a house number and
// a complement, read back as text.
#include "finance/frm_carnes.h"
#include "finance_fixture.h"
#include "mailing/frm_envelopes.h"
#include "mailing/frm_imprimir_pacientes.h"
#include "reports/report_document.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace quelvara;
using quelvara::test::FinanceClinic;

namespace {

// Collects the text of every TextItem on every page, one per line, and skips other kinds of item;
// an expected string holds no line break, so it must lie within a single text item to be found.
QString allText(const ReportLayout &layout)
{
    QStringList out;
    for (const LayoutPage &page : layout.pages)
        for (const LayoutItem &item : page.items)
            if (const auto *text = std::get_if<TextItem>(&item))
                out << text->text;
    return out.join(u'\n');
}

} // namespace

class TstPrintedAddresses : public QObject {
    Q_OBJECT

    FinanceClinic m_clinic;
    // The treatment is created for Maria in initTestCase and the booklet window prints its
    // installments.
    qlonglong m_treatment = 0;

    TDmDados &dados() { return *m_clinic.dados; }

    // Swaps the preview output for a lambda that keeps the laid-out document, then shows the
    // window and asks for its preview. The window is destroyed at the end of this method, before
    // shown. The method returns the first layout, or a default-constructed one if no preview came.
    ReportLayout envelopes()
    {
        TFrmEnvelopes window(dados(), m_clinic.dialogs);
        QList<ReportLayout> shown;
        window.outputs.preview = [&shown](const ReportDocument &d) { shown << d.layoutAll(); };
        window.show();
        window.visualizar();
        window.close();
        return shown.value(0);
    }
    // Uses the same capture as envelopes(), with ok() asking for the list.
    ReportLayout patientList()
    {
        TFrmImprimirPacientes window(dados(), m_clinic.dialogs);
        QList<ReportLayout> shown;
        window.outputs.preview = [&shown](const ReportDocument &d) { shown << d.layoutAll(); };
        window.show();
        window.ok();
        window.close();
        return shown.value(0);
    }
    // The range covers all of 2024, so the single installment due 10/04/2024 falls inside it; the
    // parent widget passed to this preview is ignored.
    ReportLayout booklet()
    {
        finance::TFrmCarnes window(dados(), m_clinic.dialogs);
        QList<ReportLayout> shown;
        window.outputs().preview = [&shown](const ReportDocument &d, QWidget *) { shown << d.layoutAll(); };
        window.show();
        window.chooseTreatment(m_treatment);
        window.setBookletRange(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"));
        window.imprimirCarne();
        window.close();
        return shown.value(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_clinic.setUp(QStringLiteral("printed_addresses")), qPrintable(m_clinic.error()));
        m_clinic.loginAsReceptionist();
        QSqlQuery q(m_clinic.db->connection());
        // Gives Maria a street, a number, a complement and a CEP stored as eight bare digits. They
        // are bound as values, so the accented text goes in unchanged.
        q.prepare(QStringLiteral("UPDATE pacientes SET Endereco = ?, Numero = ?, Complemento = ?, Bairro = ?, Cidade = ?, "
                                 "Uf = ?, Cep = ? WHERE Codigo = ?"));
        for (const QVariant &v : QVariantList{QStringLiteral("Avenida Getúlio Vargas"), QStringLiteral("1500"),
                                              QStringLiteral("ap. 12"), QStringLiteral("Vila Rami"), QStringLiteral("Jundiaí"),
                                              QStringLiteral("SP"), QStringLiteral("13121760"), m_clinic.maria})
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // One open treatment with a single unpaid installment, "1/1", is what the booklet needs to
        // print a page for Maria.
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO tratamentos (Tratamento, Paciente, Especialista, Valor, Total, "
                                                 "Finalizado) VALUES ('Ortodontia', %1, %2, 100, 100, 0)")
                                      .arg(m_clinic.maria)
                                      .arg(m_clinic.ana)));
        m_treatment = m_clinic.lastId();
        QVERIFY(m_treatment > 0);
        QVERIFY(m_clinic.db->exec(QStringLiteral("INSERT INTO parcelas (Tratamento, Parcela, Vencimento, Barras, Valor, Pago) "
                                                 "VALUES (%1, '1/1', '2024-04-10', '0000100001', 100, 0)")
                                      .arg(m_treatment)));
    }

    // Street, number and complement, and the CEP with its dash, in each report that carries the
    // patient's address.
    void theAddressAsTheMailNeedsIt_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("expected");
        // The booklet and the list put street, number and complement on one line; the envelope
        // puts the complement on its own line.
        const QStringList oneLine{QStringLiteral("Avenida Getúlio Vargas, 1500 - ap. 12"), QStringLiteral("13121-760")};
        QTest::newRow("envelope") << "envelope"
                                  << QStringList{QStringLiteral("Avenida Getúlio Vargas, 1500"), QStringLiteral("ap. 12"),
                                                 QStringLiteral("13121-760")};
        QTest::newRow("booklet") << "booklet" << oneLine;
        QTest::newRow("patient list") << "list" << oneLine;
    }
    void theAddressAsTheMailNeedsIt()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, expected);
        // Any report name other than envelope or booklet falls through to the patient list.
        const ReportLayout layout = report == QLatin1String("envelope")  ? envelopes()
                                    : report == QLatin1String("booklet") ? booklet()
                                                                         : patientList();
        QVERIFY(layout.pageCount() > 0);
        const QString text = allText(layout);
        for (const QString &line : expected)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + text));
        // The bare digits must not appear anywhere, so every place that prints the CEP has to show
        // the dash.
        QVERIFY2(!text.contains(QStringLiteral("13121760")), qPrintable(text));
    }
};

QTEST_MAIN(TstPrintedAddresses)
#include "tst_printed_addresses.moc"
