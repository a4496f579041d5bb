// The layout on its own: where bands and items land, how bands grow and break across pages.

#include "report_test_support.h"

#include "reports/clinic_header.h"
#include "reports/memory_rows.h"
#include "reports/report.h"
#include "reports/text_metrics.h"
#include "reports/units.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QTest>
#include <QTextDocument>

using namespace quelvara;
using namespace quelvara::testing;

namespace {

// Tolerance in millimetres for positions and sizes that come from floating-point layout.
constexpr double kEpsilon = 1e-6;

// Returns n numbered sentences joined by spaces. The text's length, and so the note's height,
// grows with n.
QString note(int sentences)
{
    QStringList text;
    for (int i = 1; i <= sentences; ++i)
        text << QStringLiteral("Sessão %1: raspagem supragengival, polimento coronário e orientação de higiene bucal.").arg(i);
    return text.join(u' ');
}

// Returns the placed bands of one kind, in the layout's order.
std::vector<const PlacedBand *> bandsOfKind(const ReportLayout &layout, BandKind kind)
{
    std::vector<const PlacedBand *> found;
    for (const PlacedBand &band : layout.bands) {
        if (band.kind == kind)
            found.push_back(&band);
    }
    return found;
}

// Returns every rich-text slice, page by page. When a document is given, only slices that share
// that exact document pointer are kept.
std::vector<const RichTextItem *> slicesOf(const ReportLayout &layout, const QTextDocument *document = nullptr)
{
    std::vector<const RichTextItem *> slices;
    for (const LayoutPage &page : layout.pages) {
        for (const LayoutItem &item : page.items) {
            if (const auto *slice = std::get_if<RichTextItem>(&item); slice && (!document || slice->document.get() == document))
                slices.push_back(slice);
        }
    }
    return slices;
}

// A report of only the clinic header: "sheet", or the compact one on a "portrait" or "landscape" page.
ReportLayout headerOnly(const QString &variant)
{
    const bool landscape = variant == u"landscape";
    Report report(landscape ? PageSetup::a4Landscape() : PageSetup::a4Portrait());
    // "sheet" uses the full header. The other two variants use the compact one, with its landscape
    // form on an A4 landscape page.
    report.setTitle(variant == u"sheet" ? clinicHeaderBand(sampleClinic()) : compactClinicHeaderBand(sampleClinic(), landscape));
    return report.layout();
}

// Patients with a note that grows and a signature line under it, each followed by their plans.
struct PatientReport {
    // All plans are kept in allPlans, keyed by Paciente. plans is what the sub-detail reads, and
    // it is refilled for each patient.
    MemoryRows patients{{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Notas")}};
    MemoryRows allPlans{{QStringLiteral("Paciente"), QStringLiteral("Convenio")}};
    MemoryRows plans{{QStringLiteral("Convenio")}};
    Report report{PageSetup::a4Portrait(), QStringLiteral("Pacientes")};

    // The tests predict band growth from these: the note box is 12 mm down and 5 mm tall, and the
    // signature 20 mm down sits below the note, so it moves with any growth.
    static constexpr double kDetailHeight = 30.0;
    static constexpr double kNoteTop = 12.0;
    static constexpr double kNoteHeight = 5.0;
    static constexpr double kSignatureTop = 20.0;

    // The report holds pointers to members and a lambda captures this, so the fixture must stay
    // where it was built and not be copied or moved.
    PatientReport()
    {
        report.setRows(&patients);
        report.setPageHeader(Band(BandKind::PageHeader, 8.0, QStringLiteral("topo")))
            .addText(QPointF(0, 1), QStringLiteral("Lista de pacientes"), TextStyle::verdana(8, true));
        report.setTitle(clinicHeaderBand(sampleClinic()));
        Band &columns = report.setColumnHeader(Band(BandKind::ColumnHeader, 6.0, QStringLiteral("colunas")));
        columns.setFrame(FrameBottom);
        columns.addText(QPointF(2, 1), QStringLiteral("Código"), TextStyle::verdana(8, true));
        Band &detail = report.setDetail(Band(BandKind::Detail, kDetailHeight, QStringLiteral("paciente")));
        detail.setFrame(FrameLeft | FrameRight | FrameBottom);
        detail.addField(QPointF(2, 2), QStringLiteral("Codigo"), TextStyle::verdana(8));
        detail.addField(QPointF(20, 2), QStringLiteral("Nome"), TextStyle::verdana(8, true));
        // The note's text comes from the Notas column. Its box is 5 mm tall, and longer text makes
        // the band grow.
        detail.addRichText(QRectF(2, kNoteTop, 180, kNoteHeight), field(QStringLiteral("Notas")), TextStyle::verdana(10));
        detail.addText(QPointF(2, kSignatureTop), QStringLiteral("Assinatura"), TextStyle::verdana(8));
        // The callback refills plans from the current patient before that patient's sub-detail
        // prints.
        SubDetail &sub = report.addSubDetail(Band(BandKind::SubDetail, 6.9, QStringLiteral("convenio")), &plans,
                                             [this](const RowSource *patient) { selectPlans(patient); });
        // Without this, a patient with no plans would get no sub-detail band. The tests expect an
        // empty band, numbered row 0.
        sub.printIfEmpty = true;
        sub.band.addText(QPointF(6.3, 1), QStringLiteral("Convênio"), TextStyle::verdana(8, true));
        sub.band.addField(QPointF(30, 1), QStringLiteral("Convenio"), TextStyle::verdana(8));
        report.setSummary(Band(BandKind::Summary, 10.0, QStringLiteral("total")))
            .addText(QPointF(2, 2), QStringLiteral("Fim da lista"), TextStyle::verdana(8, true));
        // The footer text is computed per page from the context, so it reads "Página 1", "Página
        // 2" and so on.
        report.setPageFooter(Band(BandKind::PageFooter, 7.0, QStringLiteral("rodape")))
            .addValue(
                QRectF(150, 1, 40, 0), [](const BandContext &c) { return QStringLiteral("Página %1").arg(c.page); },
                TextStyle::verdana(8).aligned(Qt::AlignRight));
    }

    // The plans of one patient, as the data module narrows a query to the current patient.
    void selectPlans(const RowSource *patient)
    {
        // Assignment drops the previous patient's plans.
        plans = MemoryRows({QStringLiteral("Convenio")});
        // Rewinds, because the previous call left allPlans at its end.
        allPlans.first();
        for (; !allPlans.eof(); allPlans.next()) {
            // A null patient matches no row and leaves plans empty.
            if (patient && allPlans.value(QStringLiteral("Paciente")) == patient->value(QStringLiteral("Codigo")))
                plans.append({allPlans.value(QStringLiteral("Convenio"))});
        }
    }

    // The body ends above the 7 mm footer. On A4 portrait with 10 mm margins that is 287 - 7 = 280
    // mm.
    double bodyBottom() const { return report.page().contentRect().bottom() - 7.0; }
};

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    void clinicHeaderPlacesTheClinicData_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("position"); // from the page's corner, margins of 10 mm
        QTest::addColumn<bool>("bold");
        const ClinicData clinic = sampleClinic();
        // Converts report pixels to millimetres and adds the 10 mm margins. px(8, 8) is 8 x 25.4 /
        // 96, about 2.117 mm, so it lands at about (12.117, 12.117).
        const auto px = [](double left, double top) { return units::pxPoint(left, top) + QPointF(10, 10); };
        QTest::newRow("sheet: name") << "sheet" << clinic.nome << QPointF(41.8, 12.1) << true;
        QTest::newRow("sheet: address") << "sheet" << clinic.endereco << QPointF(41.8, 16.3) << false;
        // Items placed "beside" another field share its top and start at the second column, x =
        // 111.6.
        QTest::newRow("sheet: complement beside the district") << "sheet" << clinic.complemento << QPointF(111.6, 20.6) << false;
        QTest::newRow("sheet: postcode") << "sheet" << clinic.cep << QPointF(41.8, 24.8) << false;
        QTest::newRow("sheet: state beside the city") << "sheet" << clinic.uf << QPointF(111.6, 29.1) << false;
        QTest::newRow("sheet: phone") << "sheet" << clinic.telefone << QPointF(41.8, 33.3) << false;
        QTest::newRow("sheet: state registration") << "sheet" << clinic.ie << QPointF(111.6, 37.5) << false;
        QTest::newRow("sheet: e-mail under the logo") << "sheet" << clinic.email << QPointF(12.1, 41.8) << false;
        QTest::newRow("sheet: web site") << "sheet" << clinic.site << QPointF(111.6, 41.8) << false;
        QTest::newRow("compact portrait: name") << "portrait" << clinic.nome << px(8, 8) << true;
        QTest::newRow("compact portrait: state") << "portrait" << clinic.uf << px(560, 40) << true;
        QTest::newRow("compact portrait: fax label") << "portrait" << QStringLiteral("Fax") << px(312, 56) << true;
        QTest::newRow("compact landscape: state") << "landscape" << clinic.uf << px(600, 40) << true;
        QTest::newRow("compact landscape: fax") << "landscape" << clinic.fax << px(600, 56) << true;
        QTest::newRow("compact landscape: web site") << "landscape" << clinic.site << px(8, 88) << true;
    }

