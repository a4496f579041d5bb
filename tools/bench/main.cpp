// quelvara-bench: the cost of what the windows ask of the data module, on real clinic databases
// side by side (N=1 and N=2), next to the bare SQL those operations send, run straight through the
// client library; the growth of each from the first clinic to the last; the program's own start
// (peak memory at the login window) and the time from "Acessar" to a usable main window. Prints
// a table; --csv and --markdown write it to files.
#include "admin_context.h"
#include "agenda_window_bench.h"
#include "clinic_operations.h"
#include "finance_bench.h"
#include "period_reports_bench.h"
#include "harness.h"
#include "patient_window_bench.h"
#include "program_runs.h"
#include "report_bench.h"
#include "treatments_bench.h"

#include "data/dm_dados.h"
#include "data/schema/schema_manager.h"
#include "domain/clock.h"
#include "widgets/dialog_service.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

using namespace quelvara;
using namespace quelvara::bench;
using quelvara::admin::AdminContext;

namespace {

// Printed for --help and after any unknown argument.
const char *usage =
    "usage: quelvara-bench [connection options] [--clinic DATABASE=LABEL ...] [--size-label TEXT]\n"
    "                      [--login NAME --login-password-file FILE] [--csv FILE] [--markdown FILE] [--repetitions N]\n"
    "                      [--only REGEX]\n"
    "  Measures the program's operations on clinic databases next to the bare SQL they send.\n"
    "  The connection options are those of quelvara-admin (--host, --port, --user, --password-file,\n"
    "  --database, --config). Each --clinic names a database holding a clinic (quelvara-admin seed\n"
    "  --size N) and its label, measured side by side; without it, --database labelled --size-label.\n"
    "  What the start-of-day routine changes is put back after each run. An empty clinic database\n"
    "  <first database>_vazio is created for the comparison and dropped after. With --login, the\n"
    "  time from \"Acessar\" to a usable main window is measured too (under Xvfb when installed).\n"
    "  --only measures just the operations whose names match.\n";

// A dialog service that never blocks: the benchmark answers nothing and shows nothing.
class SilentDialogs : public DialogService {
public:
    void message(const QString &) override {}
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    // Every question is answered no.
    bool question(const QString &, DefaultAnswer, const QString &) override { return false; }
    // Every input prompt returns no value, as if cancelled.
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    std::optional<QFont> font(const QFont &) override { return std::nullopt; }
    void notice(const QString &) override {}
};

// Describes the machine for the Markdown header. The CPU is taken from the first model name line
// of /proc/cpuinfo, falling back to the architecture name. Memory is the second field of the first
// line of /proc/meminfo, in kB: 16318412 / 1024 / 1024 is about 15.6, printed as 16 GB.
QString machineDescription(const QString &serverVersion)
{
    QString cpu;
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("model name")) {
                // The text after the first colon, trimmed.
                cpu = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                break;
            }
    double memoryGb = 0;
    QFile mem(QStringLiteral("/proc/meminfo"));
    if (mem.open(QIODevice::ReadOnly))
        memoryGb =
            QString::fromUtf8(mem.readLine()).section(QRegularExpression(QStringLiteral("\\s+")), 1, 1).toDouble() / 1024 / 1024;
    return QStringLiteral("%1, %2 logical cores, %3 GB RAM, %4; MariaDB %5")
        .arg(cpu.isEmpty() ? QSysInfo::currentCpuArchitecture() : cpu)
        .arg(QThread::idealThreadCount())
        .arg(memoryGb, 0, 'f', 0)
        .arg(QSysInfo::prettyProductName(), serverVersion);
}

QString ms(double value)
{
    return QString::number(value, 'f', 2);
}

// A value that was not measured prints as ?, so the rows still line up.
QString optional(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("?");
}

} // namespace

