// quelvara-bench: the cost of what the windows ask of the data module, on a real clinic
// database, next to the bare SQL those operations send, run straight through the client
// library. Prints a table; --csv and --markdown write it to files.
#include "admin_context.h"
#include "harness.h"
#include "patient_window_bench.h"

#include "app/program.h"
#include "data/dm_dados.h"
#include "data/schema/schema_manager.h"
#include "domain/clock.h"
#include "finance/cash_book.h"
#include "finance/frm_carne_config.h"
#include "finance/frm_tratamentos.h"
#include "finance/instalments.h"
#include "finance/lookups.h"
#include "reports/data_rows.h"
#include "reports/report_layout.h"
#include "system/frm_log.h"
#include "system/start_of_day.h"
#include "widgets/dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace quelvara;
using namespace quelvara::bench;
using quelvara::admin::AdminContext;

namespace {

const char *usage =
    "usage: quelvara-bench [connection options] [--csv FILE] [--markdown FILE] [--size-label TEXT] [--repetitions N]\n"
    "                      [--only TEXT]\n"
    "  Measures the program's operations on the clinic database next to the bare SQL they send.\n"
    "  The connection options are those of quelvara-admin (--host, --port, --user, --password-file,\n"
    "  --database, --config). The database should hold a clinic (quelvara-admin seed --size N);\n"
    "  an empty clinic database <name>_vazio is created for the comparison and dropped after.\n"
    "  --only TEXT measures only the operations whose name contains TEXT (and skips the memory figures).\n";

// A dialog service that never blocks: the benchmark answers nothing and shows nothing.
class SilentDialogs : public DialogService {
public:
    void message(const QString &) override {}
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &) override { return false; }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    std::optional<QFont> font(const QFont &) override { return std::nullopt; }
    void notice(const QString &) override {}
};

QVariantList firstRow(TDmDados &dados, const QString &sql)
{
    QVariantList out;
    if (auto q = dados.runner().run(sql); q && q->next())
        for (int i = 0; i < q->record().count(); ++i)
            out << q->value(i);
    return out;
}

// The program's own start, to the login window, for its peak memory (run under GNU time).
int startupOnly(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogService dialogs;
    Program program(app, dialogs);
    return program.start() ? 0 : 2;
}

// The whole agenda through the table object, first row to last and back: what a grid scrolled
// over it asks. Returns the rows passed.
qlonglong scrollAgenda(TDmDados &dados)
{
    TableObject &agenda = dados.TblAgenda();
    qlonglong rows = 0;
    agenda.first();
    for (; !agenda.eof(); agenda.next())
        ++rows;
    for (agenda.last(); !agenda.bof(); agenda.prior())
        ++rows;
    return rows;
}

// The program's own start, then the whole agenda scrolled through its data module (for the
// peak memory of both, run under GNU time).
int scrollOnly(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtDialogService dialogs;
    Program program(app, dialogs);
    if (!program.start() || !program.dataModule())
        return 2;
    const qlonglong rows = scrollAgenda(*program.dataModule());
    QTextStream(stdout) << "rows passed: " << rows << Qt::endl;
    return rows > 0 ? 0 : 2;
}