    void clinicHeaderPlacesTheClinicData()
    {
        QFETCH(QString, variant);
        QFETCH(QString, text);
        QFETCH(QPointF, position);
        QFETCH(bool, bold);
        const ReportLayout layout = headerOnly(variant);
        const auto found = layout.findTexts(text);
        // Each text must be placed exactly once.
        QCOMPARE(found.size(), size_t(1));
        // Both corners must match within kEpsilon. On failure, the message gives the position
        // actually found.
        QVERIFY2(QLineF(found[0].second->rect.topLeft(), position).length() < kEpsilon,
                 qPrintable(QStringLiteral("at %1, %2").arg(found[0].second->rect.left()).arg(found[0].second->rect.top())));
        QCOMPARE(found[0].second->style.bold, bold);
        QCOMPARE(found[0].second->style.family, QStringLiteral("Verdana"));
        QCOMPARE(found[0].second->style.pointSize, 8.0);
    }

    void clinicHeaderFramesTheLogo_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QRectF>("band");
        QTest::addColumn<QRectF>("logo");
        QTest::newRow("sheet") << "sheet" << QRectF(10, 10, 190, 36.5) << QRectF(12.1, 11.9, 27.8, 29.1);
        // The compact header is 107 report pixels tall, about 28.3 mm, with an 89 px square logo,
        // about 23.5 mm.
        QTest::newRow("compact portrait") << "portrait" << QRectF(10, 10, 190, units::fromReportPixels(107))
                                          << units::pxRect(616, 8, 89, 89).translated(10, 10);
        QTest::newRow("compact landscape") << "landscape" << QRectF(10, 10, 277, units::fromReportPixels(107))
                                           << units::pxRect(936, 8, 89, 89).translated(10, 10);
    }

