/*
 * Sets up and tears down the clinic database that the document tests share, and reads printed
 * reports back as positioned words. start opens a TestDatabase for the given purpose and builds
 * the data module on it, with the installation folder inside the fixture's temporary directory. It
 * then inserts a specialist, logs her into the session and fills in the clinic's details. insert,
 * patient and the helpers in the header all dereference db, so start must have succeeded first.
 * printed writes a layout as a PDF into one temporary directory that every call shares, so two
 * calls with the same name overwrite each other.
 */
#include "documents_fixture.h"

#include "reports/report_output.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <algorithm>

namespace quelvara::test {

// Returns false at the first step that fails, and the tests then stop. The last step's result is
// start's own result.
bool DocumentsFixture::start(const QString &purpose)
{
    db = std::make_unique<TestDatabase>(purpose);
    if (!db->ok())
        return false;
    InstallationSettings settings = InstallationSettings::load();
    // The installation folder lives inside the fixture's temporary directory, so nothing from the
    // real installation is written or reused.
    settings.installationFolder = folder.filePath(QStringLiteral("instalacao"));
    dados = std::make_unique<TDmDados>(settings, dialogs, clock);
    dados->openWith(db->settings());
    // Any table that could not be opened counts as a failed start.
    if (!dados->failedTables().isEmpty())
        return false;
    // insert returns 0 when the statement fails, so specialist, and with it the session's user
    // code, would then be 0.
    specialist =
        insert(QStringLiteral("INSERT INTO especialistas (Nome, Usuario, Nivel, Saude, Conselho, Registro, UfConselho, Cpf) "
                              "VALUES ('DRA. ANA LIMA', 'ana', 10, 1, 'CRO', '12345', 'SP', '111.222.333-44')"));
    // The tests expect new records to take Especialista from this code, so it has to be the
    // inserted row's code.
    dados->session().CurrentUserCode = qint32(specialist);
    dados->session().CurrentUserName = QStringLiteral("DRA. ANA LIMA");
    dados->session().CurrentUserLevel = 10;
    // The UPDATE has no WHERE, so every row of dados gets the clinic in Campinas.
    return db->exec(QStringLiteral("UPDATE dados SET Nome = 'Clínica Sorriso', Endereco = 'Rua das Acácias, 10', "
                                   "Bairro = 'Cambuí', Cidade = 'Campinas', Uf = 'SP', Telefone = '(19)3232-0000', "
                                   "Cnpj = '12.345.678/0001-90', Ie = 'ISENTO', Cep = '13024-000'"));
}

void DocumentsFixture::stop()
{
    // dados is released before the database it was opened on.
    dados.reset();
    db.reset();
}

qlonglong DocumentsFixture::insert(const QString &sql, const QVariantList &values)
{
    // Values are bound positionally, in list order, to the statement's "?" placeholders.
    QSqlQuery q(db->connection());
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    // A failed statement gives 0, which is never a real row's code.
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

qlonglong DocumentsFixture::patient(const QString &name)
{
    // The new patient is active and not pending. The name goes into the statement text as it
    // stands rather than being bound.
    return insert(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Pendente) VALUES ('%1', 1, 0)").arg(name));
}

QRectF PrintedPages::word(const QString &text, int page) const
{
    // Scans in stored order and returns the first match. When nothing matches, the empty QRectF
    // has left() 0, so position checks on a missing word fail.
    for (const testing::PdfWord &w : words)
        if (w.page == page && w.text == text)
            return w.box;
    return {};
}

QString PrintedPages::text(int page) const
{
    std::vector<testing::PdfWord> onPage;
    for (const testing::PdfWord &w : words)
        if (w.page == page)
            onPage.push_back(w);
    // Tops within 1.0 of each other count as one line and are ordered by left. For example, tops
    // 50.0 and 50.6 share a line, while 50.0 and 51.2 put the first word earlier.
    std::stable_sort(onPage.begin(), onPage.end(), [](const testing::PdfWord &a, const testing::PdfWord &b) {
        if (std::abs(a.box.top() - b.box.top()) > 1.0)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    QStringList out;
    for (const testing::PdfWord &w : onPage)
        out << w.text;
    return out.join(QLatin1Char(' '));
}

int PrintedPages::count(const QString &text) const
{
    // Counts over every page, not just one.
    return int(std::count_if(words.begin(), words.end(), [&text](const testing::PdfWord &w) { return w.text == text; }));
}

PrintedPages printed(const ReportLayout &layout, const QString &name)
{
    // One directory for the whole run, so each report needs its own name.
    static QTemporaryDir dir;
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    PrintedPages out;
    // When writing fails, out stays empty: word() then gives empty boxes and text() gives an empty
    // string.
    if (!writePdf(layout, pdf))
        return out;
    // Page sizes are filled in through the out-pointer.
    out.words = testing::pdfWords(pdf, &out.pages);
    if (const QByteArray keep = qgetenv("QUELVARA_SCREENSHOTS"); !keep.isEmpty()) {
        const QString folder = QString::fromLocal8Bit(keep);
        QDir().mkpath(folder);
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QFile::copy(pdf, folder + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        // One picture per layout page, numbered from 1, for example "contrato-1.png".
        for (int page = 0; page < layout.pageCount(); ++page)
            testing::pdfPageImage(pdf, page, 60).save(QStringLiteral("%1/%2-%3.png").arg(folder, name).arg(page + 1));
    }
    return out;
}

} // namespace quelvara::test