// Peak resident memory, in MB, of the program's start on connection (mode "--startup-only"), or
// of its start and the whole agenda scrolled (mode "--scroll-only").
std::optional<double> peakMemory(const ConnectionSettings &connection, const QString &self, const QString &mode)
{
    QTemporaryDir work;
    InstallationSettings settings = InstallationSettings::load(work.filePath(QStringLiteral("quelvara.conf")));
    settings.databaseUser = connection.user;
    settings.databasePassword = connection.password;
    settings.databasePort = connection.port;
    settings.databaseName = connection.database;
    settings.installationFolder = work.path();
    if (!settings.save())
        return std::nullopt;
    QFile server(work.filePath(QStringLiteral("Server.dat")));
    if (!server.open(QIODevice::WriteOnly))
        return std::nullopt;
    server.write(connection.host.toUtf8() + '\n');
    server.close();
    QDir().mkpath(work.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVARA_CONFIG"), settings.path);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-v"), self, mode});
    if (!p.waitForFinished(3600000) || p.exitCode() != 0)
        return std::nullopt;
    const auto match = QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"))
                           .match(QString::fromUtf8(p.readAllStandardError()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble() / 1024.0;
}

QString machineDescription(const QString &serverVersion)
{
    QString cpu;
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("model name")) {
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

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--startup-only") == 0)
            return startupOnly(argc, argv);
        if (qstrcmp(argv[i], "--scroll-only") == 0)
            return scrollOnly(argc, argv);
    }

    // The windows measured are real ones, drawn off screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AdminContext context;
    context.arguments = app.arguments().mid(1);
    if (context.takeFlag(QStringLiteral("--help")) || context.takeFlag(QStringLiteral("-h"))) {
        context.out << usage;
        return 0;
    }
    if (const int parsed = admin::parseConnectionOptions(context); parsed != admin::Ok)
        return parsed;
    const QString csvPath = context.takeOption(QStringLiteral("--csv"));
    const QString markdownPath = context.takeOption(QStringLiteral("--markdown"));
    const QString sizeLabel = context.takeOption(QStringLiteral("--size-label"));
    const int repetitions = context.takeOption(QStringLiteral("--repetitions"), QStringLiteral("9")).toInt();
    const QString only = context.takeOption(QStringLiteral("--only"));
    if (!context.arguments.isEmpty()) {
        context.err << "quelvara-bench: unknown arguments " << context.arguments.join(QLatin1Char(' ')) << "\n" << usage;
        return admin::UsageOrConnection;
    }
    if (!context.connect(true))
        return admin::UsageOrConnection;

    // The empty clinic beside the large one.
    ConnectionSettings large = context.connection;
    ConnectionSettings empty = large;
    empty.database = large.database + QStringLiteral("_vazio");
    {
        QSqlDatabase server = QSqlDatabase::database(QStringLiteral("admin"));
        QSqlQuery(server).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(empty.database));
        schema::createDatabase(server, empty.database);
        if (!openConnection(QStringLiteral("bench-empty"), empty).ok()) {
            context.err << "quelvara-bench: cannot create " << empty.database << Qt::endl;
            return admin::Failed;
        }
        QSqlDatabase emptyDb = QSqlDatabase::database(QStringLiteral("bench-empty"));
        schema::upgrade(emptyDb);
    }

    SilentDialogs dialogs;
    SystemClock clock;
    InstallationSettings settings = context.settings;
    TDmDados dados(settings, dialogs, clock);
    dados.openWith(large);
    dados.session().CurrentUserName = QStringLiteral("Benchmark");
    const QString size = sizeLabel.isEmpty()
                             ? QStringLiteral("%1 pacientes")
                                   .arg(firstRow(dados, QStringLiteral("SELECT COUNT(*) FROM pacientes")).value(0).toLongLong())
                             : sizeLabel;

    const auto recordOn = [&dados](const std::function<void(const QString &, const QVariantList &)> *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };
    QList<Operation> operations;
    for (const auto &[database, label] : {std::pair{empty, QStringLiteral("vazio")}, std::pair{large, size}}) {
        operations.append({QStringLiteral("abrir o módulo de dados (58 tabelas)"),
                           label,
                           {},
                           [&settings, &dialogs, &clock, database](const auto *record) {
                               TDmDados opened(settings, dialogs, clock);
                               if (record)
                                   opened.runner().setObserver(*record);
                               opened.openWith(database);
                           },
                           true,
                           repetitions});
    }

    const QVariantList logSample = firstRow(
        dados,
        QStringLiteral(
            "SELECT Usuario, Data, Campo1 FROM log WHERE Codigo >= (SELECT MAX(Codigo) DIV 2 FROM log) ORDER BY Codigo LIMIT 1"));
    const QVariantList patientSample = firstRow(
        dados,
        QStringLiteral(
            "SELECT Nome FROM pacientes WHERE Codigo >= (SELECT MAX(Codigo) DIV 2 FROM pacientes) ORDER BY Codigo LIMIT 1"));
    const QVariantList agendaSample =
        firstRow(dados, QStringLiteral("SELECT Especialista, Data FROM agenda WHERE Data = (SELECT MAX(Data) FROM agenda WHERE "
                                       "Data <= CURDATE()) AND Paciente <> '' LIMIT 1"));
    const QString prefix = patientSample.value(0).toString().left(6);
    const QVariant specialist = agendaSample.value(0);
    const QDate day = agendaSample.value(1).toDate();
    const QDate monday = day.addDays(1 - day.dayOfWeek());

    operations.append({QStringLiteral("rotina de início do dia"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           StartOfDay routine(dados, dialogs);
                           routine.tidyCashBook();
                           if (routine.managementOn())
                               routine.managePatients();
                           routine.makeNamesUnique();
                           dados.TblPacientes().clearFilter();
                           recordOn(nullptr);
                       },
                       false,
                       qMax(3, repetitions / 3)});
    operations.append({QStringLiteral("filtro do log: usuário e data"), size, [&] { dados.TblLog().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           const auto filter =
                               logFilter(logSample.value(0).toString(),
                                         logSample.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")), {}, {}, {});
                           dados.TblLog().setFilter(std::get<Filter>(filter));
                           recordOn(nullptr);
                       },
                       false, repetitions});
    operations.append({QStringLiteral("filtro do log: referência 1"), size, [&] { dados.TblLog().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           const auto filter = logFilter({}, {}, {}, logSample.value(2).toString(), {});
                           dados.TblLog().setFilter(std::get<Filter>(filter));
                           recordOn(nullptr);
                       },
                       false, repetitions});
    operations.append({QStringLiteral("localizar paciente por início do nome"), size, [&] { dados.TblPacientes().first(); },
                       [&](const auto *record) {
                           recordOn(record);
                           dados.TblPacientes().locate(QStringLiteral("Nome"), prefix, {true, true});
                           recordOn(nullptr);
                       },
                       false, repetitions});
    operations.append({QStringLiteral("pacientes: ativos, inativos, pendentes"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           TableObject &patients = dados.TblPacientes();
                           patients.setFilter(
                               Filter::equals(QStringLiteral("Ativo"), 1) &&
                               (Filter::equals(QStringLiteral("Pendente"), 0) || Filter::isNull(QStringLiteral("Pendente"))));
                           patients.setFilter(Filter::equals(QStringLiteral("Ativo"), 0));
                           patients.setFilter(Filter::equals(QStringLiteral("Pendente"), 1));
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    const auto readAgenda = [&](const Filter &filter) {
        TableObject &agenda = dados.TblAgenda();
        agenda.setFilter(filter);
        for (; !agenda.eof(); agenda.next())
            agenda.value(QStringLiteral("Paciente"));
    };
    operations.append({QStringLiteral("agenda: especialista e dia"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           readAgenda(Filter::equals(QStringLiteral("Especialista"), specialist) &&
                                      Filter::equals(QStringLiteral("Data"), day));
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    operations.append({QStringLiteral("agenda: especialista e semana"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           readAgenda(Filter::equals(QStringLiteral("Especialista"), specialist) &&
                                      Filter::greaterOrEqual(QStringLiteral("Data"), monday) &&
                                      Filter::lessOrEqual(QStringLiteral("Data"), monday.addDays(5)));
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    operations.append({QStringLiteral("listagem da agenda de um dia"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           QueryObject &listing = dados.SqlAgenda();
                           listing.setCondition(Filter::equals(QStringLiteral("agenda.Especialista"), specialist) &&
                                                Filter::equals(QStringLiteral("Data"), day));
                           listing.open();
                           listing.rowCount();
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});

    // The cash book: a register's busiest recent day.
    const QVariantList cashSample = firstRow(
        dados, QStringLiteral("SELECT Caixa, Data FROM financeiro WHERE Data = (SELECT MAX(Data) FROM financeiro WHERE Data <= "
                              "CURDATE()) GROUP BY Caixa ORDER BY COUNT(*) DESC LIMIT 1"));
    const qlonglong cashRegister = cashSample.value(0).toLongLong();
    const QDate cashDay = cashSample.value(1).toDate();
    finance::CashBook cashBook(dados);
    operations.append({QStringLiteral("financeiro: saldos do dia e do mês"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           cashBook.balances(cashRegister, cashDay, dados.session());
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    operations.append({QStringLiteral("financeiro: saldos do 1º dia do mês"),
                       size,
                       {},
                       [&](const auto *record) {
                           recordOn(record);
                           cashBook.balances(cashRegister, QDate(cashDay.year(), cashDay.month(), 1), dados.session());
                           recordOn(nullptr);
                       },
                       false,
                       repetitions});
    // What opening the cash-book window asks: the registers, the day's entries of the first one
    // (as the grid shows them) and the balances.
    operations.append({QStringLiteral("financeiro: abrir o livro-caixa"), size, [&] { dados.TblFinanceiro().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           finance::registers(dados);
                           finance::specialists(dados);
                           TableObject &entries = dados.TblFinanceiro();
                           entries.setFilter(finance::CashBook::view(cashRegister, cashDay, dados.session()));
                           for (int row = 0; row < entries.bufferedRowCount() && row < 40; ++row)
                               for (const char *field : {"Codigo", "Descricao", "Valor", "Entrada", "Data", "Usuario", "Hora"})
                                   entries.bufferedValue(row, entries.fieldIndex(QString::fromLatin1(field)));
                           cashBook.balances(cashRegister, cashDay, dados.session());
                           recordOn(nullptr);
                       },
                       false, repetitions});
    // Treatments: what the treatments window asks when a patient is chosen in its search list
    // (the patient's first treatment, its service lines and their sum), on a patient with
    // treatments; the instalment report of the open instalments due in the most recent full month.
    const qlonglong treated =
        firstRow(dados, QStringLiteral("SELECT Paciente FROM tratamentos ORDER BY Codigo DESC LIMIT 1")).value(0).toLongLong();
    finance::TFrmTratamentos treatmentsWindow(dados, dialogs);
    operations.append({QStringLiteral("tratamentos: abrir os tratamentos de um paciente"), size,
                       [&] { dados.TblTratamentos().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           treatmentsWindow.showPatient(treated);
                           recordOn(nullptr);
                       },
                       false, repetitions});
    const QDate lastMonth = QDate(cashDay.year(), cashDay.month(), 1).addMonths(-1);
    finance::TFrmRelCarnes instalmentReport(dados, dialogs);
    instalmentReport.setQuery(lastMonth.toString(QStringLiteral("dd/MM/yyyy")),
                              lastMonth.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")),
                              finance::TFrmRelCarnes::State::NaoPago);
    int reportPages = 0;
    instalmentReport.outputs().preview = [&reportPages](const ReportLayout &layout, QWidget *) {
        reportPages = int(layout.pages.size());
    };
    operations.append({QStringLiteral("parcelas: relatório de um mês não pago"), size, [&] { dados.TblParcelas().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           instalmentReport.gerarRelatorio();
                           recordOn(nullptr);
                       },
                       false, repetitions});
    // The same rows and totals without the pages: what the report reads from the server.
    operations.append({QStringLiteral("parcelas: linhas e totais do relatório de um mês"), size,
                       [&] { dados.TblParcelas().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           finance::InstalmentReportQuery query{lastMonth, lastMonth.addMonths(1).addDays(-1), false};
                           finance::Instalments(dados).totals(query);
                           TableObject &instalments = dados.TblParcelas();
                           instalments.setFilter(finance::instalmentReportFilter(query));
                           for (; !instalments.eof() && instalments.hasCurrentRow(); instalments.next())
                               for (const char *field : {"PacienteNome", "Valor", "Vencimento", "Pago"})
                                   instalments.value(QString::fromLatin1(field));
                           recordOn(nullptr);
                       },
                       false, repetitions});
    // Scrolling the whole agenda is long: measured once after the warm-up runs.
    operations.append({QStringLiteral("rolar a agenda inteira"), size, [&] { dados.TblAgenda().clearFilter(); },
                       [&](const auto *record) {
                           recordOn(record);
                           scrollAgenda(dados);
                           recordOn(nullptr);
                       },
                       false, 1});
    operations.append(patientWindowOperations(dados, dialogs, size, repetitions));

    if (!only.isEmpty())
        operations.removeIf([&only](const Operation &op) { return !op.name.contains(only, Qt::CaseInsensitive); });

    QList<Measurement> results;
    context.out << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                       .arg(QStringLiteral("operação"), -40)
                       .arg(QStringLiteral("tamanho"), -16)
                       .arg(QStringLiteral("programa ms"), 12)
                       .arg(QStringLiteral("SQL ms"), 10)
                       .arg(QStringLiteral("razão"), 6)
                << Qt::endl;
    for (const Operation &op : std::as_const(operations)) {
        const Measurement m = measure(op, op.replayConnects ? (op.size == QLatin1String("vazio") ? empty : large) : large);
        results << m;
        context.out << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                           .arg(m.operation, -40)
                           .arg(m.size, -16)
                           .arg(m.programMs, 12, 'f', 2)
                           .arg(m.sqlMs, 10, 'f', 2)
                           .arg(m.ratio(), 6, 'f', 2)
                    << (m.error.isEmpty() ? QString() : QStringLiteral("  (erro: %1)").arg(m.error)) << Qt::endl;
    }

    const QString self = QCoreApplication::applicationFilePath();
    const auto measured = [&](const ConnectionSettings &database, const QString &mode) {
        return only.isEmpty() ? peakMemory(database, self, mode) : std::nullopt;
    };
    const auto memoryEmpty = measured(empty, QStringLiteral("--startup-only"));
    const auto memoryLarge = measured(large, QStringLiteral("--startup-only"));
    const auto memoryScrolled = measured(large, QStringLiteral("--scroll-only"));
    const auto memoryText = [](const std::optional<double> &mb) {
        return mb ? QString::number(*mb, 'f', 1) : QStringLiteral("?");
    };
    context.out << "memória de pico na abertura do programa (MB): vazio " << memoryText(memoryEmpty) << ", " << size << " "
                << memoryText(memoryLarge) << "; " << size << " depois de rolar a agenda inteira " << memoryText(memoryScrolled)
                << Qt::endl;

    SqlReplay probe(large);
    probe.connect();
    const QString machine = machineDescription(probe.serverVersion());

    if (!csvPath.isEmpty()) {
        QFile csv(csvPath);
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            context.err << "quelvara-bench: cannot write " << csvPath << Qt::endl;
            return admin::Failed;
        }
        csv.write("operation,size,program_ms,sql_ms,ratio\n");
        for (const Measurement &m : std::as_const(results))
            csv.write(QStringLiteral("\"%1\",\"%2\",%3,%4,%5\n")
                          .arg(m.operation, m.size)
                          .arg(m.programMs, 0, 'f', 3)
                          .arg(m.sqlMs, 0, 'f', 3)
                          .arg(m.ratio(), 0, 'f', 2)
                          .toUtf8());
    }
    if (!markdownPath.isEmpty()) {
        QFile md(markdownPath);
        if (!md.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            context.err << "quelvara-bench: cannot write " << markdownPath << Qt::endl;
            return admin::Failed;
        }
        QString text;
        text += QStringLiteral("Machine: %1  \nDate: %2  \nRepetitions: %3 per operation (medians), after two warm-up runs.\n\n")
                    .arg(machine, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")))
                    .arg(repetitions);
        text += QStringLiteral(
            "| operation | database | program (ms) | bare SQL (ms) | ratio | statements |\n|---|---|---:|---:|---:|---:|\n");
        for (const Measurement &m : std::as_const(results))
            text += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                        .arg(m.operation, m.size)
                        .arg(m.programMs, 0, 'f', 2)
                        .arg(m.sqlMs, 0, 'f', 2)
                        .arg(m.ratio(), 0, 'f', 2)
                        .arg(m.statements);
        text +=
            QStringLiteral("\n| peak memory at start-up (login window) | MB |\n|---|---:|\n| empty database | %1 |\n| %2 | %3 |\n"
                           "| %2, start-up and then \"rolar a agenda inteira\" | %4 |\n")
                .arg(memoryText(memoryEmpty), size, memoryText(memoryLarge), memoryText(memoryScrolled));
        md.write(text.toUtf8());
    }

    {
        QSqlDatabase server = QSqlDatabase::database(QStringLiteral("admin"));
        QSqlQuery(server).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(empty.database));
    }
    return admin::Ok;
}