    void clinicHeaderFramesTheLogo()
    {
        QFETCH(QString, variant);
        QFETCH(QRectF, band);
        QFETCH(QRectF, logo);
        const ReportLayout layout = headerOnly(variant);
        QCOMPARE(layout.bands.size(), size_t(1));
        QVERIFY(QLineF(layout.bands[0].rect.topLeft(), band.topLeft()).length() < kEpsilon);
        QVERIFY(qAbs(layout.bands[0].rect.height() - band.height()) < kEpsilon);
        QVERIFY(qAbs(layout.bands[0].rect.width() - band.width()) < kEpsilon);
        // Counts the line items whose bounds equal one edge of the band. A horizontal or vertical
        // line has a zero-thickness bounding rectangle, so normalized() makes it directly
        // comparable.
        int frameSides = 0;
        const ImageItem *image = nullptr;
        for (const LayoutItem &item : layout.pages[0].items) {
            if (const auto *line = std::get_if<LineItem>(&item)) {
                const QRectF bounds = boundsOf(item);
                frameSides += bounds == QRectF(band.topLeft(), band.topRight()).normalized() ||
                              bounds == QRectF(band.bottomLeft(), band.bottomRight()).normalized() ||
                              bounds == QRectF(band.topLeft(), band.bottomLeft()).normalized() ||
                              bounds == QRectF(band.topRight(), band.bottomRight()).normalized();
                Q_UNUSED(line);
            }
            // Keeps the first image found.
            image = image ? image : std::get_if<ImageItem>(&item);
        }
        QCOMPARE(frameSides, 4);
        QVERIFY(image);
        QVERIFY2(QLineF(image->rect.topLeft(), logo.topLeft()).length() < kEpsilon &&
                     qAbs(image->rect.width() - logo.width()) < kEpsilon && qAbs(image->rect.height() - logo.height()) < kEpsilon,
                 "the logo is stretched into its box");
        // The logo fills its box even when the proportions differ.
        QVERIFY(!image->keepAspectRatio);
    }

