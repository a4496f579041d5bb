/*
 * Provides shared helpers for the report tests: a fixed sample clinic whose logo is painted in
 * memory and encoded as JPEG, and wrappers that run pdftotext and pdftoppm to read a written PDF
 * back as positioned words or as a page picture. All external programs go through run, which feeds
 * optional standard input, waits for the exit and turns any failure into a null array plus a
 * warning. The callers therefore get no words or a null image rather than an exception, and the
 * test's own checks then fail.
 */
#include "report_test_support.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace quelvara::testing {

// Draws the logo on a 300 x 314 white image and returns it as JPEG at quality 90. Tests compare
// the logo of one call with a fresh call, so the drawing must stay the same on every run, with no
// random or time-based input.
QByteArray sampleLogoJpeg()
{
    // A tooth in a rounded badge, like a clinic's logo.
    QImage image(300, 314, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x6F, 0x8B));
    painter.setPen(Qt::NoPen);
    // The badge is inset 10 px on every side (300 - 2 x 10 = 280, 314 - 2 x 10 = 294), with
    // corners of radius 40.
    painter.drawRoundedRect(QRectF(10, 10, 280, 294), 40, 40);
    QPainterPath tooth;
    // The outline starts and ends at (150, 95) and is mirrored about x = 150. The two roots meet
    // at (150, 190).
    tooth.moveTo(150, 95);
    tooth.cubicTo(110, 60, 60, 80, 70, 140);
    tooth.cubicTo(78, 190, 95, 250, 115, 255);
    tooth.cubicTo(135, 258, 135, 190, 150, 190);
    tooth.cubicTo(165, 190, 165, 258, 185, 255);
    tooth.cubicTo(205, 250, 222, 190, 230, 140);
    tooth.cubicTo(240, 80, 190, 60, 150, 95);
    painter.setBrush(Qt::white);
    painter.drawPath(tooth);
    // Painting must be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Fills every text field and uses accented letters in several of them, so the encodings through
// layout and PDF output get exercised.
ClinicData sampleClinic()
{
    ClinicData clinic;
    clinic.nome = QStringLiteral("Clínica Odontológica São João");
    clinic.endereco = QStringLiteral("Avenida Brigadeiro Faria Lima, 1500 - sala 42");
    clinic.bairro = QStringLiteral("Jardim Paulistano");
    clinic.complemento = QStringLiteral("Edifício Araçá, 4º andar");
    clinic.cep = QStringLiteral("01452-000");
    clinic.cidade = QStringLiteral("São Paulo");
    clinic.uf = QStringLiteral("SP");
    clinic.telefone = QStringLiteral("(11)3031-4455");
    clinic.fax = QStringLiteral("(11)3031-4456");
    clinic.cnpj = QStringLiteral("12.345.678/0001-90");
    clinic.ie = QStringLiteral("111.222.333.444");
    clinic.site = QStringLiteral("www.clinicasaojoao.com.br");
    clinic.email = QStringLiteral("contato@clinicasaojoao.com.br");
    // The logo is a freshly drawn copy, so tests can compare it byte for byte with another
    // sampleLogoJpeg() call.
    clinic.logo = sampleLogoJpeg();
    return clinic;
}

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    // Fails when the program cannot be found or launched; returning a null array marks that as a
    // failure.
    if (!process.waitForStarted()) {
        qWarning("%s could not start (is it installed?)", qPrintable(program));
        return {};
    }
    // The write channel is closed even when there is no input, so a program that reads standard
    // input sees end-of-file and does not block.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // Waits up to 120000 ms, which is two minutes.
    process.waitForFinished(120000);
    // A crash and a non-zero exit code both count as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    QByteArray out = process.readAllStandardOutput();
    // On success with no output this returns an empty but non-null array. Callers can then tell
    // "ran and printed nothing" apart from the null array of a failure.
    return out.isNull() ? QByteArray("") : out;
}

std::vector<PdfWord> pdfWords(const QString &pdfPath, std::vector<PdfPage> *pages)
{
    // One point is 1/72 inch, about 0.3528 mm. For example, an A4 width of 595.276 pt becomes 210
    // mm.
    constexpr double mmPerPoint = 25.4 / 72.0;
    std::vector<PdfWord> words;
    // "-" sends pdftotext's output to standard output. If run fails, the reader gets no data, the
    // loop ends at once and no words come back.
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdfPath, QStringLiteral("-")}));
    // Starts at -1 so that the first page element raises it to 0, which makes word pages count
    // from 0.
    int page = -1;
    while (!xml.atEnd()) {
        // Only start elements carry the attributes used here; all other tokens are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        // Reads an attribute in points and returns millimetres. A missing attribute reads as 0.
        auto number = [&attributes](const char *name) { return attributes.value(QLatin1String(name)).toDouble() * mmPerPoint; };
        if (xml.name() == u"page") {
            ++page;
            // One PdfPage is added per page element, in document order, and only when the caller
            // asked for them.
            if (pages)
                pages->push_back({number("width"), number("height")});
        } else if (xml.name() == u"word") {
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            // Ligatures (the "fl" of "flúor") come back as the letters they join.
            QString text = xml.readElementText();
            for (QChar &c : text) {
                // U+FB00 to U+FB06 are the Latin ligature characters. NFKC splits each one into
                // its plain letters, so U+FB02 becomes "fl".
                if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06)
                    text.replace(c, QString(c).normalized(QString::NormalizationForm_KC));
            }
            // Each word takes the index of the most recent page element.
            words.push_back({page, text, box});
        }
    }
    return words;
}

// Renders one page to PNG and loads it. The page is counted from 0, but pdftoppm's -f and -l count
// from 1, hence the +1. With -singlefile the output is written as prefix.png, with no page-number
// suffix. If rendering fails, the file is missing and a null QImage comes back.
QImage pdfPageImage(const QString &pdfPath, int page, int dotsPerInch)
{
    // The folder is deleted when the function returns, so the PNG must be loaded into the QImage
    // before then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page + 1);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"), number,
         QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdfPath, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace quelvara::testing
