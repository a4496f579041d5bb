/*
 * Builds five timed operations: the synthetic and the analytic period report, each over a month
 * and over a year, plus a year of commissions across every register. The register with the most
 * entries and its last booked day are looked up once, beforehand. All the operations share one
 * PeriodReports, held by shared_ptr and copied into each lambda. Each operation turns on recording
 * only around its report call.
 */
#include "period_reports_bench.h"

#include "data/dm_dados.h"
#include "finance/money_reports.h"

#include <memory>

namespace quelvara::bench {

QList<Operation> periodReportOperations(TDmDados &dados, const QString &size, int repetitions)
{
    // The register with the most entries, and the last day booked.
    qlonglong cashRegister = 0;
    // When the query fails or finds no entries up to today, the register stays 0 and the period
    // ends today.
    QDate last = QDate::currentDate();
    if (auto q = dados.runner().run(QStringLiteral("SELECT Caixa, MAX(Data) FROM financeiro WHERE Data <= CURDATE() "
                                                   "GROUP BY Caixa ORDER BY COUNT(*) DESC LIMIT 1"));
        q && q->next()) {
        cashRegister = q->value(0).toLongLong();
        last = q->value(1).toDate();
    }
    auto reports = std::make_shared<finance::PeriodReports>(dados);
    const auto recordOn = [&dados](const std::function<void(const QString &, const QVariantList &)> *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };
    // For a month the period runs from the first of last's month to last. For a year it runs from
    // the day after the same date one year earlier to last, so the span covers 365 or 366 days
    // with both ends inclusive.
    const auto period = [cashRegister, last](bool year) {
        finance::PeriodChoice c;
        c.to = last;
        c.from = year ? last.addYears(-1).addDays(1) : QDate(last.year(), last.month(), 1);
        c.cashRegister = cashRegister;
        return c;
    };
    QList<Operation> operations;
    for (bool year : {false, true}) {
        const QString span = year ? QStringLiteral("ano") : QStringLiteral("mês");
        // The empty setup means nothing is reset between runs. The [=] capture copies reports,
        // recordOn, period and year into each lambda.
        operations.append({QStringLiteral("relatório financeiro sintético: %1").arg(span),
                           size,
                           {},
                           [=, &dados](const auto *record) {
                               recordOn(record);
                               reports->synthetic(period(year), dados.session());
                               recordOn(nullptr);
                           },
                           false,
                           repetitions});
        operations.append({QStringLiteral("relatório financeiro analítico: %1").arg(span),
                           size,
                           {},
                           [=, &dados](const auto *record) {
                               recordOn(record);
                               reports->analytic(period(year), dados.session());
                               recordOn(nullptr);
                           },
                           false,
                           repetitions});
    }
    // Only the register is changed after period() builds the choice; the dates stay those of the
    // year span.
    operations.append({QStringLiteral("comissões: ano"),
                       size,
                       {},
                       [=](const auto *record) {
                           recordOn(record);
                           finance::PeriodChoice c = period(true);
                           c.cashRegister = 0; // every register, as the window opens
                           reports->commissions(c);
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    return operations;
}

} // namespace quelvara::bench