    // Column names differ in case from the ClinicData fields (NOME, endereco, Uf), yet they must
    // still be found.
    void clinicDataComesFromTheRowOfDados()
    {
        QSqlRecord row;
        const QList<std::pair<QString, QVariant>> columns{{QStringLiteral("Codigo"), 1},
                                                          {QStringLiteral("NOME"), QStringLiteral("Clínica Sorriso ")},
                                                          {QStringLiteral("endereco"), QStringLiteral("Rua das Acácias, 10")},
                                                          {QStringLiteral("Uf"), QStringLiteral("MG")},
                                                          {QStringLiteral("Cnpj"), QVariant()},
                                                          {QStringLiteral("Logo"), sampleLogoJpeg()}};
        for (const auto &[name, value] : columns) {
            // An invalid QVariant has no type, so the null Cnpj column is declared as a string.
            QSqlField column(name, value.isValid() ? value.metaType() : QMetaType::fromType<QString>());
            column.setValue(value);
            row.append(column);
        }
        const ClinicData clinic = ClinicData::fromRecord(row);
        // The trailing space of the stored name is trimmed.
        QCOMPARE(clinic.nome, QStringLiteral("Clínica Sorriso"));
        QCOMPARE(clinic.endereco, QStringLiteral("Rua das Acácias, 10"));
        QCOMPARE(clinic.uf, QStringLiteral("MG"));
        // A null column gives an empty string.
        QVERIFY(clinic.cnpj.isEmpty());
        QVERIFY(clinic.site.isEmpty()); // a column the row does not have
        QCOMPARE(clinic.logo, sampleLogoJpeg());
    }

    void clinicWithoutLogoPrintsNoPicture()
    {
        ClinicData clinic = sampleClinic();
        clinic.logo.clear();
        Report report;
        report.setTitle(clinicHeaderBand(clinic));
        const ReportLayout layout = report.layout();
        // With no logo bytes, no image item is laid out at all.
        QVERIFY(std::none_of(layout.pages[0].items.begin(), layout.pages[0].items.end(),
                             [](const LayoutItem &item) { return std::holds_alternative<ImageItem>(item); }));
    }

    void bandsGrowAndBreakAcrossPages_data()
    {
        // Each entry is one patient's note length in sentences. Even-indexed patients (the 1st,
        // 3rd and so on) get one plan; the others get none.
        QTest::addColumn<QList<int>>("noteSentences"); // one patient per entry
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("continuations"); // parts of detail bands carried to a next page
        QTest::newRow("short notes on one page") << QList<int>{1, 2} << 1 << 0;
        // Fourteen patients with three-sentence notes: pages end between bands, so no band is cut.
        QTest::newRow("many patients break between bands") << QList<int>(14, 3) << 3 << 0;
        QTest::newRow("a long note breaks inside its band") << QList<int>{2, 40, 1} << 2 << 1;
        // A single 120-sentence note spans three pages, giving two continuation parts.
        QTest::newRow("a note longer than a page") << QList<int>{120} << 3 << 2;
    }

