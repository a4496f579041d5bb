// The documents a clinic hands to a patient: prescriptions on A4 (with and without the controlled
// blocks) and on the clinic's own stationery, the paper choice, the drug reference's form posted to
// an HTTP server on loopback (and its message without one), the disease-code searches and the code
// put into a certificate, certificates and attendance declarations as printed, and contracts: the
// money rule, the printed amounts, the template import and an empty guardian block.
#include "clinical/choosers.h"
#include "clinical/cid_search.h"
#include "clinical/clinical_windows.h"
#include "clinical/contract_report.h"
#include "clinical/document_lookups.h"
#include "clinical/document_reports.h"
#include "clinical/frm_atestado.h"
#include "clinical/frm_bulario.h"
#include "clinical/frm_cid.h"
#include "clinical/frm_comparecimento.h"
#include "clinical/frm_contrato.h"
#include "clinical/frm_modelos.h"
#include "clinical/frm_prontuario.h"
#include "clinical/frm_receita.h"
#include "clinical/frm_resultados_modelos.h"
#include "clinical/rich_text_box.h"
#include "clinical/stationery.h"
#include "documents_fixture.h"
#include "reports/rich_text.h"
#include "widgets/dm_dialogos.h"
#include "widgets/record_toolbar.h"
#include "window_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

using namespace quelvara;
using namespace quelvara::test;

namespace {

// Turns plain text into the RTF that the clinical rich-text fields store, going through a
// QTextDocument.
QString rtfOf(const QString &plain)
{
    QTextDocument document;
    document.setPlainText(plain);
    return richtext::toRtf(document);
}

// The reverse of rtfOf: loads a stored value and gives its plain text, so stored RTF can be
// compared as words.
QString plainOf(const QVariant &stored)
{
    QTextDocument document;
    richtext::load(stored, document);
    return document.toPlainText();
}

// The difference must be strictly below the tolerance, which is in millimetres for PDF positions.
// For example, near(14.5, 14.2) holds, but near(15.0, 14.2) does not, because 0.8 is not below
// 0.7.
bool near(double a, double b, double tolerance = 0.7)
{
    return qAbs(a - b) < tolerance;
}

// One HTTP exchange on loopback: the request as received, answered with a page.
class OneShotHttpServer : public QObject {
public:
    // Listens on loopback on a port the system picks. Every connection is answered with the same
    // page once its request is complete.
    explicit OneShotHttpServer(const QByteArray &page)
        : m_page(page)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // A request can arrive in several reads, so the bytes accumulate until the headers
                // and body are complete.
                m_request += socket->readAll();
                // Nothing is answered until the blank line ending the headers has arrived.
                const qsizetype headerEnd = m_request.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QByteArray lengthHeader = "content-length:";
                // Header names are matched case-insensitively by lowering the header part only.
                const QByteArray lower = m_request.left(headerEnd).toLower();
                const qsizetype at = lower.indexOf(lengthHeader);
                // Without a Content-Length header the body is taken as empty. For example,
                // "Content-Length: 36" yields " 36", which is trimmed to 36.
                const int length = at < 0
                                       ? 0
                                       : lower.mid(at + lengthHeader.size(), lower.indexOf("\r\n", at) - at - lengthHeader.size())
                                             .trimmed()
                                             .toInt();
                // The whole body must be in: headers, the 4 separator bytes, then length bytes.
                if (m_request.size() < headerEnd + 4 + length)
                    return;
                // The declared windows-1252 charset is what lets the client decode the page's
                // single-byte accented letters.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1252\r\nConnection: close\r\n"
                              "Content-Length: " +
                              QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
                // Closing after the answer matches the "Connection: close" header.
                socket->disconnectFromHost();
            });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray request() const { return m_request; }
    // Everything after the first blank line of the accumulated request, which is the form that was
    // posted.
    QByteArray body() const { return m_request.mid(m_request.indexOf("\r\n\r\n") + 4); }

private:
    QTcpServer m_server;
    QByteArray m_page;
    QByteArray m_request;
};

} // namespace

// One fixture serves every test slot, and its rows persist from test to test. Tests that depend on
// a table's contents therefore delete and refill it first, and stationery is set back to zeros
// after use.
class TstDocuments : public QObject {
    Q_OBJECT

    DocumentsFixture f;
    // CARLA DIAS, inserted once in initTestCase and used by most tests.
    qlonglong m_patient = 0;

    // Arguments go in the same order as the columns of the UPDATE. The UPDATE has no WHERE, so it
    // rewrites every impresso row.
    bool setStationery(double width, double height, double top, double bottom, double right, double left)
    {
        QSqlQuery q(f.db->connection());
        q.prepare(QStringLiteral("UPDATE impresso SET Largura = ?, Altura = ?, MargemSuperior = ?, MargemInferior = ?, "
                                 "MargemDireita = ?, MargemEsquerda = ?"));
        for (double v : {width, height, top, bottom, right, left})
            q.addBindValue(v);
        return q.exec();
    }

private Q_SLOTS:
    // Makes sure impresso has a row for setStationery to update. A fresh row has Largura 0 and the
    // other settings left at their defaults.
    void initTestCase()
    {
        QVERIFY(f.start(QStringLiteral("documentos")));
        m_patient = f.patient(QStringLiteral("CARLA DIAS"));
        QVERIFY(f.scalar(QStringLiteral("SELECT COUNT(*) FROM impresso")).toInt() == 1 ||
                f.exec(QStringLiteral("INSERT INTO impresso (Largura) VALUES (0)")));
    }
    // Releases the data module and the database in the fixture's order.
    void cleanupTestCase() { f.stop(); }
    // Clears the scripted dialogs' records and queued answers, so questions() and messages() only
    // hold what the current test caused. It also logs the specialist back in, because the
    // certificate test switches to an administrator.
    void init()
    {
        f.dialogs.clear();
        f.dialogs.answers.clear();
        f.dados->session().CurrentUserCode = qint32(f.specialist); // the specialist of the fixture logged in
    }

