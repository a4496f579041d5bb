// The money reports with the longest names a generated clinic holds: every name is printed
// whole, set smaller or wrapped onto more lines, never cut at its column's side.
#include "finance/finance_reports.h"
#include "finance/money_reports.h"
#include "reports/clinic_data.h"
#include "reports/memory_rows.h"
#include "reports/report.h"
#include "reports/report_layout.h"
#include "reports/text_metrics.h"
#include "seed/vocabulary.h"

#include <QTest>

using namespace quelvara;
using namespace quelvara::finance;

// Qt Test object: QTEST_MAIN runs its one private slot, and the two static helpers below find a
// long generated name and check that a finished layout prints it.
class TstReportNames : public QObject {
    Q_OBJECT

    // The longest full name among the first names of a generated clinic's sequence.
    static QString longestName(std::uint64_t salt)
    {
        QString longest;
        // Only a strictly longer name replaces the kept one, so among names of equal length the
        // lowest index wins; the fixed range of 20000 indices gives the same result for a given
        // salt on every run.
        for (qint64 i = 0; i < 20000; ++i) {
            const QString name = seed::personName(i, salt).full;
            if (name.size() > longest.size())
                longest = name;
        }
        return longest;
    }

    // Every word of text printed somewhere on the layout's pages, and no plain text running past
    // its box.
    static void checkWhole(const ReportLayout &layout, const QString &text)
    {
        QString printed;
        for (const LayoutPage &page : layout.pages)
            for (const LayoutItem &item : page.items) {
                if (const auto *t = std::get_if<TextItem>(&item)) {
                    const double needed = metrics::textSize(t->text, t->style).width();
                    // The 0.01 added to the box width absorbs rounding in the measured width; the
                    // message reports both sizes in millimetres.
                    QVERIFY2(needed <= t->rect.width() + 0.01,
                             qPrintable(QStringLiteral("\"%1\" needs %2 mm, its box is %3 mm")
                                            .arg(t->text)
                                            .arg(needed)
                                            .arg(t->rect.width())));
                    // Each item's text is followed by a space, so words from neighbouring items
                    // never run together.
                    printed += t->text + u' ';
                } else if (const auto *r = std::get_if<RichTextItem>(&item)) {
                    // Rich text adds its visible words to the search but gets no width check.
                    printed += r->visibleText() + u' ';
                }
            }
        // simplified() turns every run of spaces and line breaks into one space, so the split
        // gives whole words; a word cut short at a column's side would not match any of them.
        const QStringList words = printed.simplified().split(u' ');
        for (const QString &word : text.split(u' '))
            QVERIFY2(words.contains(word), qPrintable(QStringLiteral("\"%1\" of \"%2\" is not printed").arg(word, text)));
    }

private Q_SLOTS:
    void namesArePrintedWhole()
    {
        const QString patient = longestName(0);
        // A second salt gives a sequence of its own, and the title makes the specialist's text
        // longer than a bare name.
        const QString specialist = QStringLiteral("Dra. ") + longestName(7);
        // Guards that the name is long enough to need a smaller font or wrapping, so the checks
        // below test something.
        QVERIFY(patient.size() > 25);
        ClinicData clinic;
        clinic.nome = QStringLiteral("Clínica Odontológica Sorriso");

        MovementLine movement;
        movement.description = QStringLiteral("recebimento de parcela do tratamento ortodôntico");
        movement.paymentForm = QStringLiteral("Cartão de Crédito");
        movement.value = Money::fromCents(123456);
        movement.income = true;
        movement.date = QDate(2026, 12, 17);
        movement.time = QTime(10, 30);
        movement.specialist = specialist;
        movement.patient = patient;
        const ReportLayout daily = dailyMovementReport(clinic, {movement});
        checkWhole(daily, patient);
        checkWhole(daily, specialist);

        // The commissions' rows as the server gives them: amounts in ten-thousandths.
        MemoryRows commissionRows({QStringLiteral("Descricao"), QStringLiteral("Valor"), QStringLiteral("Porcentagem"),
                                   QStringLiteral("Data"), QStringLiteral("Especialista"), QStringLiteral("Paciente"),
                                   QStringLiteral("Entrada")},
                                  {{movement.description, movement.value.units(), Money::fromWhole(30).units(), movement.date,
                                    specialist, patient, 1}});
        const ReportLayout commissions =
            commissionsReport(clinic, &commissionRows, [] { return CommissionTotals{Money::fromCents(37037), Money()}; }).layout();
        checkWhole(commissions, patient);
        checkWhole(commissions, specialist);
        // The 123456 cents reach the report as ten-thousandths through units(), so this checks
        // that the report turns them back into 1.234,56.
        QVERIFY(!commissions.findTexts(QStringLiteral("1.234,56")).empty());
    }
};

QTEST_MAIN(TstReportNames)
#include "tst_report_names.moc"
