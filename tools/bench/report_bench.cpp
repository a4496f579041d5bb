/*
 * Builds the report benchmark's operations and a child-process mode for the memory of the patient
 * list preview. Each report family opens its document the way its window does; the loop at the end
 * turns every family into a first-page operation and, where wholePdf allows, a whole-PDF
 * operation. During a recorded run the data module's SQL observer is the recording callback.
 * Families whose rows stream on a connection of their own hand their statements to that callback
 * themselves, reading the shared recording pointer and wholeReport flag. The child mode prints its
 * figures from /proc/self/status as "name number" lines, which measurePatientListPreview parses
 * back from the child's output.
 */
#include "report_bench.h"

#include "agenda/agenda_print.h"
#include "agenda/blocked_days.h"
#include "app/program.h"
#include "data/dm_dados.h"
#include "finance/instalments.h"
#include "finance/money_reports.h"
#include "mailing/mailing_reports.h"
#include "mailing/patient_selection.h"
#include "patients/patient_report_rows.h"
#include "clinical/clinical_reports.h"
#include "program_runs.h"
#include "reports/clinic_data.h"
#include "reports/data_rows.h"
#include "reports/preview_window.h"
#include "reports/report_output.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace quelvara::bench {

namespace {

// Returns the columns of the first row in order. The list is empty when the query fails or returns
// no row, so a caller's value(0) is an invalid QVariant that converts to 0 or to an invalid date.
QVariantList firstRow(TDmDados &dados, const QString &sql)
{
    QVariantList values;
    if (auto q = dados.runner().run(sql); q && q->next())
        for (int i = 0; i < q->record().count(); ++i)
            values << q->value(i);
    return values;
}

using Record = std::function<void(const QString &, const QVariantList &)>;

// A report family: makes the document as its window does (statements and totals run), and puts
// back afterwards what the window puts back when its preview closes.
struct Family {
    QString name;
    std::function<ReportDocument()> open;
    // Families with nothing to put back leave this no-op.
    std::function<void()> close = [] {};
    // When false, only the first-page operation is made for the family.
    bool wholePdf = true;
};

// A figure of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line reads like "VmHWM:   204800 kB": the text after the colon is trimmed, its first word
    // is taken and divided by 1024, giving 200.0. A missing field or an unreadable file gives 0.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

// The operations capture dados by reference, so it must outlive them. folder, recording and
// wholeReport are shared pointers that every operation copy keeps alive.
QList<Operation> reportOperations(TDmDados &dados, const QString &size, int repetitions)
{
    // What the run being recorded sends; a family whose rows stream on a connection of their own
    // names its statement to it.
    auto recording = std::make_shared<const Record *>(nullptr);
    // Sets the pointer that families read and the runner's observer together. nullptr clears both,
    // the observer becoming an empty Observer.
    const auto recordOn = [&dados, recording](const Record *record) {
        *recording = record;
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };
    // Whether the run being recorded makes the whole report or only its first page.
    auto wholeReport = std::make_shared<bool>(false);
    // One temporary folder serves every PDF operation and is removed, with its contents, when the
    // last copy holding it is destroyed.
    auto folder = std::make_shared<QTemporaryDir>();
    const QDate today = QDate::currentDate();

    // The specialist with the most appointments, over the last year.
    const qlonglong specialist =
        firstRow(dados, QStringLiteral("SELECT Especialista FROM agenda GROUP BY Especialista ORDER BY COUNT(*) DESC LIMIT 1"))
            .value(0)
            .toLongLong();
    // The register with the most entries and its last day, as the period benchmarks take them.
    const QVariantList register_ = firstRow(dados, QStringLiteral("SELECT Caixa, MAX(Data) FROM financeiro WHERE Data <= CURDATE() "
                                                                 "GROUP BY Caixa ORDER BY COUNT(*) DESC LIMIT 1"));
    // 0 when financeiro has no entry up to today.
    const qlonglong cashRegister = register_.value(0).toLongLong();
    // Falls back to today when no entry up to today exists.
    const QDate lastEntry = register_.value(1).toDate().isValid() ? register_.value(1).toDate() : today;
    // A patient with a long record.
    const qlonglong recordPatient =
        firstRow(dados, QStringLiteral("SELECT Paciente FROM prontuario ORDER BY LENGTH(Prontuario) DESC LIMIT 1"))
            .value(0)
            .toLongLong();

    QList<Family> families;
    families.append({QStringLiteral("agenda de um especialista, um ano"), [&dados, specialist, today] {
                         // A year back then a day forward, so the period ends today and holds a
                         // year of days without counting the first day twice.
                         const QDate from = today.addYears(-1).addDays(1);
                         const AgendaPrintRequest request{specialist, from.toString(QStringLiteral("dd/MM/yyyy")),
                                                          today.toString(QStringLiteral("dd/MM/yyyy")), {}, {}};
                         QueryObject &listing = dados.SqlAgenda();
                         // The condition and order stay on the shared SqlAgenda query until the
                         // family's close resets the listing.
                         listing.setCondition(*agendaPrintCondition(request));
                         listing.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")});
                         listing.open();
                         // An empty set of blocked days is used when none are returned.
                         const auto blocked = blockedDaysOf(dados.runner(), specialist, from, today);
                         // The row source is passed to paged as well, so it lives as long as the
                         // document that reads it.
                         auto rows = std::make_shared<QueryRows>(listing);
                         return ReportDocument::paged(
                             agendaReport(ClinicData::load(dados.runner()), rows.get(), blocked.value_or(QSet<QDate>())), rows);
                     },
                     [&dados] { resetAgendaListing(dados.SqlAgenda()); }});
    // A one-year period ending on lastEntry on the given register. The commissions family passes 0
    // as the register.
    const auto year = [lastEntry](qlonglong cashRegister) {
        finance::PeriodChoice c;
        c.to = lastEntry;
        c.from = lastEntry.addYears(-1).addDays(1);
        c.cashRegister = cashRegister;
        return c;
    };
    // Rows and totals come from the same period, and missing totals become a default Totals.
    families.append({QStringLiteral("financeiro por período, analítico, um ano"), [&dados, year, cashRegister] {
                         const finance::PeriodReports reports(dados);
                         const auto rows = reports.analyticRows(year(cashRegister), dados.session());
                         const auto totals = reports.analyticTotals(year(cashRegister), dados.session());
                         return ReportDocument::paged(
                             finance::movementReport(ClinicData::load(dados.runner()), rows.get(), totals.value_or(finance::Totals())),
                             rows);
                     }});
    // As the window makes it: rows streaming on a connection of their own, the totals summed
    // meanwhile on another. The bare SQL of its first page is the rows that page prints.
    const int commissionLinesOnFirstPage = [&dados, year] {
        // Built once, before any operation runs. Each "(+)" or "(-)" text item on the first page
        // counts as one line, and the count becomes the LIMIT of the statement recorded for a
        // first-page run. Without a document or page, the count is 0.
        const auto document = finance::PeriodReports(dados).commissionsDocument(ClinicData::load(dados.runner()), year(0));
        int lines = 0;
        if (const auto page = document ? document->page(0) : nullptr)
            for (const LayoutItem &item : page->items)
                if (const auto *text = std::get_if<TextItem>(&item))
                    lines += text->text == QStringLiteral("(+)") || text->text == QStringLiteral("(-)");
        return lines;
    }();
    families.append({QStringLiteral("comissões, um ano"), [&dados, year, recording, wholeReport, commissionLinesOnFirstPage] {
                         // The commissions rows stream on a connection of their own, so the
                         // recorder would not see them. A whole-PDF run records the streamed
                         // statement and the totals statement with its binds; a first-page run
                         // records only the streamed statement, cut to the first page's lines.
                         if (*recording && *wholeReport) {
                             const auto totals = finance::PeriodReports::commissionTotalsStatement(year(0));
                             (**recording)(finance::PeriodReports::streamedCommissionsStatement(year(0)), {});
                             (**recording)(totals.sql, totals.binds);
                         } else if (*recording) {
                             (**recording)(finance::PeriodReports::streamedCommissionsStatement(year(0)) +
                                               QStringLiteral(" LIMIT %1").arg(commissionLinesOnFirstPage),
                                           {});
                         }
                         return *finance::PeriodReports(dados).commissionsDocument(ClinicData::load(dados.runner()), year(0));
                     }});
    families.append({QStringLiteral("parcelas, um ano"), [&dados, today] {
                         const finance::InstalmentReportQuery query{today.addYears(-1), today, std::nullopt};
                         const auto totals = finance::Instalments(dados).totals(query);
                         TableObject &instalments = dados.TblParcelas();
                         // The filter stays on the shared TblParcelas until close clears it, so a
                         // following operation starts unfiltered.
                         instalments.setFilter(finance::instalmentReportFilter(query));
                         auto rows = std::make_shared<TableRows>(instalments);
                         return ReportDocument::paged(finance::instalmentReport(ClinicData::load(dados.runner()), rows.get(),
                                                                                totals.value_or(finance::InstalmentTotals())),
                                                      rows);
                     },
                     [&dados] { dados.TblParcelas().clearFilter(); }});
    auto letter = std::make_shared<QTextDocument>();
    letter->setPlainText(QStringLiteral("Prezado(a) paciente,\n\nLembramos que já é tempo da sua consulta de revisão. "
                                        "Telefone-nos para marcar o melhor dia e horário.\n\nAtenciosamente,"));
    // Runs the every-patient selection, ordered by name, on the shared SqlCartas with the columns
    // the caller needs. Letters and envelopes differ only in those columns.
    const auto selected = [&dados](const QStringList &columns) {
        QueryObject &q = dados.SqlCartas();
        selecaopacientes(q, PatientCriteria(), SelectionBase::EveryPatient, SelectionOrder::ByName, columns);
        return std::make_shared<QueryRows>(q);
    };
    families.append({QStringLiteral("cartas, pacientes ativos"), [&dados, selected, letter] {
                         auto rows = selected(letterColumns());
                         return ReportDocument::paged(letterReport(ClinicData::load(dados.runner()), rows.get(), letter), rows);
                     },
                     [] {}, false});
    families.append({QStringLiteral("envelopes, pacientes ativos"), [&dados, selected] {
                         auto rows = selected(envelopeColumns());
                         return ReportDocument::paged(envelopeReport(ClinicData::load(dados.runner()), rows.get(), 220, 110),
                                                      rows);
                     },
                     [] {}, false});
    // As "Relatório" ▸ "Pacientes" makes it: every patient, one statement streaming on a connection
    // of its own.
    families.append({QStringLiteral("lista de pacientes, todos"), [&dados, recording] {
                         // PatientReportRows reads on its own connection built from the connection
                         // settings, so its statement is handed to the recorder here.
                         const PatientReportSelection every;
                         if (*recording)
                             (**recording)(PatientReportRows::statement(every), {});
                         auto rows = std::make_shared<PatientReportRows>(dados.connectionSettings(), every);
                         return ReportDocument::paged(patientListReport(ClinicData::load(dados.runner()), rows.get()), rows);
                     }});
    families.append({QStringLiteral("prontuário do paciente"), [&dados, recordPatient, today] {
                         return fullRecordReport(readFullRecord(dados, recordPatient), today);
                     }});

    QList<Operation> operations;
    // Every family gets a first-page operation; only those with wholePdf also get a whole-PDF one.
    for (const Family &family : std::as_const(families)) {
        operations.append({QStringLiteral("%1: primeira página").arg(family.name), size, {},
                           [=](const Record *record) {
                               recordOn(record);
                               const ReportDocument document = family.open();
                               // Asks for page 0, so the first page is laid out within the
                               // measured run.
                               document.page(0);
                               // Recording stops before close, so the statements that put the
                               // family back are not recorded.
                               recordOn(nullptr);
                               family.close();
                           },
                           false, repetitions});
        if (!family.wholePdf)
            continue;
        operations.append({QStringLiteral("%1: PDF inteiro").arg(family.name), size, {},
                           [=](const Record *record) {
                               const QString pdf = folder->filePath(QStringLiteral("relatorio.pdf"));
                               // wholeReport is true only while the document is opened, which is
                               // when the commissions family reads it. It is cleared again before
                               // the PDF is written.
                               recordOn(record);
                               *wholeReport = true;
                               const ReportDocument document = family.open();
                               *wholeReport = false;
                               QString error;
                               // A failed write is only reported as a warning; recording still
                               // stops and the family is still put back.
                               if (!writePdf(document, pdf, &error))
                                   qWarning("%s: %s", qPrintable(family.name), qPrintable(error));
                               recordOn(nullptr);
                               family.close();
                               // The file is removed, so the next repetition writes it afresh.
                               QFile::remove(pdf);
                           },
                           false, 1, 1});
    }
    return operations;
}

// Returns 2 when the program or its data module does not start, 3 when saving the PDF leaves an
// error, and 0 otherwise.
int patientListOnly(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogService dialogs;
    Program program(app, dialogs);
    if (!program.start() || !program.dataModule())
        return 2;
    TDmDados &dados = *program.dataModule();
    QTextStream out(stdout);
    QTemporaryDir folder;
    // Read after the program has started, so "before-mb" includes the program's own footprint.
    const double before = statusMb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    {
        auto rows = std::make_shared<PatientReportRows>(dados.connectionSettings(), PatientReportSelection());
        ReportPreview preview(ReportDocument::paged(patientListReport(ClinicData::load(dados.runner()), rows.get()), rows));
        // The document keeps its own reference to the rows, so after this reset the rows live
        // exactly as long as the preview.
        rows.reset();
        const QString pdf = folder.filePath(QStringLiteral("pacientes.pdf"));
        // A fixed path is returned, so "Salvar PDF" runs without asking for a file.
        preview.setPdfPathChooser([pdf](QWidget *, const QString &) { return pdf; });
        PreviewWindow *window = preview.dialog();
        window->show();
        out << "first-page-ms " << clock.nsecsElapsed() / 1e6 << Qt::endl;
        // The event loop runs in slices of up to 50 ms while the window reports that it is still
        // working through the pages.
        while (window->isWorking())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        out << "counted-ms " << clock.nsecsElapsed() / 1e6 << Qt::endl;
        out << "pages " << preview.document().pageCount() << Qt::endl;
        // Restarted, so "pdf-ms" counts only the save.
        clock.restart();
        preview.savePdfAction()->trigger();
        out << "pdf-ms " << clock.nsecsElapsed() / 1e6 << Qt::endl;
        if (!preview.lastError().isEmpty())
            return 3;
        window->close();
    }
    // Runs pending events once the preview's scope has ended, before memory is released and read.
    QApplication::processEvents();
    releaseFreedMemory();
    out << "before-mb " << before << Qt::endl;
    // VmHWM is the process's peak resident size, so this covers the whole run, preview included.
    out << "peak-mb " << statusMb("VmHWM") << Qt::endl;
    out << "after-mb " << statusMb("VmRSS") << Qt::endl;
    return 0;
}

PreviewMemory measurePatientListPreview(const ConnectionSettings &connection, const QString &self)
{
    PreviewMemory m;
    const ProgramRun run = runProgram(connection, self, QStringLiteral("--patient-list-only"));
    m.error = run.error;
    const auto number = [&run](const char *name) -> std::optional<double> {
        // Matches "name number", e.g. "pages 42" gives 42.0. A figure missing from the output
        // stays empty, as do all of them when the child failed.
        const auto match = QRegularExpression(QStringLiteral("%1 ([0-9.]+)").arg(QLatin1String(name))).match(run.output);
        return match.hasMatch() ? std::optional<double>(match.captured(1).toDouble()) : std::nullopt;
    };
    m.beforeMb = number("before-mb");
    m.peakMb = number("peak-mb");
    m.afterMb = number("after-mb");
    m.pages = number("pages");
    m.firstPageMs = number("first-page-ms");
    m.countedMs = number("counted-ms");
    m.pdfMs = number("pdf-ms");
    return m;
}

} // namespace quelvara::bench