    // The clinic's own stationery ---------------------------------------------------------------------

    void ownStationeryKeepsA4WhereASettingIsZero_data()
    {
        // The order of the settings here matches setStationery's arguments.
        QTest::addColumn<QList<double>>("settings"); // width, height, top, bottom, right, left
        QTest::addColumn<QSizeF>("paper");
        // QMarginsF is in a different order from the settings. The "negative left" row maps right
        // 12, left -5, bottom 15 and top 20 to (10, 20, 12, 15).
        QTest::addColumn<QMarginsF>("margins"); // left, top, right, bottom
        // Each zero or negative setting becomes the A4 value: 210 by 297 mm paper and 10 mm
        // margins. In "height and top", for example, width 0 becomes 210, while height 200 and top
        // 35 are kept.
        QTest::newRow("all zero: A4") << QList<double>{0, 0, 0, 0, 0, 0} << QSizeF(210, 297) << QMarginsF(10, 10, 10, 10);
        QTest::newRow("width only") << QList<double>{150, 0, 0, 0, 0, 0} << QSizeF(150, 297) << QMarginsF(10, 10, 10, 10);
        QTest::newRow("height and top") << QList<double>{0, 200, 35, 0, 0, 0} << QSizeF(210, 200) << QMarginsF(10, 35, 10, 10);
        QTest::newRow("negative left kept as A4")
            << QList<double>{160, 220, 20, 15, 12, -5} << QSizeF(160, 220) << QMarginsF(10, 20, 12, 15);
    }
    void ownStationeryKeepsA4WhereASettingIsZero()
    {
        QFETCH(QList<double>, settings);
        QFETCH(QSizeF, paper);
        QFETCH(QMarginsF, margins);
        // Stationery takes the six values positionally, in the same order as setStationery.
        const Stationery s{settings[0], settings[1], settings[2], settings[3], settings[4], settings[5]};
        const std::optional<PageSetup> page = stationeryPage(s);
        QVERIFY(page);
        QCOMPARE(page->paper(), paper);
        QCOMPARE(page->margins(), margins);
    }

    // A declaration takes the six values as they are: zeros give no page.
    void declarationStationeryTakesTheValuesAsTheyAre()
    {
        // Unlike stationeryPage, there is no A4 fallback here: an all-zero Stationery gives no
        // page, and zero margins stay zero.
        QVERIFY(!stationeryPageAsIs(Stationery{}));
        const std::optional<PageSetup> page = stationeryPageAsIs(Stationery{148, 105, 0, 0, 0, 0});
        QVERIFY(page);
        QCOMPARE(page->paper(), QSizeF(148, 105));
        QCOMPARE(page->margins(), QMarginsF(0, 0, 0, 0));
    }

    // Prescriptions -------------------------------------------------------------------------------------

    void newPrescriptionDoesNotTakeThePatientOfTheFilter()
    {
        TFrmReceita window(*f.dados, f.dialogs);
        // A patient filter is active, yet Novo must start with no patient.
        window.filterByPatient(m_patient);
        window.setVisible(true);
        window.toolbar()->button(RecordToolbar::Novo)->click();
        TableObject &prescriptions = f.dados->TblReceita();
        QVERIFY(prescriptions.isEditing());
        QVERIFY(prescriptions.value(QStringLiteral("Paciente")).isNull() ||
                prescriptions.value(QStringLiteral("Paciente")).toLongLong() == 0);
        // Data comes from the fixed clock, 2016-05-09.
        QCOMPARE(prescriptions.value(QStringLiteral("Data")).toDate(), f.clock.today());
        // Especialista comes from the session's logged-in user.
        QCOMPARE(prescriptions.value(QStringLiteral("Especialista")).toLongLong(), f.specialist);
        window.patientBox()->choose(m_patient);
        QVERIFY(
            prescriptions.setValue(QStringLiteral("Prescricao"), rtfOf(QStringLiteral("Amoxicilina 500 mg, de 8 em 8 horas"))));
        window.toolbar()->button(RecordToolbar::Salvar)->click();
        QVERIFY(!prescriptions.isEditing());
        // The row saved carries the patient chosen in the box.
        QCOMPARE(f.scalar(QStringLiteral("SELECT Paciente FROM receitas")).toLongLong(), m_patient);
        // layoutFaults lists the window's layout problems, and the list is printed when it is not
        // empty.
        QVERIFY2(layoutFaults(&window).isEmpty(), qPrintable(layoutFaults(&window).join(u'\n')));
        window.reject();
    }