int main(int argc, char *argv[])
{
    // These flags select a single mode and skip the benchmark; the benchmark below starts this
    // same executable with some of them through runProgram.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--startup-only") == 0)
            return startupOnly(argc, argv);
        if (qstrcmp(argv[i], "--login-to-usable") == 0)
            return loginToUsable(argc, argv);
        if (qstrcmp(argv[i], "--scroll-only") == 0)
            return scrollOnly(argc, argv);
        if (qstrcmp(argv[i], "--patient-list-only") == 0)
            return patientListOnly(argc, argv);
    }

    // The patient window and the agenda report are measured as the program runs them: widgets and
    // fonts without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform is set before QApplication exists, so that widgets can be created
    // without a screen; a platform already set in the environment is kept.
    QApplication app(argc, argv);
    AdminContext context;
    context.arguments = app.arguments().mid(1);
    // Help is checked before any other option is taken, so --help prints usage even next to bad
    // options.
    if (context.takeFlag(QStringLiteral("--help")) || context.takeFlag(QStringLiteral("-h"))) {
        context.out << usage;
        return 0;
    }
    QStringList clinicOptions;
    // Collects each --clinic in turn until takeOption returns an empty string.
    for (QString option; !(option = context.takeOption(QStringLiteral("--clinic"))).isEmpty();)
        clinicOptions << option;
    if (const int parsed = admin::parseConnectionOptions(context); parsed != admin::Ok)
        return parsed;
    const QString csvPath = context.takeOption(QStringLiteral("--csv"));
    const QString markdownPath = context.takeOption(QStringLiteral("--markdown"));
    const QString sizeLabel = context.takeOption(QStringLiteral("--size-label"));
    const QString login = context.takeOption(QStringLiteral("--login"));
    const QString loginPasswordFile = context.takeOption(QStringLiteral("--login-password-file"));
    // Defaults to 9. A value that is not a number gives 0, and with no timed runs every median is
    // 0.
    const int repetitions = context.takeOption(QStringLiteral("--repetitions"), QStringLiteral("9")).toInt();
    // The default pattern . matches any non-empty name, so every operation is measured.
    const QRegularExpression only(context.takeOption(QStringLiteral("--only"), QStringLiteral(".")));
    // Options are taken out of context.arguments as they are read, so whatever remains was not
    // recognised.
    if (!context.arguments.isEmpty()) {
        context.err << "quelvara-bench: unknown arguments " << context.arguments.join(QLatin1Char(' ')) << "\n" << usage;
        return admin::UsageOrConnection;
    }
    if (!context.connect(true))
        return admin::UsageOrConnection;

    SilentDialogs dialogs;
    SystemClock clock;
    InstallationSettings settings = context.settings;
    std::vector<Clinic> clinics;
    // Without --clinic, the connection's own database is the only clinic, labelled by --size-label
    // or, when that is absent, by its name.
    if (clinicOptions.isEmpty())
        clinicOptions << context.connection.database + QLatin1Char('=') +
                             (sizeLabel.isEmpty() ? context.connection.database : sizeLabel);
    for (const QString &option : std::as_const(clinicOptions)) {
        Clinic clinic;
        clinic.connection = context.connection;
        clinic.connection.database = option.section(QLatin1Char('='), 0, 0);
        // section(…, 1) takes everything after the first =, so clinica=N=1 gives the database
        // clinica and the label N=1. With no =, the label is empty and falls back to the database
        // name.
        clinic.label = option.section(QLatin1Char('='), 1);
        if (clinic.label.isEmpty())
            clinic.label = clinic.connection.database;
        // Each clinic gets its own data module, with the settings, dialogs and clock shared
        // between them.
        clinic.dados = std::make_unique<TDmDados>(settings, dialogs, clock);
        clinic.dados->openWith(clinic.connection);
        clinic.dados->session().CurrentUserName = QStringLiteral("Benchmark");
        // A table that fails to open stops the benchmark before anything is measured or changed.
        if (!clinic.dados->failedTables().isEmpty()) {
            context.err << "quelvara-bench: cannot open " << clinic.connection.database << Qt::endl;
            return admin::Failed;
        }
        clinics.push_back(std::move(clinic));
    }

    // The empty clinic beside the large ones.
    ConnectionSettings empty = clinics.front().connection;
    // The empty database is named after the first clinic's, e.g. clinica_vazio.
    empty.database += QStringLiteral("_vazio");
    {
        QSqlDatabase server = QSqlDatabase::database(QStringLiteral("admin"));
        // Dropping first means any database left under this name is replaced by a fresh one.
        QSqlQuery(server).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(empty.database));
        schema::createDatabase(server, empty.database);
        if (!openConnection(QStringLiteral("bench-empty"), empty).ok()) {
            context.err << "quelvara-bench: cannot create " << empty.database << Qt::endl;
            return admin::Failed;
        }
        QSqlDatabase emptyDb = QSqlDatabase::database(QStringLiteral("bench-empty"));
        schema::upgrade(emptyDb);
        // With --login, the same administrator is added so the login can be timed on the empty
        // clinic. When the password file cannot be read, no administrator is added.
        if (!login.isEmpty()) { // the same login on the empty clinic
            QString error;
            if (const auto password = admin::readPasswordFile(loginPasswordFile, &error))
                schema::addAdministrator(emptyDb, login, *password);
        }
    }

    // Builds the operation that opens a whole fresh data module. Its replayConnects is true, so
    // the replay's runs include connecting too.
    const auto openModule = [&settings, &dialogs, &clock](const ConnectionSettings &database, const QString &label,
                                                          int repetitions) {
        return Operation{QStringLiteral("abrir o módulo de dados (58 tabelas)"),
                         label,
                         {},
                         [&settings, &dialogs, &clock, database](const auto *record) {
                             // A new module for each run, destroyed at the end of it, so every run
                             // opens from nothing.
                             TDmDados opened(settings, dialogs, clock);
                             if (record)
                                 opened.runner().setObserver(*record);
                             opened.openWith(database);
                         },
                         true,
                         repetitions};
    };

    // Measurements, by operation and clinic label.
    QStringList order;
    QHash<QString, QHash<QString, Measurement>> results;
    // Measures one operation unless --only rejects its name. It keeps the order in which operation
    // names were first seen, for the reports, and prints one line: the name padded to 58
    // characters, the label, program ms, SQL ms and their ratio.
    const auto record = [&](const Operation &op, const ConnectionSettings &replay) {
        if (!only.match(op.name).hasMatch())
            return;
        const Measurement m = measure(op, replay);
        if (!order.contains(m.operation))
            order << m.operation;
        // A second measurement of the same operation and label replaces the first.
        results[m.operation][m.size] = m;
        context.out << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                           .arg(m.operation, -58)
                           .arg(m.size, -8)
                           .arg(m.programMs, 10, 'f', 2)
                           .arg(m.sqlMs, 10, 'f', 2)
                           .arg(m.ratio(), 5, 'f', 2)
                    << (m.error.isEmpty() ? QString() : QStringLiteral("  (erro: %1)").arg(m.error)) << Qt::endl;
    };
    context.out << "operação | base | programa ms | SQL ms | razão" << Qt::endl;
    const QString emptyLabel = QStringLiteral("vazio");
    // The empty clinic is measured only for opening the data module, its login window and, with
    // --login, the login.
    record(openModule(empty, emptyLabel, repetitions), empty);

    // Per clinic: the login measurements happen while the clinic's state is saved, so that what
    // they change is put back too.
    struct Login {
        std::optional<double> drawnMs, usableMs, peakMb;
        QString error;
    };
    QHash<QString, Login> logins;
    QHash<QString, std::optional<double>> loginWindowMb;
    QHash<QString, std::optional<double>> scrolledMb; // after start-up and "rolar a agenda inteira"
    QHash<QString, PreviewMemory> previews;            // the list of every patient in its preview
    const QString self = QCoreApplication::applicationFilePath();
    loginWindowMb[emptyLabel] = runProgram(empty, self, QStringLiteral("--startup-only")).peakMb;
    // Three runs of the whole program from login to the usable main window; before each, prepare.
    const auto measureLogin = [&](const ConnectionSettings &database, const QString &label,
                                  const std::function<void()> &prepare) {
        QList<double> drawn, usable, peak;
        Login &result = logins[label];
        // Three runs, each started by prepare; the timings come from the child program's report.
        for (int run = 0; run < 3; ++run) {
            prepare();
            const ProgramRun r = runProgram(database, self, QStringLiteral("--login-to-usable"), login, loginPasswordFile);
            // The loop stops at the first failed run. The medians then use only the runs before
            // it, so one good run followed by a failure reports that run along with the error.
            if (!r.error.isEmpty() || !r.usableMs) {
                result.error = r.error.isEmpty() ? QStringLiteral("no usable window") : r.error;
                break;
            }
            // A missing drawn time or peak counts as 0 in its median.
            drawn << r.drawnMs.value_or(0);
            usable << *r.usableMs;
            peak << r.peakMb.value_or(0);
        }
        if (!usable.isEmpty()) {
            result.drawnMs = median(drawn);
            result.usableMs = median(usable);
            result.peakMb = median(peak);
        }
        context.out << "Acessar → janela principal (" << label << "): desenhada " << optional(result.drawnMs, 0)
                    << " ms, utilizável " << optional(result.usableMs, 0) << " ms, memória de pico " << optional(result.peakMb, 1)
                    << " MB " << result.error << Qt::endl;
    };
    if (!login.isEmpty())
        measureLogin(empty, emptyLabel, [] {});
    QString platform;
    for (Clinic &clinic : clinics) {
        // Every operation for this clinic runs between saving its state as gerado here and
        // restoring it at the end of the loop.
        record(openModule(clinic.connection, clinic.label, repetitions), clinic.connection);
        ClinicState state(*clinic.dados);
        // Without a saved state, nothing could be put back, so the benchmark stops before changing
        // this clinic.
        if (!state.save(QStringLiteral("gerado"))) {
            context.err << "quelvara-bench: cannot save the state of " << clinic.connection.database << Qt::endl;
            return admin::Failed;
        }
        // The operations hold references to clinic, state and dialogs, all of which live until the
        // end of this iteration.
        for (const Operation &op : clinicOperations(clinic, state, dialogs, repetitions))
            record(op, clinic.connection);
        for (const Operation &op : patientWindowOperations(*clinic.dados, dialogs, clinic.label, repetitions))
            record(op, clinic.connection);
        for (const Operation &op : agendaWindowOperations(*clinic.dados, dialogs, clinic.label, repetitions))
            record(op, clinic.connection);
        for (const Operation &op : financeOperations(*clinic.dados, clinic.label, repetitions))
            record(op, clinic.connection);
        for (const Operation &op : treatmentOperations(*clinic.dados, dialogs, clinic.label, repetitions))
            record(op, clinic.connection);
        for (const Operation &op : periodReportOperations(*clinic.dados, clinic.label, repetitions))
            record(op, clinic.connection);
        for (const Operation &op : reportOperations(*clinic.dados, clinic.label, repetitions))
            record(op, clinic.connection);
        // This measurement bypasses record, so the --only filter is applied to its name here.
        if (only.match(QStringLiteral("pré-visualização da lista de pacientes")).hasMatch()) {
            const PreviewMemory &m = previews[clinic.label] = measurePatientListPreview(clinic.connection, self);
            context.out << "pré-visualização da lista de pacientes (" << clinic.label << "): " << optional(m.pages, 0)
                        << " páginas, primeira página " << optional(m.firstPageMs, 0) << " ms, contadas " << optional(m.countedMs, 0)
                        << " ms, PDF " << optional(m.pdfMs, 0) << " ms; memória antes " << optional(m.beforeMb, 1) << " MB, pico "
                        << optional(m.peakMb, 1) << " MB, depois de fechar " << optional(m.afterMb, 1) << " MB " << m.error
                        << Qt::endl;
        }
        // A child run of this executable reports the peak memory at the login window. The platform
        // of the last clinic's run is the one the Markdown names.
        const ProgramRun atLogin = runProgram(clinic.connection, self, QStringLiteral("--startup-only"));
        loginWindowMb[clinic.label] = atLogin.peakMb;
        platform = atLogin.platform;
        if (only.match(QStringLiteral("rolar a agenda inteira")).hasMatch())
            scrolledMb[clinic.label] = runProgram(clinic.connection, self, QStringLiteral("--scroll-only")).peakMb;
        if (!login.isEmpty()) // from the clinic as one start has left it (a day when little changed)
            measureLogin(clinic.connection, clinic.label, [&state] { state.restore(QStringLiteral("dia")); });
        // Puts back what the operations and logins changed before the next clinic is measured.
        state.restore(QStringLiteral("gerado"));
    }

    // This connection is used only to read the server's version for the machine line.
    SqlReplay probe(clinics.front().connection);
    probe.connect();
    const QString machine = machineDescription(probe.serverVersion());

    QStringList labels;
    for (const Clinic &clinic : clinics)
        labels << clinic.label;
    // Growth is the last clinic's program time over the first's: 12.5 ms on N=1 and 40 ms on N=2
    // give 3.20×. With one clinic, a missing measurement or a first time of zero, the cell is
    // empty.
    const auto growth = [&](const QString &operation) -> QString {
        const auto &byClinic = results.value(operation);
        if (labels.size() < 2 || !byClinic.contains(labels.first()) || !byClinic.contains(labels.last()) ||
            byClinic.value(labels.first()).programMs <= 0)
            return QStringLiteral("");
        return QStringLiteral("%1×").arg(byClinic.value(labels.last()).programMs / byClinic.value(labels.first()).programMs, 0,
                                         'f', 2);
    };

    if (!csvPath.isEmpty()) {
        QFile csv(csvPath);
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            context.err << "quelvara-bench: cannot write " << csvPath << Qt::endl;
            return admin::Failed;
        }
        // One line per measurement, the empty clinic's included, in first-seen operation order,
        // with the labels of each operation in the hash's order.
        csv.write("operation,size,program_ms,sql_ms,ratio,statements\n");
        for (const QString &operation : std::as_const(order))
            for (const Measurement &m : results.value(operation))
                csv.write(QStringLiteral("\"%1\",\"%2\",%3,%4,%5,%6\n")
                              .arg(m.operation, m.size)
                              .arg(m.programMs, 0, 'f', 3)
                              .arg(m.sqlMs, 0, 'f', 3)
                              .arg(m.ratio(), 0, 'f', 2)
                              .arg(m.statements)
                              .toUtf8());
    }
    if (!markdownPath.isEmpty()) {
        QFile md(markdownPath);
        if (!md.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            context.err << "quelvara-bench: cannot write " << markdownPath << Qt::endl;
            return admin::Failed;
        }
        // The start-of-day count in the header is repetitions / 3, but at least 3: 9 gives 3, 12
        // gives 4.
        QString text = QStringLiteral("Machine: %1  \nDate: %2  \nRepetitions: %3 per operation (medians; the start-of-day "
                                      "routine %4), after two warm-up runs.\n\n")
                           .arg(machine, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")))
                           .arg(repetitions)
                           .arg(qMax(3, repetitions / 3));
        QString header = QStringLiteral("| operation |");
        QString rule = QStringLiteral("|---|");
        for (const QString &label : std::as_const(labels)) {
            header += QStringLiteral(" %1 program (ms) | %1 bare SQL (ms) | %1 ratio |").arg(label);
            rule += QStringLiteral("---:|---:|---:|");
        }
        if (labels.size() > 1) {
            header += QStringLiteral(" growth %1 → %2 | statements |").arg(labels.first(), labels.last());
            rule += QStringLiteral("---:|---:|");
        } else {
            header += QStringLiteral(" statements |");
            rule += QStringLiteral("---:|");
        }
        text += header + QLatin1Char('\n') + rule + QLatin1Char('\n');
        for (const QString &operation : std::as_const(order)) {
            const auto &byClinic = results.value(operation);
            // Operations with no measurement on the first clinic are left out. A measurement
            // missing on another clinic prints a default Measurement's zeros.
            if (!byClinic.contains(labels.first()))
                continue;
            QString line = QStringLiteral("| %1 |").arg(operation);
            for (const QString &label : std::as_const(labels)) {
                const Measurement m = byClinic.value(label);
                line += QStringLiteral(" %1 | %2 | %3 |").arg(ms(m.programMs), ms(m.sqlMs), QString::number(m.ratio(), 'f', 2));
            }
            if (labels.size() > 1)
                line += QStringLiteral(" %1 |").arg(growth(operation));
            // The statement count comes from the last clinic.
            line += QStringLiteral(" %1 |\n").arg(byClinic.value(labels.last()).statements);
            text += line;
        }

        // A second table for the program as a whole, with the empty clinic as its first column of
        // figures.
        text += QStringLiteral("\n| the program itself | %1 |").arg(emptyLabel);
        QString programRule = QStringLiteral("|---|---:|");
        for (const QString &label : std::as_const(labels)) {
            text += QStringLiteral(" %1 |").arg(label);
            programRule += QStringLiteral("---:|");
        }
        text += QLatin1Char('\n') + programRule + QLatin1Char('\n');
        const QString openName = QStringLiteral("abrir o módulo de dados (58 tabelas)");
        // QHash's operator[] inserts a default Measurement when the entry is missing, which prints
        // 0.00.
        text += QStringLiteral("| opening the data module, ms (bare SQL) | %1 (%2) |")
                    .arg(ms(results[openName][emptyLabel].programMs), ms(results[openName][emptyLabel].sqlMs));
        for (const QString &label : std::as_const(labels))
            text += QStringLiteral(" %1 (%2) |").arg(ms(results[openName][label].programMs), ms(results[openName][label].sqlMs));
        text += QStringLiteral("\n| peak memory at the login window (%1), MB | %2 |")
                    .arg(platform, optional(loginWindowMb.value(emptyLabel), 1));
        for (const QString &label : std::as_const(labels))
            text += QStringLiteral(" %1 |").arg(optional(loginWindowMb.value(label), 1));
        text += QStringLiteral("\n| peak memory after start-up and \"rolar a agenda inteira\", MB | |");
        for (const QString &label : std::as_const(labels))
            text += QStringLiteral(" %1 |").arg(optional(scrolledMb.value(label), 1));
        // Appends one row per figure, chosen through a pointer to a PreviewMemory member. The
        // empty clinic's cell stays blank, and a clinic without a preview prints ?.
        const auto previewRow = [&](const QString &caption, std::optional<double> PreviewMemory::*figure, int decimals) {
            text += QStringLiteral("\n| %1 | |").arg(caption);
            for (const QString &label : std::as_const(labels))
                text += QStringLiteral(" %1 |").arg(optional(previews.value(label).*figure, decimals));
        };
        previewRow(QStringLiteral("patient list of every patient (\"Relatório\" ▸ \"Pacientes\"), pages"), &PreviewMemory::pages, 0);
        previewRow(QStringLiteral("its preview: click → first page shown, ms"), &PreviewMemory::firstPageMs, 0);
        previewRow(QStringLiteral("its preview: every page counted, ms"), &PreviewMemory::countedMs, 0);
        previewRow(QStringLiteral("its preview: \"Salvar PDF\" of every page, ms"), &PreviewMemory::pdfMs, 0);
        previewRow(QStringLiteral("memory before the preview, MB"), &PreviewMemory::beforeMb, 1);
        previewRow(QStringLiteral("peak memory with the preview and its PDF, MB"), &PreviewMemory::peakMb, 1);
        previewRow(QStringLiteral("memory after the preview closed, MB"), &PreviewMemory::afterMb, 1);
        // The login rows are written only with --login, the empty clinic's figure first.
        if (!login.isEmpty()) {
            text += QStringLiteral("\n| \"Acessar\" → main window drawn, ms | %1 |")
                        .arg(optional(logins.value(emptyLabel).drawnMs, 0));
            for (const QString &label : std::as_const(labels))
                text += QStringLiteral(" %1 |").arg(optional(logins.value(label).drawnMs, 0));
            text += QStringLiteral("\n| \"Acessar\" → main window usable (start of day ended), ms | %1 |")
                        .arg(optional(logins.value(emptyLabel).usableMs, 0));
            for (const QString &label : std::as_const(labels))
                text += QStringLiteral(" %1 |").arg(optional(logins.value(label).usableMs, 0));
            text += QStringLiteral("\n| peak memory to the usable main window, MB | %1 |")
                        .arg(optional(logins.value(emptyLabel).peakMb, 1));
            for (const QString &label : std::as_const(labels))
                text += QStringLiteral(" %1 |").arg(optional(logins.value(label).peakMb, 1));
        }
        text += QLatin1Char('\n');
        md.write(text.toUtf8());
    }

    {
        QSqlDatabase server = QSqlDatabase::database(QStringLiteral("admin"));
        // The empty database is dropped only here, at the end, so a return before this point
        // leaves it in place until the next launch drops and recreates it.
        QSqlQuery(server).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(empty.database));
    }
    return admin::Ok;
}
