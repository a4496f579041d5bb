#include "treatments_bench.h"

#include "data/dm_dados.h"
#include "finance/frm_carne_config.h"
#include "finance/frm_tratamentos.h"
#include "finance/instalments.h"
#include "reports/report_layout.h"

#include <memory>

namespace quelvara::bench {

namespace {

QVariantList firstRow(TDmDados &dados, const QString &sql)
{
    QVariantList row;
    auto q = dados.runner().run(sql);
    if (q && q->next())
        for (int i = 0; i < q->record().count(); ++i)
            row << q->value(i);
    return row;
}

// The windows and rules the operations use, alive as long as the operations.
struct TreatmentContext {
    TreatmentContext(TDmDados &dados, DialogService &dialogs)
        : treatments(dados, dialogs)
        , instalmentReport(dados, dialogs)
    {
    }
    finance::TFrmTratamentos treatments;
    finance::TFrmRelCarnes instalmentReport;
};

} // namespace

QList<Operation> treatmentOperations(TDmDados &dados, DialogService &dialogs, const QString &size, int repetitions)
{
    auto context = std::make_shared<TreatmentContext>(dados, dialogs);
    const auto recordOn = [&dados](const std::function<void(const QString &, const QVariantList &)> *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };
    const auto step = [recordOn, context](const std::function<void()> &work) {
        return [recordOn, work, context](const std::function<void(const QString &, const QVariantList &)> *record) {
            recordOn(record);
            work();
            recordOn(nullptr);
        };
    };

    // The month before the most recent day of the cash book.
    const QDate lastDay =
        firstRow(dados, QStringLiteral("SELECT MAX(Data) FROM financeiro WHERE Data <= CURDATE()")).value(0).toDate();
    const QDate cashDay = lastDay.isValid() ? lastDay : QDate::currentDate();
    QList<Operation> operations;

    // Treatments: what the treatments window asks when a patient is chosen in its search list
    // (the patient's first treatment, its service lines and their sum), on a patient with
    // treatments.
    const qlonglong treated =
        firstRow(dados, QStringLiteral("SELECT Paciente FROM tratamentos ORDER BY Codigo DESC LIMIT 1")).value(0).toLongLong();
    finance::TFrmTratamentos *treatments = &context->treatments;
    operations.append({QStringLiteral("tratamentos: abrir os tratamentos de um paciente"), size,
                       [&dados] { dados.TblTratamentos().clearFilter(); },
                       step([treatments, treated] { treatments->showPatient(treated); }), false, repetitions});

    // The instalment report of the open instalments due in the month before the cash book's day.
    const QDate month = QDate(cashDay.year(), cashDay.month(), 1).addMonths(-1);
    const QDate monthEnd = month.addMonths(1).addDays(-1);
    finance::TFrmRelCarnes *report = &context->instalmentReport;
    report->setQuery(month.toString(QStringLiteral("dd/MM/yyyy")), monthEnd.toString(QStringLiteral("dd/MM/yyyy")),
                     finance::TFrmRelCarnes::State::NaoPago);
    report->outputs().preview = [](const ReportDocument &document, QWidget *) { // every page laid out, none kept
        for (int page = 0; document.page(page); ++page) {
        }
    };
    operations.append({QStringLiteral("parcelas: relatório de um mês não pago"), size,
                       [&dados] { dados.TblParcelas().clearFilter(); }, step([report] { report->gerarRelatorio(); }), false,
                       repetitions});
    // The same rows and totals without the pages: what the report reads from the server.
    operations.append({QStringLiteral("parcelas: linhas e totais do relatório de um mês"), size,
                       [&dados] { dados.TblParcelas().clearFilter(); }, step([&dados, month, monthEnd] {
                           const finance::InstalmentReportQuery query{month, monthEnd, false};
                           finance::Instalments(dados).totals(query);
                           TableObject &instalments = dados.TblParcelas();
                           instalments.setFilter(finance::instalmentReportFilter(query));
                           for (; !instalments.eof() && instalments.hasCurrentRow(); instalments.next())
                               for (const char *field : {"PacienteNome", "Valor", "Vencimento", "Pago"})
                                   instalments.value(QString::fromLatin1(field));
                       }),
                       false, repetitions});
    return operations;
}

} // namespace quelvara::bench
