#pragma once
// What the tests of the clinical documents share: a clinic database of their own with a logged-in
// specialist, a fixed clock, dialogs that answer as scripted (fonts included), a few rows, and the
// printed pages read back from PDF.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "report_test_support.h"
#include "reports/report_layout.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QQueue>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace quelvara::test {

class DocumentDialogs : public ScriptedDialogs {
public:
    QQueue<QFont> fonts; // font(): the next one, or cancelled when none is scripted
    std::optional<QFont> font(const QFont &initial) override
    {
        ScriptedDialogs::font(initial);
        if (fonts.isEmpty())
            return std::nullopt;
        return fonts.dequeue();
    }
};

class DocumentsFixture {
public:
    // A database "purpose" with the clinic's tables; the user "DRA. ANA LIMA" (code specialist)
    // logged in; the clinic in Campinas.
    bool start(const QString &purpose);
    void stop();

    std::unique_ptr<TestDatabase> db;
    DocumentDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2016, 5, 9), QTime(14, 35, 20))};
    std::unique_ptr<TDmDados> dados;
    QTemporaryDir folder;
    qlonglong specialist = 0;

    // Runs an INSERT and gives the new row's code.
    qlonglong insert(const QString &sql, const QVariantList &values = {});
    qlonglong patient(const QString &name);
    // A statement's single value.
    QVariant scalar(const QString &sql) { return db->scalar(sql); }
    bool exec(const QString &sql) { return db->exec(sql); }
};

// The printed pages as words with their places (pdftotext -bbox-layout); the PDF (and a picture of
// each page) is also kept in $QUELVARA_SCREENSHOTS when set.
struct PrintedPages {
    std::vector<testing::PdfWord> words;
    std::vector<testing::PdfPage> pages;
    // The first word with this text on the page, or an empty box.
    QRectF word(const QString &text, int page = 0) const;
    // The words of a page from top to bottom, left to right, joined by blanks.
    QString text(int page = 0) const;
    int count(const QString &text) const;
};
PrintedPages printed(const ReportLayout &layout, const QString &name);

// Where the layout puts a printed position of a band: millimetres from the paper's corner.
inline constexpr double Margin = 10.0;

} // namespace quelvara::test