    void prescriptionPrints()
    {
        TFrmReceita window(*f.dados, f.dialogs);
        window.filterByPatient(m_patient);
        window.setVisible(true);
        QVERIFY(f.dados->TblReceita().hasCurrentRow());
        QList<ReportLayout> shown;
        // Each preview is collected instead of being shown, so the layouts can be printed to PDF
        // below.
        window.preview = [&shown](const ReportLayout &layout) { shown << layout; };

        // Closed without a choice: nothing printed, nothing asked.
        window.choosePaper = [] { return PaperChoice::None; };
        window.print();
        QVERIFY(shown.isEmpty());
        QVERIFY(f.dialogs.questions().isEmpty());

        // A4, controlled, then not: asked every time.
        window.choosePaper = [] { return PaperChoice::A4; };
        // Answers are used up in order: the first print is controlled and the second is not.
        f.dialogs.answers << true << false;
        window.print();
        window.print();
        QCOMPARE(f.dialogs.questions(),
                 (QStringList{QStringLiteral("esta receita é controlada?"), QStringLiteral("esta receita é controlada?")}));
        QCOMPARE(shown.size(), 2);
        const PrintedPages controlled = printed(shown[0], "receita-a4-controlada");
        const QString text = controlled.text();
        for (const QString &expected :
             {QStringLiteral("Clínica Sorriso"), QStringLiteral("Sr(a). CARLA DIAS"), QStringLiteral("Amoxicilina 500 mg"),
              QStringLiteral("Campinas"), QStringLiteral("09/05/2016"), QStringLiteral("DRA. ANA LIMA - CRO: 12345 / SP"),
              QStringLiteral("IDENTIFICAÇÃO DO COMPRADOR"), QStringLiteral("IDENTIFICAÇÃO DO FORNECEDOR"),
              QStringLiteral("Assinatura do Farmacêutico")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // Positions are millimetres from the paper's corner. Sr(a). should start at 10 + 4.2 =
        // 14.2 mm, give or take 0.7.
        QVERIFY(near(controlled.word(QStringLiteral("Sr(a).")).left(), Margin + 4.2));
        QVERIFY(near(controlled.word(QStringLiteral("CARLA")).left(), Margin + 15.9));
        // Nome gets a looser tolerance of 2 mm.
        QVERIFY(near(controlled.word(QStringLiteral("Nome")).left(), Margin + 2.1, 2.0));
        // The supplier block sits in the right half, beyond 111.6 mm.
        QVERIFY(controlled.word(QStringLiteral("FORNECEDOR")).left() > Margin + 101.6);
        // The controlled blocks come below the specialist's line.
        QVERIFY(controlled.word(QStringLiteral("COMPRADOR")).top() > controlled.word(QStringLiteral("CRO:")).top());
        const PrintedPages plain = printed(shown[1], "receita-a4");
        // Without the controlled answer there is no buyer block, yet the specialist line is still
        // printed.
        QCOMPARE(plain.count(QStringLiteral("COMPRADOR")), 0);
        QVERIFY(plain.text().contains(QStringLiteral("DRA. ANA LIMA - CRO: 12345 / SP")));

        // Own stationery: the page from impresso, no letterhead.
        QVERIFY(setStationery(150, 0, 40, 0, 0, 15));
        window.choosePaper = [] { return PaperChoice::Proprio; };
        window.print();
        QCOMPARE(shown.size(), 3);
        const PrintedPages own = printed(shown[2], "receita-proprio");
        QVERIFY(near(own.pages.at(0).widthMm, 150, 0.5));
        QVERIFY(near(own.pages.at(0).heightMm, 297, 0.5));
        // No letterhead is printed on the clinic's own stationery, so the clinic's name is absent.
        QCOMPARE(own.count(QStringLiteral("Sorriso")), 0);
        QVERIFY(near(own.word(QStringLiteral("Sr(a).")).left(), 15 + 4.2));
        QVERIFY(near(own.word(QStringLiteral("Sr(a).")).top(), 40 + 14.8, 1.5));
        QVERIFY(own.text().contains(QStringLiteral("DRA. ANA LIMA - CRO: 12345 / SP")));

        // Settings that leave no room to print: the message, nothing printed.
        QVERIFY(setStationery(50, 0, 0, 0, 30, 30));
        window.print();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(f.dialogs.messages().last(), QString::fromUtf8(StationerySettingsWrong));
        // Setting impresso back to zeros matters for declarationPrints, which expects an unset
        // stationery.
        QVERIFY(setStationery(0, 0, 0, 0, 0, 0));
        window.reject();
    }

    // The drug reference -------------------------------------------------------------------------------

    void drugReferencePostsTheForm()
    {
        // The page bytes are single-byte windows-1252, matching the server's declared charset.
        OneShotHttpServer server("<html><body><p>AMOXICILINA TRI-HIDRATADA \xe9 um antibi\xf3tico</p></body></html>");
        // setHost sends the form to the local server instead of the real host.
        TFrmBulario window(InstallationSettings{});
        window.setHost(server.address());
        window.setVisible(true);
        QSignalSpy shown(&window, &TFrmBulario::pageShown);
        window.drugBox()->setText(QStringLiteral("pão doce"));
        QTest::keyClick(window.drugBox(), Qt::Key_Return); // Enter acts as its "Localizar"
        // Waits up to 20 s for pageShown, so a request that fails still ends the wait rather than
        // hanging.
        QVERIFY(shown.wait(20000));
        const QByteArray request = server.request();
        QVERIFY2(request.startsWith("POST /datavisa/fila_bula/frmresultado.asp HTTP/1.1\r\n"), request.constData());
        QVERIFY(request.toLower().contains("content-type: application/x-www-form-urlencoded"));
        // The form is URL-encoded with a space as "+" and the accented letter as its single-byte
        // %e3 escape, followed by a fixed page size of 100.
        QCOMPARE(server.body(), QByteArray("txtmedicamento=p%e3o+doce&txtpagesize=100"));
        QVERIFY2(window.browser()->toPlainText().contains(QStringLiteral("é um antibiótico")),
                 qPrintable(window.browser()->toPlainText()));
        QVERIFY2(layoutFaults(&window).isEmpty(), qPrintable(layoutFaults(&window).join(u'\n')));
    }

    void drugReferenceWithoutConnectionSaysSo()
    {
        // Listening and then closing gives a port that nothing answers, so the request fails and
        // the window shows its message instead of a page.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there now
        TFrmBulario window(InstallationSettings{});
        window.setHost(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QSignalSpy shown(&window, &TFrmBulario::pageShown);
        window.companyBox()->setText(QStringLiteral("EMS"));
        // The company search is called directly rather than through a key press.
        window.localizarEmpresa();
        QVERIFY(shown.wait(20000));
        QVERIFY2(window.browser()->toPlainText().contains(QStringLiteral("Não foi possível consultar o bulário eletrônico.")),
                 qPrintable(window.browser()->toPlainText()));
    }

    // Disease codes and certificates ---------------------------------------------------------------------

    void codeSearches()
    {
        // Replaces the codes with five known rows, so counts and order do not depend on earlier
        // tests.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM cid")));
        QVERIFY(f.exec(QStringLiteral("INSERT INTO cid (Cid, Doenca) VALUES ('K02.1', 'Cárie da dentina'), "
                                      "('K02', 'Cárie dentária'), ('K02.9', 'Cárie dentária não especificada'), "
                                      "('A00', 'Cólera'), ('K08.1', 'Perda de dentes devida a acidente')")));
        TFrmCid window(*f.dados, f.dialogs);
        window.setVisible(true);
        CidSearchPanel *panel = window.searchPanel();
        QueryObject &codes = f.dados->SqlCid();
        QCOMPARE(codes.rowCount(), 5);
        codes.setCurrentIndex(0);
        // A00 was inserted fourth but is listed first.
        QCOMPARE(codes.value(QStringLiteral("Cid")).toString(), QStringLiteral("A00"));

        // Lowercase input still finds K02, and only K02, because the code match is exact and
        // ignores case.
        panel->codeBox()->setText(QStringLiteral("k02"));
        panel->codeSearchButton()->click();
        QCOMPARE(codes.rowCount(), 1); // exact: not K02.1 nor K02.9
        QCOMPARE(codes.value(QStringLiteral("Cid")).toString(), QStringLiteral("K02"));

        // Only "Perda de dentes" contains the word, whatever its case. "dentária" and "dentina" do
        // not match.
        panel->keywordBox()->setText(QStringLiteral("DENTES"));
        panel->keywordSearchButton()->click();
        QCOMPARE(codes.rowCount(), 1);
        QCOMPARE(codes.value(QStringLiteral("Cid")).toString(), QStringLiteral("K08.1"));

        // Quote characters reach the query as part of the searched value, so nothing matches.
        panel->keywordBox()->setText(QStringLiteral("' OR 1=1 -- "));
        panel->keywordSearchButton()->click();
        QCOMPARE(codes.rowCount(), 0); // a typed text is a value, never part of the statement

        // With an empty field the previous result, which has no rows, stays as it was.
        panel->codeBox()->clear();
        panel->codeSearchButton()->click(); // an empty field: nothing happens
        QCOMPARE(codes.rowCount(), 0);
        // Clearing brings back all five codes. None of these searches showed a message.
        panel->clearButton()->click();
        QCOMPARE(codes.rowCount(), 5);
        QVERIFY(f.dialogs.messages().isEmpty());
        QVERIFY2(layoutFaults(&window).isEmpty(), qPrintable(layoutFaults(&window).join(u'\n')));
        window.reject();
    }

    // After "Salvar" the code window stays on the code just saved, also when the search shown
    // does not list it.
    void codeWindowStaysOnTheSavedCode()
    {
        QVERIFY(f.exec(QStringLiteral("DELETE FROM cid")));
        QVERIFY(
            f.exec(QStringLiteral("INSERT INTO cid (Cid, Doenca) VALUES ('K00.0', 'Anodontia'), ('K02.1', 'Cárie da dentina')")));
        TFrmCid window(*f.dados, f.dialogs);
        window.setVisible(true);
        window.toolbar()->button(RecordToolbar::Novo)->click();
        // The edit boxes are found by object name.
        QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("EdCid")), QStringLiteral("K05.1"));
        QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("EdDoenca")), QStringLiteral("Gengivite cronica"));
        window.toolbar()->button(RecordToolbar::Salvar)->click();
        // Codigo is the row key, separate from the Cid text.
        const qlonglong saved = f.scalar(QStringLiteral("SELECT Codigo FROM cid WHERE Cid = 'K05.1'")).toLongLong();
        QVERIFY(saved > 0);
        QCOMPARE(f.dados->TblCid().key(), saved);
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("EdCid"))->text(), QStringLiteral("K05.1"));
        // The grid's selection moves to the saved row as well.
        QCOMPARE(window.searchPanel()->selected()->codigo, saved); // the grid stands on it too

        // A search that does not list the code being edited leaves it current after its save.
        window.searchPanel()->codeBox()->setText(QStringLiteral("K00.0"));
        window.searchPanel()->codeSearchButton()->click();
        QVERIFY(f.dados->TblCid().locate(QStringLiteral("Codigo"), saved));
        // The typed text lands after the existing text, and the comparison below relies on that.
        QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("EdDoenca")), QStringLiteral(" generalizada"));
        window.toolbar()->button(RecordToolbar::Salvar)->click();
        QCOMPARE(f.dados->TblCid().key(), saved);
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("EdDoenca"))->text(),
                 QStringLiteral("Gengivite cronica generalizada"));
        window.reject();
    }

    // A new certificate is signed by the specialist logged in; a login that is no specialist
    // chooses who signs before the certificate is saved.
    void certificateIsSignedByASpecialist_data()
    {
        // Each row inserts its own administrator.
        QTest::addColumn<bool>("specialistLogin");
        QTest::newRow("a specialist logged in") << true;
        QTest::newRow("the administrator logged in") << false;
    }
    void certificateIsSignedByASpecialist()
    {
        QFETCH(bool, specialistLogin);
        QVERIFY(f.exec(QStringLiteral("DELETE FROM atestados")));
        // Usuario gets a suffix per row because both rows run on the same database. Saude 0 marks
        // a login that is not a specialist.
        const qlonglong admin = f.insert(QStringLiteral("INSERT INTO especialistas (Nome, Usuario, Nivel, Saude) "
                                                        "VALUES ('Administrador', 'admin%1', 10, 0)")
                                             .arg(specialistLogin ? 1 : 2));
        QVERIFY(admin > 0);
        // init logs the specialist back in for the next test.
        f.dados->session().CurrentUserCode = qint32(specialistLogin ? f.specialist : admin);
        TFrmAtestado window(*f.dados, f.dialogs);
        // Stubs that keep paper choice and preview from opening anything if printing is reached.
        window.choosePaper = [] { return PaperChoice::A4; };
        window.preview = [](const ReportLayout &) {};
        window.setVisible(true);
        window.toolbar()->button(RecordToolbar::Novo)->click();
        window.patientBox()->choose(m_patient);
        window.toolbar()->button(RecordToolbar::Salvar)->click();
        if (!specialistLogin) {
            // With no specialist logged in, saving is refused with one message, nothing is stored,
            // and the record stays in editing.
            QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("escolha o especialista que assina o atestado.")});
            QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM atestados")).toInt(), 0);
            QVERIFY(f.dados->TblAtestado().isEditing());
            window.reject(); // closing would save it: it stays open, asking again
            QVERIFY(window.isVisible());
            QCOMPARE(f.dialogs.messages().size(), 2);
            QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM atestados")).toInt(), 0);
            CodeChooser *signer = window.specialistBox();
            const int index = signer->findText(QStringLiteral("DRA. ANA LIMA"));
            QVERIFY(index >= 0);
            QCOMPARE(signer->findText(QStringLiteral("Administrador")), -1); // not offered: no specialist
            signer->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt only emits for user actions, so
            // the signal is emitted by hand.
            emit signer->activated(index);
            window.toolbar()->button(RecordToolbar::Salvar)->click();
        }
        // Both rows end with the fixture's specialist stored as signer.
        QCOMPARE(f.scalar(QStringLiteral("SELECT Especialista FROM atestados")).toLongLong(), f.specialist);
        // The printed line is "name - council: registration / state".
        QCOMPARE(window.printData().specialistLine, QStringLiteral("DRA. ANA LIMA - CRO: 12345 / SP"));
        window.reject();
    }

    void certificateTakesTheCode_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expectedEnd");
        // length is the full description length. "Doença " is 7 characters, so 79 means 72 letters
        // d.
        QTest::newRow("79 copied whole") << 79 << QStringLiteral("d)");
        QTest::newRow("80 cut") << 80 << QStringLiteral("d...)");
    }
    void certificateTakesTheCode()
    {
        QFETCH(int, length);
        QFETCH(QString, expectedEnd);
        QVERIFY(f.exec(QStringLiteral("DELETE FROM cid")));
        const QString description = QStringLiteral("Doença ") + QString(length - 7, u'd');
        QSqlQuery q(f.db->connection());
        q.prepare(QStringLiteral("INSERT INTO cid (Cid, Doenca) VALUES ('Z76.3', ?)"));
        q.addBindValue(description);
        QVERIFY(q.exec());
        TFrmAtestado window(*f.dados, f.dialogs);
        window.setVisible(true);
        QueryObject &codes = f.dados->SqlCid();
        QCOMPARE(codes.rowCount(), 1);
        codes.setCurrentIndex(0);
        TableObject &certificates = f.dados->TblAtestado();
        // Called outside editing, it changes nothing and starts no editing.
        window.adicionarAoAtestado(); // outside editing: nothing
        QVERIFY(!certificates.isEditing());
        window.toolbar()->button(RecordToolbar::Novo)->click();
        QCOMPARE(certificates.value(QStringLiteral("Data")).toDate(), f.clock.today());
        // Ate defaults to the day after Data, which is 2016-05-10.
        QCOMPARE(certificates.value(QStringLiteral("Ate")).toDate(), f.clock.today().addDays(1));
        QCOMPARE(certificates.value(QStringLiteral("Especialista")).toLongLong(), f.specialist);
        window.adicionarAoAtestado();
        const QString cid = certificates.value(QStringLiteral("Cid")).toString();
        QVERIFY2(cid.startsWith(QStringLiteral("Z76.3 (Doença d")) && cid.endsWith(expectedEnd), qPrintable(cid));
        // "Z76.3 (" is 7 characters. For 79 the size is 7 + 79 + 1 = 87, ending in ")". For 80 it
        // is 7 + 80 + 4 = 91, ending in "...)".
        QCOMPARE(cid.size(), QStringLiteral("Z76.3 (").size() + qMin(length, 80) + (length >= 80 ? 4 : 1));
        // Cancel leaves no certificate row behind.
        window.toolbar()->button(RecordToolbar::Cancelar)->click();
        window.reject();
    }

    void certificatePrints()
    {
        // The print data is filled directly, without a window. The clinic comes from the row start
        // updated.
        CertificatePrint p;
        p.clinic = readClinicData(*f.dados);
        p.patient = QStringLiteral("CARLA DIAS");
        p.days = 3;
        p.date = QDate(2016, 5, 9);
        p.time = QTime(14, 35);
        p.cid = QStringLiteral("K02.1 (Cárie da dentina)");
        p.observations = rtfOf(QStringLiteral("Repouso relativo."));
        p.specialistLine = QStringLiteral("DRA. ANA LIMA - CRO: 12345 / SP");
        p.specialistName = QStringLiteral("DRA. ANA LIMA");
        const PrintedPages a4 = printed(certificateA4(p), "atestado-a4");
        const QString text = a4.text();
        for (const QString &expected : {QStringLiteral("Atesto que o sr(a). CARLA DIAS"), QStringLiteral("por 3 dias."),
                                        QStringLiteral("a partir do dia 09/05/2016 às 14:35 ."), QStringLiteral("Observações"),
                                        QStringLiteral("Repouso relativo."), QStringLiteral("(CID) no atestado."),
                                        QStringLiteral("DRA. ANA LIMA - CRO: 12345 / SP")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // Offsets are millimetres from the 10 mm margin. For example, Atesto should be at 14.2 mm.
        QVERIFY(near(a4.word(QStringLiteral("Atesto")).left(), Margin + 4.2));
        QVERIFY(near(a4.word(QStringLiteral("CARLA")).left(), Margin + 41.3));
        QVERIFY(near(a4.word(QStringLiteral("3")).left(), Margin + 97.4));
        QVERIFY(near(a4.word(QStringLiteral("CID")).left(), Margin + 4.2));
        QVERIFY(near(a4.word(QStringLiteral("K02.1")).left(), Margin + 12.7));
        // The CID line's top is 29.7 mm below the first line's top.
        QVERIFY(near(a4.word(QStringLiteral("CID")).top() - a4.word(QStringLiteral("Atesto")).top(), 44.5 - 14.8));

        // A custom 160 by 230 mm page with a 12 mm left margin puts Atesto at 14.1 mm.
        const PrintedPages own =
            printed(certificateOwnStationery(p, PageSetup::custom(160, 230, QMarginsF(12, 30, 12, 12))), "atestado-proprio");
        QCOMPARE(own.count(QStringLiteral("Sorriso")), 0);
        QVERIFY(near(own.word(QStringLiteral("Atesto")).left(), 12 + 2.1));
        // Here the sentence is checked with a lowercase "(cid)", while the A4 check used "(CID)".
        QVERIFY(own.text().contains(QStringLiteral("estou ciente e de acordo com a inserção da codificação (cid) no atestado.")));
        // Campinas belongs to the page footer, so it sits more than 200 mm down the 230 mm page.
        QVERIFY(own.word(QStringLiteral("Campinas")).top() > 200); // page footer
    }

    void declarationPrints()
    {
        TFrmComparecimento window(*f.dados, f.dialogs);
        window.setVisible(true);
        window.toolbar()->button(RecordToolbar::Novo)->click();
        window.patientBox()->choose(m_patient);
        TableObject &declarations = f.dados->TblComparecimento();
        // Fields are set directly on the table while it is in editing.
        QVERIFY(declarations.setValue(QStringLiteral("Data"), QDate(2016, 5, 9)));
        QVERIFY(declarations.setValue(QStringLiteral("Periodo"), QStringLiteral("tarde")));
        QVERIFY(declarations.setValue(QStringLiteral("Especialista"), f.specialist));
        QVERIFY(declarations.setValue(QStringLiteral("Motivo"), rtfOf(QStringLiteral("tratamento odontológico."))));
        window.toolbar()->button(RecordToolbar::Salvar)->click();
        QVERIFY(!declarations.isEditing());
        QList<ReportLayout> shown;
        window.preview = [&shown](const ReportLayout &layout) { shown << layout; };
        window.choosePaper = [] { return PaperChoice::A4; };
        // The preview stub is set before printing, so nothing opens on screen.
        window.print();
        QCOMPARE(shown.size(), 1);
        const PrintedPages a4 = printed(shown[0], "comparecimento-a4");
        for (const QString &expected :
             {QStringLiteral("Declaro que o sr(a). CARLA DIAS"), QStringLiteral("compareceu no dia 09/05/2016 Período da tarde"),
              QStringLiteral("neste consultório para"), QStringLiteral("tratamento odontológico."),
              QStringLiteral("DRA. ANA LIMA")})
            QVERIFY2(a4.text().contains(expected), qPrintable(expected + QStringLiteral(" in ") + a4.text()));
        QVERIFY(near(a4.word(QStringLiteral("Declaro")).left(), Margin + 4.2));
        // The patient's name starts 38.1 mm past the margin.
        QVERIFY(near(a4.word(QStringLiteral("CARLA")).left(), Margin + 38.1));

        // Own stationery with the zeros of a clinic that never set it: no page, the message.
        window.choosePaper = [] { return PaperChoice::Proprio; };
        // impresso is all zeros at this point, so the as-is page is refused and shown stays at 1.
        window.print();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(f.dialogs.messages().last(), QString::fromUtf8(StationerySettingsWrong));
        // A 148 by 105 mm page with 5 mm margins puts Declaro at 9.2 mm.
        QVERIFY(setStationery(148, 105, 5, 5, 5, 5));
        window.print();
        QCOMPARE(shown.size(), 2);
        const PrintedPages own = printed(shown[1], "comparecimento-proprio");
        QVERIFY(near(own.pages.at(0).widthMm, 148, 0.5));
        QVERIFY(near(own.word(QStringLiteral("Declaro")).left(), 5 + 4.2));
        // Back to zeros for any later test.
        QVERIFY(setStationery(0, 0, 0, 0, 0, 0));
        window.reject();
        // Closing gives the patient filter up.
        QVERIFY(f.dados->TblComparecimento().filter().isAll());
    }

    // Contracts -------------------------------------------------------------------------------------------

    void contractMoneyRule_data()
    {
        // Each row shows that total is value minus discount minus down payment, and that the
        // instalment is the total divided by the number of instalments, stored to cents. For
        // example, 1000 - 100 - 300 = 600, and 600 / 3 = 200.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("instalments");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("instalment");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1000 - 100 - 300 in 3") << "1000"
                                               << "100"
                                               << "300"
                                               << "3" << 600.0 << 200.0 << "200,00";
        QTest::newRow("100 in 3") << "100"
                                  << "0"
                                  << "0"
                                  << "3" << 100.0 << 33.33 << "33,33"; // the first instalment is 33,34
        QTest::newRow("no instalments keeps the amount") << "100"
                                                         << "10"
                                                         << "0"
                                                         << "0" << 90.0 << 7.0 << "7,00";
    }
    void contractMoneyRule()
    {
        QFETCH(QString, value);
        QFETCH(QString, discount);
        QFETCH(QString, down);
        QFETCH(QString, instalments);
        QFETCH(double, total);
        QFETCH(double, instalment);
        QFETCH(QString, shown);
        TFrmContrato window(*f.dados, f.dialogs);
        window.setVisible(true);
        window.toolbar()->button(RecordToolbar::Novo)->click();
        TableObject &contracts = f.dados->TblContrato();
        QVERIFY(contracts.isEditing());
        QCOMPARE(contracts.value(QStringLiteral("Data")).toDate(), f.clock.today());
        // The preset amount is what the no-instalments row expects to remain.
        QVERIFY(contracts.setValue(QStringLiteral("ValorParcela"), 7.0));
        const QList<QPair<QString, QString>> typed{{QStringLiteral("Valor"), value},
                                                   {QStringLiteral("Desconto"), discount},
                                                   {QStringLiteral("Entrada"), down},
                                                   {QStringLiteral("Parcelas"), instalments}};
        for (const auto &[field, text] : typed) {
            QLineEdit *box = window.edit(field);
            QVERIFY2(box, qPrintable(field));
            box->setFocus();
            // Selecting everything first lets the typed text replace the box's old text instead of
            // adding to it.
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return); // finishing the box recomputes
        }
        QCOMPARE(contracts.value(QStringLiteral("Total")).toDouble(), total);
        // The 0.00005 tolerance only holds for a value rounded to cents.
        QVERIFY(qAbs(contracts.value(QStringLiteral("ValorParcela")).toDouble() - instalment) < 0.00005);
        // The box shows a comma as decimal separator and two decimals.
        QCOMPARE(window.edit(QStringLiteral("ValorParcela"))->text(), shown);
        window.toolbar()->button(RecordToolbar::Cancelar)->click();
        window.reject();
    }

    void contractPrintsItsAmountsAndAnEmptyGuardian()
    {
        // ValorParcela is given unrounded, as 33.333…. The report must split 100.00 into 33,34 + 2
        // x 33,33 and never print 33,3333.
        const QVariantMap contract{{QStringLiteral("Codigo"), 42},
                                   {QStringLiteral("Paciente"), m_patient},
                                   {QStringLiteral("Especialista"), f.specialist},
                                   {QStringLiteral("Data"), QDate(2016, 5, 9)},
                                   {QStringLiteral("Valor"), 100.0},
                                   {QStringLiteral("Desconto"), 0.0},
                                   {QStringLiteral("Entrada"), 0.0},
                                   {QStringLiteral("Total"), 100.0},
                                   {QStringLiteral("Parcelas"), 3},
                                   {QStringLiteral("ValorParcela"), 100.0 / 3},
                                   {QStringLiteral("Vencimento"), 10},
                                   {QStringLiteral("Clausulas"), rtfOf(QStringLiteral("Cláusula primeira: do objeto."))}};
        const PrintedPages pdf = printed(contractReport(contractPrint(*f.dados, contract)), "contrato");
        // The contract runs over two pages, so both pages' text is searched together.
        const QString text = pdf.text(0) + QLatin1Char(' ') + pdf.text(1);
        for (const QString &expected :
             {QStringLiteral("Contrato Número 42"), QStringLiteral("CONTRATADO"), QStringLiteral("Clínica Sorriso"),
              QStringLiteral("PROFISSIONAL RESPONSÁVEL"), QStringLiteral("DRA. ANA LIMA"), QStringLiteral("CONTRATANTE"),
              QStringLiteral("CARLA DIAS"), QStringLiteral("RESPONSÁVEL"), QStringLiteral("Valor das Parcelas 1 x 33,34 + 2 x 33,33"),
              QStringLiteral("Cláusula primeira: do objeto."), QStringLiteral("faça cumprir seus efeitos legais."),
              QStringLiteral("Campinas, 09/05/2016")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        QCOMPARE(pdf.count(QStringLiteral("33,3333")), 0);
        // The instalment amounts start past 94.7 mm.
        QVERIFY(pdf.word(QStringLiteral("33,34")).left() > Margin + 84.7);
        // The guardian block holds nothing between its heading and the next one.
        const QRectF next = pdf.word(QStringLiteral("SOBRE"));
        QRectF guardian; // the last "RESPONSÁVEL" above it (the first is the professional's)
        // Keeps the last RESPONSÁVEL on page 0 above SOBRE. An empty box would leave guardian at
        // 0, and the check below would catch that.
        for (const testing::PdfWord &w : pdf.words)
            if (w.page == 0 && w.text == QStringLiteral("RESPONSÁVEL") && w.box.top() < next.top())
                guardian = w.box;
        QVERIFY(guardian.top() > pdf.word(QStringLiteral("CONTRATANTE")).top());
        QVERIFY(guardian.top() < next.top());
        // Allowing 0.5 mm either way, no word on page 0 lies strictly between the two headings, so
        // the guardian block printed nothing.
        for (const testing::PdfWord &w : pdf.words)
            QVERIFY2(w.page != 0 || w.box.top() <= guardian.top() + 0.5 || w.box.top() >= next.top() - 0.5, qPrintable(w.text));
    }

    // A template window opens on a template, showing it: "Novo" then typing makes a new one and
    // leaves the one shown before as it was.
    void templateWindowsShowTheTemplateTheyEdit_data()
    {
        QTest::addColumn<QString>("table");
        // The same test runs on both template tables.
        QTest::newRow("Modelos de Contrato") << QStringLiteral("modelos");
        QTest::newRow("Modelos de Resultados") << QStringLiteral("resultados_modelos");
    }
    void templateWindowsShowTheTemplateTheyEdit()
    {
        QFETCH(QString, table);
        // The table name comes only from the data rows above.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM %1").arg(table)));
        QVERIFY(f.exec(QStringLiteral("INSERT INTO %1 (Nome) VALUES ('Tratamento odontológico')").arg(table)));
        // One owner for either window type. The name box and toolbar pointers are taken before
        // ownership passes to it.
        std::unique_ptr<QDialog> window;
        QLineEdit *name = nullptr;
        RecordToolbar *toolbar = nullptr;
        if (table == QLatin1String("modelos")) {
            auto *contracts = new TFrmModelos(*f.dados, f.dialogs);
            name = contracts->nameEdit();
            toolbar = contracts->toolbar();
            window.reset(contracts);
        } else {
            auto *results = new TFrmResultadosModelos(*f.dados, f.dialogs);
            name = results->nameEdit();
            toolbar = results->toolbar();
            window.reset(results);
        }
        window->show();
        // The window opens on its only template and shows it.
        QCOMPARE(name->text(), QStringLiteral("Tratamento odontológico"));
        toolbar->button(RecordToolbar::Novo)->click();
        QVERIFY(name->text().isEmpty());
        QTest::keyClicks(name, QStringLiteral("Ortodontia"));
        toolbar->button(RecordToolbar::Salvar)->click();
        // GROUP_CONCAT with ORDER BY and SEPARATOR is MySQL syntax. Both names are present, so the
        // new template was added and the old one kept.
        QCOMPARE(f.scalar(QStringLiteral("SELECT GROUP_CONCAT(Nome ORDER BY Nome SEPARATOR '|') FROM %1").arg(table)).toString(),
                 QStringLiteral("Ortodontia|Tratamento odontológico"));
        window->reject();
    }

    void templateReplacesTheClauses()
    {
        QSqlQuery q(f.db->connection());
        q.prepare(QStringLiteral("INSERT INTO modelos (Nome, Modelo) VALUES ('Ortodontia', ?)"));
        q.addBindValue(rtfOf(QStringLiteral("Cláusula única do modelo de ortodontia.")));
        QVERIFY(q.exec());
        const qlonglong model = q.lastInsertId().toLongLong();
        // The contract starts with clauses that the import should replace.
        const qlonglong contract =
            f.insert(QStringLiteral("INSERT INTO contrato (Paciente, Data, Clausulas) VALUES (?, '2016-05-01', ?)"),
                     {m_patient, rtfOf(QStringLiteral("Cláusulas antigas que somem."))});
        TFrmContrato window(*f.dados, f.dialogs);
        window.setVisible(true);
        // Makes the contract current so the import applies to it.
        QVERIFY(f.dados->TblContrato().locate(QStringLiteral("Codigo"), contract));
        window.templateBox()->setCode(model);
        // The first import is answered No and the second Yes.
        f.dialogs.answers << false << true;
        window.importar(); // No: nothing changes
        QCOMPARE(plainOf(f.scalar(QStringLiteral("SELECT Clausulas FROM contrato WHERE Codigo = %1").arg(contract))),
                 QStringLiteral("Cláusulas antigas que somem."));
        window.importar();
        QCOMPARE(f.dialogs.questions().last(), QStringLiteral("posso importar este modelo de contrato ?"));
        // A confirmed import ends with the contract saved rather than left in editing, and the
        // stored clauses are the template's.
        QVERIFY(!f.dados->TblContrato().isEditing());
        QCOMPARE(plainOf(f.scalar(QStringLiteral("SELECT Clausulas FROM contrato WHERE Codigo = %1").arg(contract))),
                 QStringLiteral("Cláusula única do modelo de ortodontia."));
        QVERIFY2(layoutFaults(&window).isEmpty(), qPrintable(layoutFaults(&window).join(u'\n')));
        window.reject();

        // A template written elsewhere as plain RTF (the demonstration clinic's) reads whole.
        const QString written = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Verdana;}}\\f0\\fs20 "
                                               "CL\\'c1USULA PRIMEIRA\\par\nServi\\'e7os\\par\n}");
        QVERIFY(storedTextIsReadable(written));
        QCOMPARE(plainOf(written).trimmed(), QStringLiteral("CLÁUSULA PRIMEIRA\nServiços"));
    }

    // What the patient window and a budget's approval open: the clinical record on the patient
    // (its exams narrowed to the patient while it is open) and the contract window on the contract.
    void onDemandWindowsOpenOnTheirRecord()
    {
        TDmDialogos dialogos(*f.dados, f.dialogs);
        const qlonglong other = f.patient(QStringLiteral("OUTRO PACIENTE"));
        // Each patient gets one exam, so narrowing to CARLA DIAS leaves exactly one.
        QVERIFY(f.insert(QStringLiteral("INSERT INTO exames (Paciente, Procedimento_Exame) VALUES (?, 'Raio X'), (?, 'Outro')"),
                         {m_patient, other}));
        QString seen;
        int examRows = -1;
        // The single-shot timer fires inside the modal window's event loop. It inspects and then
        // rejects the window, which lets the blocking call return. If no modal window is found,
        // seen stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            if (auto *record = qobject_cast<TFrmProntuario *>(QApplication::activeModalWidget())) {
                seen = record->windowTitle();
                TableObject &exams = f.dados->TblExames();
                examRows = 0;
                // Counts the rows the exam table holds while it is narrowed to the patient.
                for (exams.first(); !exams.eof(); exams.next())
                    ++examRows;
                record->reject();
            }
        });
        showClinicalRecord(*f.dados, dialogos, f.dialogs, m_patient, nullptr);
        QCOMPARE(seen, QStringLiteral("Prontuário de Paciente"));
        QCOMPARE(examRows, 1);
        // Closing the record removes the narrowing.
        QVERIFY(f.dados->TblExames().filter().isAll());
        // Opening the record leaves exactly one prontuario row for the patient.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM prontuario WHERE Paciente = %1").arg(m_patient)).toInt(), 1);

        const qlonglong contract =
            f.insert(QStringLiteral("INSERT INTO contrato (Paciente, Data, Valor) VALUES (?, '2016-05-09', 750)"), {m_patient});
        QVariant shownCode;
        // The same timer technique reads which contract the window is showing.
        QTimer::singleShot(0, this, [&] {
            if (auto *window = qobject_cast<TFrmContrato *>(QApplication::activeModalWidget())) {
                shownCode = window->currentValues().value(QStringLiteral("Codigo"));
                window->reject();
            }
        });
        showContract(*f.dados, dialogos, f.dialogs, contract, nullptr);
        QCOMPARE(shownCode.toLongLong(), contract);
        // Removes the exams so no other test sees them.
        QVERIFY(f.exec(QStringLiteral("DELETE FROM exames")));
    }
};

// QTEST_MAIN creates the application that the windows need. The moc include is required because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstDocuments)
#include "tst_documents.moc"
