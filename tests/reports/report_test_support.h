#pragma once

#include "reports/clinic_data.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace quelvara::testing {

// A clinic with accents in its texts and a drawn logo.
ClinicData sampleClinic();
QByteArray sampleLogoJpeg();

// Runs a program to its end; its standard output, or a null array (and a test warning) on failure.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {});

// Each word pdftotext finds on the pages, with its box in millimetres from the page's top-left corner.
struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box;
};
struct PdfPage {
    double widthMm = 0;
    double heightMm = 0;
};
std::vector<PdfWord> pdfWords(const QString &pdfPath, std::vector<PdfPage> *pages = nullptr);

// A page of the PDF as a picture (pdftoppm).
QImage pdfPageImage(const QString &pdfPath, int page, int dotsPerInch);

} // namespace quelvara::testing