    void bandsGrowAndBreakAcrossPages()
    {
        QFETCH(QList<int>, noteSentences);
        QFETCH(int, pages);
        QFETCH(int, continuations);
        PatientReport fixture;
        for (int i = 0; i < noteSentences.size(); ++i) {
            fixture.patients.append({i + 1, QStringLiteral("PACIENTE %1").arg(i + 1), note(noteSentences[i])});
            // Only even i get a plan, so patient 1 has one and patient 2 has none.
            if (i % 2 == 0)
                fixture.allPlans.append({i + 1, QStringLiteral("PLANO %1").arg(i + 1)});
        }
        const ReportLayout layout = fixture.report.layout();
        QCOMPARE(layout.pageCount(), pages);
        const auto detailParts = bandsOfKind(layout, BandKind::Detail);
        // A fragment above 0 is a part carried to a later page.
        QCOMPARE(int(std::count_if(detailParts.begin(), detailParts.end(), [](const PlacedBand *b) { return b->fragment > 0; })),
                 continuations);

        // Page header and column header top every page, the footer ends it; the title only once.
        const double top = fixture.report.page().contentRect().top();
        for (int page = 0; page < pages; ++page) {
            std::vector<const PlacedBand *> onPage;
            for (const PlacedBand &band : layout.bands) {
                if (band.page == page)
                    onPage.push_back(&band);
            }
            // On page 0 the title follows the page header. On later pages the column header does.
            QCOMPARE(onPage.front()->kind, BandKind::PageHeader);
            QCOMPARE(onPage.front()->rect.top(), top);
            QCOMPARE(onPage[1]->kind, page == 0 ? BandKind::Title : BandKind::ColumnHeader);
            QCOMPARE(onPage.back()->kind, BandKind::PageFooter);
            // The footer ends at the content bottom, 287 mm on this page.
            QVERIFY(qAbs(onPage.back()->rect.bottom() - fixture.report.page().contentRect().bottom()) < kEpsilon);
            QCOMPARE(layout.findTexts(QStringLiteral("Página %1").arg(page + 1)).size(), size_t(1));
            // Body bands follow one another without gaps or overlaps and stop above the footer.
            double y = -1;
            for (const PlacedBand *band : onPage) {
                if (band->kind == BandKind::PageFooter)
                    continue;
                if (y >= 0)
                    QVERIFY2(qAbs(band->rect.top() - y) < kEpsilon, qPrintable(band->name));
                y = band->rect.bottom();
                // No body band may reach into the footer's 7 mm.
                QVERIFY2(y <= fixture.bodyBottom() + kEpsilon, qPrintable(band->name));
            }
        }
        QCOMPARE(bandsOfKind(layout, BandKind::Title).size(), size_t(1));
        QCOMPARE(bandsOfKind(layout, BandKind::Summary).size(), size_t(1));

        // Printing order: each patient, then that patient's plans (an empty band when none).
        QStringList order;
        for (const PlacedBand &band : layout.bands) {
            // Only first parts are counted, so a band cut across pages appears once.
            if ((band.kind == BandKind::Detail || band.kind == BandKind::SubDetail) && band.fragment == 0)
                order << (band.kind == BandKind::Detail ? QStringLiteral("P") : QStringLiteral("C")) + QString::number(band.row);
        }
        QStringList expected;
        // Row numbers count from 1. An empty sub-detail reports row 0, hence "C0" for patients
        // without a plan.
        for (int i = 0; i < noteSentences.size(); ++i)
            expected << QStringLiteral("P%1").arg(i + 1) << (i % 2 == 0 ? QStringLiteral("C1") : QStringLiteral("C0"));
        QCOMPARE(order, expected);

        // Each note: slices cut between lines, one after the other, the whole text once.
        for (const RichTextItem *first : slicesOf(layout)) {
            // Starts only from each document's first slice, then follows all slices of that same
            // document.
            if (first->sliceTop > 0)
                continue;
            const auto slices = slicesOf(layout, first->document.get());
            const std::vector<double> lines = metrics::lineBottoms(*first->document);
            double expectedTop = 0;
            QStringList seen;
            for (const RichTextItem *slice : slices) {
                QVERIFY(qAbs(slice->sliceTop - expectedTop) < kEpsilon);
                // For slices of heights h1 and h2, the tops must be 0 and h1, and the cuts fall at
                // h1 and h1 + h2.
                expectedTop = slice->sliceTop + slice->rect.height();
                // Every cut must fall on some line's bottom, so no line is split between pages.
                QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](double b) { return qAbs(b - expectedTop) < kEpsilon; }),
                         "cut between two lines");
                seen << slice->visibleText();
            }
            // The last slice must end exactly at the document's full height.
            QVERIFY(qAbs(expectedTop - metrics::documentHeight(*first->document)) < kEpsilon);
            // Whitespace is simplified because the slices' visible text is joined with spaces.
            QCOMPARE(seen.join(u' ').simplified(), first->document->toPlainText().simplified());
        }

        // A band grows by what its note needs beyond its box, and what lies below the note moves
        // down by as much.
        const auto details = bandsOfKind(layout, BandKind::Detail);
        for (const PlacedBand *band : details) {
            // Bands that were cut across pages are skipped, since their height is split among the
            // parts.
            const bool broken = std::any_of(details.begin(), details.end(), [&](const PlacedBand *other) {
                return other->row == band->row && other->fragment > 0;
            });
            if (broken)
                continue;
            const RichTextItem *slice = nullptr;
            for (const RichTextItem *s : slicesOf(layout)) {
                // The note slice sits kNoteTop, 12 mm, below its band's top.
                if (qAbs(s->rect.top() - (band->rect.top() + PatientReport::kNoteTop)) < kEpsilon)
                    slice = s;
            }
            QVERIFY(slice);
            // For example, a note 9 mm tall gives growth 4: the band becomes 34 mm and the
            // signature moves to 24 mm below the band top.
            const double growth = std::max(0.0, metrics::documentHeight(*slice->document) - PatientReport::kNoteHeight);
            QVERIFY(qAbs(band->rect.height() - (PatientReport::kDetailHeight + growth)) < kEpsilon);
            const auto signatures = layout.findTexts(QStringLiteral("Assinatura"));
            QVERIFY(std::any_of(signatures.begin(), signatures.end(), [&](const auto &found) {
                return qAbs(found.second->rect.top() - (band->rect.top() + PatientReport::kSignatureTop + growth)) < kEpsilon;
            }));
        }
    }

    void aBandTallerThanAPageIsCutAcrossPages()
    {
        PatientReport fixture;
        fixture.patients.append({1, QStringLiteral("LONGO"), note(120)});
        const ReportLayout layout = fixture.report.layout();
        // With a single patient there is one detail part per page, and part i lies on page i.
        const auto parts = layout.bandsNamed(QStringLiteral("paciente"));
        QCOMPARE(int(parts.size()), layout.pageCount());
        for (size_t i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i]->fragment, int(i));
            QCOMPARE(parts[i]->page, int(i));
        }
        // The signature under the note prints once, in the last part.
        const auto signatures = layout.findTexts(QStringLiteral("Assinatura"));
        QCOMPARE(signatures.size(), size_t(1));
        // The first member of a found text is its page index.
        QCOMPARE(signatures[0].first, layout.pageCount() - 1);
    }

    // A band up to a third of the page tall moves to the next page whole when it does not fit;
    // a taller one is cut where the page ends. At exactly a third it still moves whole.
    void aBandOfAThirdOfThePageMovesWhole_data()
    {
        // The page body is 3 x second - belowThreshold tall. With 0 the second band is exactly a
        // third of it; with 0.05 it is slightly more.
        QTest::addColumn<double>("belowThreshold"); // how much shorter than three bands the page body is
        QTest::addColumn<bool>("movesWhole");
        QTest::newRow("exactly a third") << 0.0 << true;
        QTest::newRow("a hair more than a third") << 0.05 << false;
    }
    void aBandOfAThirdOfThePageMovesWhole()
    {
        QFETCH(double, belowThreshold);
        QFETCH(bool, movesWhole);
        // One note band of height h after one taller than two h: the second does not fit below
        // the first on a body 3h tall.
        const auto layoutOn = [](double pageHeight, int firstSentences, int secondSentences) {
            // Each layout has a single Notas column and two rows, laid out on a 100 mm wide page
            // with no margins. The 5 mm note band grows with its text.
            MemoryRows rows({QStringLiteral("Notas")});
            rows.append({note(firstSentences)});
            rows.append({note(secondSentences)});
            Report report(PageSetup::custom(100.0, pageHeight, QMarginsF(0, 0, 0, 0)));
            report.setRows(&rows);
            report.setDetail(Band(BandKind::Detail, 5.0, QStringLiteral("nota")))
                .addRichText(QRectF(0, 0, 100, 5), field(QStringLiteral("Notas")), TextStyle::verdana(10));
            return report.layout();
        };
        // A 5000 mm page keeps everything on one page, so these are the bands' natural heights.
        const ReportLayout measured = layoutOn(5000.0, 5, 2);
        const double second = measured.bands[1].rect.height();
        int firstSentences = 5;
        const auto firstHeight = [&](int sentences) { return layoutOn(5000.0, sentences, 2).bands[0].rect.height(); };
        // Adds sentences until the first band is taller than twice the second. On a 3 x second
        // page, less than one second-band height is then left below it.
        while (firstHeight(firstSentences) <= 2 * second)
            ++firstSentences;
        // Checks that the first band still fits within one page.
        QVERIFY(firstHeight(firstSentences) < 3 * second - belowThreshold); // the first fits a page

        const ReportLayout layout = layoutOn(3 * second - belowThreshold, firstSentences, 2);
        const auto parts = layout.bandsNamed(QStringLiteral("nota"));
        std::vector<const PlacedBand *> secondParts;
        for (const PlacedBand *part : parts)
            if (part->row == 2)
                secondParts.push_back(part);
        QCOMPARE(secondParts.size(), size_t(movesWhole ? 1 : 2));
        // A band that moves whole starts page 1 at top 0, since there are no margins or headers. A
        // cut band starts on page 0.
        QCOMPARE(secondParts.front()->page, movesWhole ? 1 : 0);
        if (movesWhole)
            QVERIFY(qAbs(secondParts.front()->rect.top()) < kEpsilon);
    }

    // With no rows set, the detail band prints once.
    void reportWithoutDataPrintsOnce()
    {
        Report report(PageSetup::a4Landscape(), QStringLiteral("Agenda"));
        report.setDetail(Band(BandKind::Detail, 20))
            .addText(QPointF(0, 0), QStringLiteral("Segunda-feira"), TextStyle::verdana(8, true));
        report.setSummary(Band(BandKind::Summary, 5));
        const ReportLayout layout = report.layout();
        QCOMPARE(layout.pageCount(), 1);
        QCOMPARE(bandsOfKind(layout, BandKind::Detail).size(), size_t(1));
        QCOMPARE(layout.findTexts(QStringLiteral("Segunda-feira")).size(), size_t(1));
        // A4 landscape paper is 297 x 210 mm.
        QCOMPARE(layout.page.paper(), QSizeF(297, 210));
    }

    // Rows that exist but are empty print no detail, yet the summary still prints.
    void emptyRowsPrintNoDetailButTheSummary()
    {
        MemoryRows none({QStringLiteral("Nome")});
        Report report;
        report.setRows(&none);
        report.setDetail(Band(BandKind::Detail, 5)).addField(QPointF(0, 0), QStringLiteral("Nome"), TextStyle::verdana(8));
        report.setSummary(Band(BandKind::Summary, 5)).addText(QPointF(0, 0), QStringLiteral("Total"), TextStyle::verdana(8));
        const ReportLayout layout = report.layout();
        QCOMPARE(bandsOfKind(layout, BandKind::Detail).size(), size_t(0));
        QCOMPARE(layout.findTexts(QStringLiteral("Total")).size(), size_t(1));
    }

    void currentRowOnlyPrintsWhereTheRowsStand()
    {
        // The rows hold the codes 7, 8 and 9, and next() leaves the source on the second one.
        MemoryRows receipts({QStringLiteral("Codigo")}, {{7}, {8}, {9}});
        receipts.next();
        Report report;
        report.setCurrentRow(&receipts);
        report.setDetail(Band(BandKind::Detail, 5)).addField(QPointF(0, 0), QStringLiteral("Codigo"), TextStyle::verdana(8));
        const ReportLayout layout = report.layout();
        QCOMPARE(bandsOfKind(layout, BandKind::Detail).size(), size_t(1));
        QCOMPARE(layout.findTexts(QStringLiteral("8")).size(), size_t(1));
        // Laying out must not move the source's position.
        QCOMPARE(receipts.position(), qsizetype(1));
    }

    void eachLetterStartsANewPage()
    {
        MemoryRows patients({QStringLiteral("Nome")},
                            {{QStringLiteral("ANA")}, {QStringLiteral("BRUNO")}, {QStringLiteral("CÉLIA")}});
        Report report;
        report.setRows(&patients);
        report.setPageHeader(compactClinicHeaderBand(sampleClinic(), false, BandKind::PageHeader));
        Band &letter = report.setDetail(Band(BandKind::Detail, units::fromReportPixels(64)));
        // Every detail row starts its own page, so three rows need three pages, and the page
        // header repeats on each.
        letter.startsNewPage = true;
        letter.addField(units::pxPoint(8, 16), QStringLiteral("Nome"), TextStyle::verdana(8, true).underlined());
        const ReportLayout layout = report.layout();
        QCOMPARE(layout.pageCount(), 3);
        for (int page = 0; page < 3; ++page)
            QCOMPARE(bandsOfKind(layout, BandKind::Detail)[page]->page, page);
        QCOMPARE(bandsOfKind(layout, BandKind::PageHeader).size(), size_t(3));
    }

    void beforePrintRecoloursOrLeavesOutARow()
    {
        MemoryRows agenda({QStringLiteral("Hora"), QStringLiteral("Bloqueado")},
                          {{QStringLiteral("08:00"), false}, {QStringLiteral("08:30"), true}, {QStringLiteral("09:00"), false}});
        Report report(PageSetup::a4Landscape());
        report.setRows(&agenda);
        Band &detail = report.setDetail(Band(BandKind::Detail, units::fromReportPixels(17)));
        detail.addField(units::pxPoint(88, 0), QStringLiteral("Hora"), TextStyle::verdana(8));
        // Runs for each row before it prints. It greys blocked slots, and returning false leaves
        // the row out.
        detail.beforePrint = [](Band &band, const BandContext &context) {
            band.setTextColor(context.row->value(QStringLiteral("Bloqueado")).toBool() ? QColor(0xC0, 0xC0, 0xC0) : Qt::black);
            return context.row->value(QStringLiteral("Hora")) != QStringLiteral("09:00");
        };
        const ReportLayout layout = report.layout();
        QCOMPARE(layout.findTexts(QStringLiteral("08:00"))[0].second->style.color, QColor(Qt::black));
        QCOMPARE(layout.findTexts(QStringLiteral("08:30"))[0].second->style.color, QColor(0xC0, 0xC0, 0xC0));
        QVERIFY(layout.findTexts(QStringLiteral("09:00")).empty());
        // Left-out rows take no room: the second row follows the first.
        const auto details = bandsOfKind(layout, BandKind::Detail);
        QCOMPARE(details.size(), size_t(2));
        // The two printed rows touch: the left-out row takes no room.
        QVERIFY(qAbs(details[1]->rect.top() - details[0]->rect.bottom()) < kEpsilon);
    }

    // The week printout: seven word-wrapped day columns side by side; the band is as tall as the
    // longest one and each column breaks at its own line.
    void wrappedColumnsGrowTogether()
    {
        Report report(PageSetup::a4Landscape(), QStringLiteral("Agenda"));
        Band &week = report.setDetail(Band(BandKind::Detail, units::fromReportPixels(20)));
        week.setFrame(FrameBottom);
        // Lefts and widths are in report pixels. The day with 140 slots is the tallest and forces
        // page breaks, and the two days with 0 slots have empty text.
        const QList<double> lefts{8, 168, 328, 488, 648, 808, 928};
        const QList<double> widths{153, 153, 153, 153, 145, 113, 113};
        const QList<int> slotCounts{10, 80, 0, 5, 140, 1, 0};
        QStringList days;
        for (int day = 0; day < 7; ++day) {
            QStringList lines;
            // Hours cycle from 8 to 17 through slot % 10, so slot 12 reads "10:00:00 - PACIENTE
            // 12".
            for (int slot = 0; slot < slotCounts[day]; ++slot)
                lines << QStringLiteral("%1:00:00 - PACIENTE %2").arg(8 + slot % 10).arg(slot);
            days << lines.join(u'\n');
            TextElement &text = week.addText(units::pxRect(lefts[day], 0, widths[day], 20), days.last(), TextStyle::verdana(8));
            // Wrapped, growing text is laid out as rich-text slices, which is how the checks below
            // find each column's lines.
            text.wordWrap = true;
            text.grows = true;
        }
        const ReportLayout layout = report.layout();
        QVERIFY(layout.pageCount() >= 2);
        for (const PlacedBand &band : layout.bands)
            QVERIFY(band.rect.bottom() <= report.page().contentRect().bottom() + kEpsilon);
        // Every column shows all its lines once, over as many pages as it needs.
        for (int day = 0; day < 7; ++day) {
            // Column position in mm: pixels converted, plus the 10 mm margins. Slices are assigned
            // to a day by their left edge.
            const QRectF column = units::pxRect(lefts[day], 0, widths[day], 20).translated(10, 10);
            QStringList seen;
            for (const RichTextItem *slice : slicesOf(layout)) {
                if (qAbs(slice->rect.left() - column.left()) < kEpsilon)
                    seen << slice->visibleText();
            }
            // Newlines become spaces so the full text can be compared with the joined slices.
            QCOMPARE(seen.join(u' ').simplified(), QString(days[day]).replace(u'\n', u' ').simplified());
        }
    }

    void reportPixelsAndPointSizes()
    {
        // 96 report pixels make one inch, 25.4 mm.
        QCOMPARE(units::fromReportPixels(96), 25.4);
        QCOMPARE(units::pxRect(8, 24, 89, 89), QRectF(8 * 25.4 / 96, 24 * 25.4 / 96, 89 * 25.4 / 96, 89 * 25.4 / 96));
        // 13 px x 72 / 96 = 9.75 pt.
        QCOMPARE(TextStyle::ofPixels(QStringLiteral("Arial"), 13).pointSize, 9.75);
        // As the expected values show, 160 replaces the width, 25 becomes the top margin and 12
        // the left margin, while the 0 and -1 arguments leave the A4 defaults in place.
        const PageSetup own = PageSetup::a4Portrait().withOverrides(160, 0, 25, 0, -1, 12);
        QCOMPARE(own.paper(), QSizeF(160, 297));
        QCOMPARE(own.margins(), QMarginsF(12, 25, 10, 10));
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
