/*
 * Builds the SQL for the cash book's period reports and the specialists' commissions, runs it
 * through the data module's runner, and turns amounts that arrive as whole ten-thousandths into
 * Money. The static statement methods build each SQL text together with its binds, and the
 * instance methods run those statements and map each row onto a line struct in the SELECT's column
 * order. The list reports place columns at fixed x positions over either a RowSource or rows of
 * texts built beforehand. For the commissions document, rows stream on one connection while
 * PendingCommissionTotals sums the totals on a thread and connection of its own, and a shared
 * holder keeps both alive for as long as the document lives.
 */
#include "finance/money_reports.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/cash_book.h"
#include "reports/clinic_header.h"
#include "reports/data_rows.h"
#include "reports/memory_rows.h"
#include "reports/report.h"
#include "reports/streamed_rows.h"

#include <QSqlDatabase>

#include <atomic>
#include <chrono>
#include <future>

#include <cmath>

namespace quelvara::finance {

namespace {

// Default styles of the list reports: Plain for cells and summary values, Bold for column headers
// and summary labels.
const TextStyle Plain = TextStyle::verdana(8);
const TextStyle Bold = TextStyle::verdana(8, true);
// The height of one printed line, used both as a band height and as the step between stacked
// lines.
constexpr double Line = 4.6;

// A column of a list report: its header text, its left edge and width in page units, and the
// alignment shared by the header and its cells.
struct Column {
    QString header;
    double x;
    double width;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

// A line of a list report's summary: bold label, and its value (known beforehand, or computed
// only when the summary is laid out).
struct SummaryLine {
    QString label;
    QString value;
    // When empty, the fixed value is printed instead; listReport tests it with `if (line.later)`.
    Content later = {};
};

// A list report: its column headers, one line per row (each cell computed from the row), and
// summary lines.
Report listReport(const QString &title, const PageSetup &page, Band titleBand, const QList<Column> &columns, RowSource *rows,
                  const QList<Content> &cells, const QList<SummaryLine> &summary, const TextStyle &headerStyle = Bold,
                  const TextStyle &lineStyle = Plain)
{
    Report report(page, title);
    report.setTitle(std::move(titleBand));
    // The header band is one line plus 2.0 tall, and each header text starts at y 1.0 inside it.
    Band &header = report.setColumnHeader(Band(BandKind::ColumnHeader, Line + 2.0, QStringLiteral("colunas")));
    header.setFrame(FrameBottom);
    for (const Column &column : columns)
        header.addText(QRectF(column.x, 1.0, column.width, 0), column.header, headerStyle.aligned(column.alignment));
    report.setRows(rows);
    Band &detail = report.setDetail(Band(BandKind::Detail, Line, QStringLiteral("linha")));
    // cells is indexed by column position, so it must hold at least as many entries as columns, in
    // the same order.
    for (int c = 0; c < columns.size(); ++c)
        detail.addValue(QRectF(columns[c].x, 0.5, columns[c].width, 0), cells[c], lineStyle.aligned(columns[c].alignment));
    // Reports without summary lines get no summary band at all. Otherwise the band is one Line per
    // summary line plus 4.0: three lines give 3 × 4.6 + 4 = 17.8.
    if (!summary.isEmpty()) {
        Band &band = report.setSummary(Band(BandKind::Summary, summary.size() * Line + 4.0, QStringLiteral("totais")));
        band.setFrame(FrameTop);
        double y = 2.0;
        for (const SummaryLine &line : summary) {
            band.addText(QPointF(2.0, y), line.label, Bold);
            // A deferred value is evaluated only when the summary is laid out, in a rect 60 wide
            // at x 45; a fixed value is drawn as text at the same x.
            if (line.later)
                band.addValue(QRectF(45.0, y, 60.0, 0), line.later, Plain);
            else
                band.addText(QPointF(45.0, y), line.value, Plain);
            y += Line;
        }
    }
    return report;
}

// The same over lines of texts computed beforehand, laid out at once.
ReportLayout listReport(const QString &title, const PageSetup &page, Band titleBand, const QList<Column> &columns,
                        const QList<QStringList> &rows, const QList<std::pair<QString, QString>> &summary,
                        const TextStyle &headerStyle = Bold, const TextStyle &lineStyle = Plain)
{
    // Each column gets a synthetic field name c0, c1, … and a cell that reads that field, so row
    // texts map to columns by position.
    QStringList fields;
    QList<Content> cells;
    for (int c = 0; c < columns.size(); ++c) {
        fields << QStringLiteral("c%1").arg(c);
        cells << field(fields.last());
    }
    // The rows live on this stack frame, so the report is laid out before returning, while the
    // pointer handed to it is still valid.
    MemoryRows memory(fields);
    for (const QStringList &row : rows) {
        QVariantList values;
        for (const QString &v : row)
            values << v;
        memory.append(values);
    }
    QList<SummaryLine> lines;
    // Summary pairs become SummaryLines with no deferred content, so each prints its fixed text.
    for (const auto &[label, value] : summary)
        lines.append({label, value});
    return listReport(title, page, std::move(titleBand), columns, &memory, cells, lines, headerStyle, lineStyle).layout();
}

// The printed form of a boolean in the receivables and bills lists.
QString yesNo(bool b)
{
    return b ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// The stock reports' letterhead: the logo at the left in a square, the clinic's data beside it.
Band stockHeader(const ClinicData &clinic)
{
    // The band is 32 tall; the logo square is 26 wide at (2, 2) and is drawn only when the clinic
    // has one, while the texts always start at x 32.
    Band band(BandKind::Title, 32.0, QStringLiteral("cabecalho"));
    if (!clinic.logo.isEmpty())
        band.addImage(QRectF(2.0, 2.0, 26.0, 26.0), literal(clinic.logo));
    const TextStyle small = TextStyle::verdana(8);
    double y = 2.0;
    band.addText(QRectF(32.0, y, 200.0, 0), clinic.nome, TextStyle::verdana(9, true));
    // The name line steps 0.6 further than the others. With five pair lines below it, y ends at 2
    // + 5.2 + 5 × 4.6 = 30.2, inside the band's 32.
    y += Line + 0.6;
    // Each call prints a left text at x 32 and a right text at x 145, then moves y down one Line,
    // so the order of calls is the order of printed lines.
    const auto pairLine = [&](const QString &left, const QString &right) {
        band.addText(QRectF(32.0, y, 110.0, 0), left, small);
        band.addText(QRectF(145.0, y, 110.0, 0), right, small);
        y += Line;
    };
    pairLine(clinic.endereco, clinic.bairro);
    pairLine(clinic.cidade, clinic.cep);
    // The right column reads "Fax " followed by the number, and the prefix is printed even when
    // the number is empty.
    pairLine(clinic.telefone, QStringLiteral("Fax ") + clinic.fax);
    pairLine(clinic.email, QString());
    pairLine(clinic.site, QString());
    return band;
}

// Scales a column to ten-thousandths, rounds it and casts it to a whole signed number in SQL, so
// 12.345 reaches the client as 123450.
QString units(const QString &column)
{
    return QStringLiteral("CAST(ROUND(%1 * 10000) AS SIGNED)").arg(column);
}

// Reads a ten-thousandths value from a query column. Null gives an empty Money. Integer types are
// taken as units directly and a double is rounded to the nearest unit. Any other type keeps the
// text before the first '.', so "123450.0000" gives 123450.
Money moneyOf(const QVariant &v)
{
    if (v.isNull())
        return Money();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return Money::fromUnits(v.toLongLong());
    case QMetaType::Double:
        return Money::fromUnits(std::llround(v.toDouble()));
    default: // a sum comes as a decimal text
        return Money::fromUnits(v.toString().section(u'.', 0, 0).toLongLong());
    }
}

// Conditions 1 to 3 of the period over financeiro aliased f.
QString periodWhere(const PeriodChoice &c, const Session &session, QVariantList &binds)
{
    QString where = QStringLiteral("f.`Caixa` = ? AND f.`Data` BETWEEN ? AND ?");
    binds << c.cashRegister << c.from << c.to;
    // A restricted user sees only their own entries. If a specialist is also chosen, both
    // conditions must hold, so a different specialist gives no rows.
    if (session.CurrentUserRestricted) {
        where += QStringLiteral(" AND f.`Especialista` = ?");
        binds << session.CurrentUserCode;
    }
    if (!c.paymentForm.isEmpty()) {
        where += QStringLiteral(" AND f.`FormaPagamento` = ?");
        binds << c.paymentForm;
    }
    if (c.specialist != 0) {
        where += QStringLiteral(" AND f.`Especialista` = ?");
        binds << c.specialist;
    }
    if (c.patient != 0) {
        where += QStringLiteral(" AND f.`Paciente` = ?");
        binds << c.patient;
    }
    // Only 0 and 1 filter by direction; -1, or any other value, leaves both directions in.
    if (c.direction == 0 || c.direction == 1) {
        where += QStringLiteral(" AND f.`Entrada` = ?");
        binds << c.direction;
    }
    return where;
}

} // namespace

// Money holds ten-thousandths. For 2,5659 the units are 25659 and the thousandths 2565, so cents
// is 256 and rest is 5; 256 is even, so the result stays 2,56. For 2,5759 the odd 257 becomes 258.
Money arredondar(Money amount)
{
    const qint64 thousandths = amount.units() / 10; // towards zero
    qint64 cents = thousandths / 10;
    // C++ division and remainder truncate toward zero, so for -25759 thousandths is -2575, cents
    // is -257 and rest is -5. -257 % 2 is -1, so cents moves down to -258, mirroring the positive
    // case.
    const qint64 rest = thousandths % 10; // same sign as thousandths
    if (rest > 5 || (rest == 5 && cents % 2 != 0))
        ++cents;
    else if (rest < -5 || (rest == -5 && cents % 2 != 0))
        --cents;
    return Money::fromCents(cents);
}

// Only a reference is kept, so the data module must outlive this object.
PeriodReports::PeriodReports(TDmDados &dados)
    : m_dados(dados)
{
}

// The left joins keep entries with no specialist or patient, and their names come back null.
// Ordering by date, then by code, keeps entries of the same day in a fixed order.
Statement PeriodReports::analyticStatement(const PeriodChoice &choice, const Session &session)
{
    Statement s;
    // Amounts come as ten-thousandths, whole numbers, as the synthetic report sums them.
    s.sql = QStringLiteral("SELECT f.`Descricao`, f.`FormaPagamento`, %1 AS `Valor`, f.`Entrada`, f.`Data`, f.`Hora`, "
                           "e.`Nome` AS `Especialista`, p.`Nome` AS `Paciente` "
                           "FROM `financeiro` f LEFT JOIN `especialistas` e ON e.`Codigo` = f.`Especialista` "
                           "LEFT JOIN `pacientes` p ON p.`Codigo` = f.`Paciente` WHERE ")
                .arg(units(QStringLiteral("f.`Valor`"))) +
            periodWhere(choice, session, s.binds) + QStringLiteral(" ORDER BY f.`Data`, f.`Codigo`");
    return s;
}

// Grouping by Entrada yields at most one row for each stored direction, each one summed in
// ten-thousandths.
Statement PeriodReports::analyticTotalsStatement(const PeriodChoice &choice, const Session &session)
{
    Statement s;
    s.sql = QStringLiteral("SELECT f.`Entrada`, SUM(%1) FROM `financeiro` f WHERE ").arg(units(QStringLiteral("f.`Valor`"))) +
            periodWhere(choice, session, s.binds) + QStringLiteral(" GROUP BY f.`Entrada`");
    return s;
}

namespace {

// A failed statement yields null, and its error text is copied out only when the caller passed an
// error pointer.
std::shared_ptr<RowSource> rowsOf(const TDmDados &dados, const Statement &s, QString *error)
{
    auto rows = std::make_shared<StatementRows>(dados.runner(), s.sql, s.binds);
    if (rows->failed()) {
        if (error)
            *error = rows->error();
        return nullptr;
    }
    return rows;
}

} // namespace

std::shared_ptr<RowSource> PeriodReports::analyticRows(const PeriodChoice &choice, const Session &session, QString *error) const
{
    return rowsOf(m_dados, analyticStatement(choice, session), error);
}

std::optional<Totals> PeriodReports::analyticTotals(const PeriodChoice &choice, const Session &session, QString *error) const
{
    const Statement s = analyticTotalsStatement(choice, session);
    auto q = m_dados.runner().run(s.sql, s.binds, error);
    if (!q)
        return std::nullopt;
    Totals totals;
    // Rows with Entrada 1 add to the money in, and any other value adds to the money out.
    while (q->next())
        (q->value(0).toInt() == 1 ? totals.in : totals.out) += moneyOf(q->value(1));
    return totals;
}

std::optional<QList<MovementLine>> PeriodReports::analytic(const PeriodChoice &choice, const Session &session,
                                                           QString *error) const
{
    const Statement s = analyticStatement(choice, session);
    auto q = m_dados.runner().run(s.sql, s.binds, error);
    if (!q)
        return std::nullopt;
    QList<MovementLine> lines;
    // size() can be -1 when the driver cannot count rows, hence the clamp before reserving.
    lines.reserve(std::max(0, q->size()));
    while (q->next())
        lines << MovementLine{q->value(0).toString(), q->value(1).toString(), moneyOf(q->value(2)),   q->value(3).toInt() == 1,
                              q->value(4).toDate(),   q->value(5).toTime(),   q->value(6).toString(), q->value(7).toString()};
    return lines;
}

// Each description appears once per direction, with its summed value arriving as the decimal text
// that moneyOf's default branch reads.
Statement PeriodReports::syntheticStatement(const PeriodChoice &choice, const Session &session)
{
    Statement s;
    s.sql = QStringLiteral("SELECT f.`Descricao`, f.`Entrada`, SUM(%1) FROM `financeiro` f WHERE ")
                .arg(units(QStringLiteral("f.`Valor`"))) +
            periodWhere(choice, session, s.binds) +
            QStringLiteral(" GROUP BY f.`Descricao`, f.`Entrada` ORDER BY f.`Descricao`, f.`Entrada`");
    return s;
}

std::optional<QList<SyntheticLine>> PeriodReports::synthetic(const PeriodChoice &choice, const Session &session,
                                                             QString *error) const
{
    const Statement s = syntheticStatement(choice, session);
    auto q = m_dados.runner().run(s.sql, s.binds, error);
    if (!q)
        return std::nullopt;
    QList<SyntheticLine> lines;
    while (q->next())
        lines << SyntheticLine{q->value(0).toString(), q->value(1).toInt() == 1, moneyOf(q->value(2))};
    return lines;
}

namespace {

// The entries credited to a specialist within the choices: FROM … WHERE … of the commissions,
// with the patients joined when their names are wanted.
// Without binds (null) the values are written into the statement: dates and codes only.
QString commissionsFromWhere(const PeriodChoice &c, bool patients, QVariantList *binds)
{
    // With a bind list, each date is appended to it and a '?' is returned. Without one, the date
    // is written into the text as a quoted yyyy-MM-dd literal.
    const auto date = [binds](const QDate &d) {
        if (binds) {
            *binds << d;
            return QStringLiteral("?");
        }
        return QStringLiteral("'%1'").arg(d.toString(QStringLiteral("yyyy-MM-dd")));
    };
    // Codes are written in as plain numbers when there is no bind list. Only dates and integers
    // are ever inlined, never free text.
    const auto code = [binds](qlonglong n) {
        if (binds) {
            *binds << n;
            return QStringLiteral("?");
        }
        return QString::number(n);
    };
    // The fixed first condition gives every optional filter an AND to attach to, even when no
    // filter is chosen.
    QString where = QStringLiteral("f.`Codigo` <> 0");
    if (c.from.isValid())
        where += QStringLiteral(" AND f.`Data` >= ") + date(c.from);
    if (c.to.isValid())
        where += QStringLiteral(" AND f.`Data` <= ") + date(c.to);
    if (c.specialist != 0)
        where += QStringLiteral(" AND f.`Especialista` = ") + code(c.specialist);
    if (c.patient != 0)
        where += QStringLiteral(" AND f.`Paciente` = ") + code(c.patient);
    // Unlike periodWhere, a zero register adds no condition here, so every register is included.
    if (c.cashRegister != 0)
        where += QStringLiteral(" AND f.`Caixa` = ") + code(c.cashRegister);
    // A period of a year or so is a tenth of the entries of a clinic of ten years: the server
    // would rather read the whole table than look up each entry found by its date, which takes
    // three times as long. With a period it reads through whichever index fits the filters best.
    const QString indexes = (c.from.isValid() || c.to.isValid())
                                ? QStringLiteral(" FORCE INDEX (`ix_financeiro_data`, `ix_financeiro_especialista_data`, "
                                                 "`ix_financeiro_paciente`, `ix_financeiro_caixa_data_saldos`)")
                                : QString();
    // The inner join leaves out entries without a matching specialist. The index hint (MySQL
    // syntax) goes right after the alias and before the joins, and the patients join comes only
    // when asked for.
    return QStringLiteral(" FROM `financeiro` f%1 INNER JOIN `especialistas` e ON e.`Codigo` = f.`Especialista`%2 WHERE ")
               .arg(indexes, patients ? QStringLiteral(" LEFT JOIN `pacientes` p ON p.`Codigo` = f.`Paciente`") : QString()) +
           where;
}

} // namespace

namespace {

// The select names p.`Nome`, so it is only valid with a FROM built with patients set to true.
QString commissionsSelect()
{
    // Value and percentage come as ten-thousandths, whole numbers.
    return QStringLiteral("SELECT f.`Descricao`, %1 AS `Valor`, f.`Entrada`, e.`Nome` AS `Especialista`, "
                          "p.`Nome` AS `Paciente`, %2 AS `Porcentagem`, f.`Data`")
        .arg(units(QStringLiteral("f.`Valor`")), units(QStringLiteral("e.`Comissao`")));
}

} // namespace

Statement PeriodReports::commissionsStatement(const PeriodChoice &c)
{
    Statement s;
    // Binds are filled while the SQL text is built, so their order follows the placeholders.
    s.sql = commissionsSelect() + commissionsFromWhere(c, true, &s.binds);
    return s;
}

// The values are written into the text because StreamedRows receives only the statement text, with
// no binds.
QString PeriodReports::streamedCommissionsStatement(const PeriodChoice &c)
{
    return commissionsSelect() + commissionsFromWhere(c, true, nullptr);
}

// No patient name is selected, so the patients join is left out. Each row is one direction, value
// and percentage, with the number of entries sharing them.
Statement PeriodReports::commissionTotalsStatement(const PeriodChoice &c)
{
    Statement s;
    s.sql = QStringLiteral("SELECT f.`Entrada`, %1 AS `Valor`, %2 AS `Porcentagem`, COUNT(*)")
                .arg(units(QStringLiteral("f.`Valor`")), units(QStringLiteral("e.`Comissao`"))) +
            commissionsFromWhere(c, false, &s.binds) + QStringLiteral(" GROUP BY 1, 2, 3");
    return s;
}

// Both operands are in ten-thousandths: a value of 200 at 30 gives 60. An empty result from the
// product or the division becomes a zero Money.
Money commissionOf(Money value, Money percentage)
{
    return value.multipliedBy(percentage).dividedBy(100).value_or(Money());
}

namespace {

// Multiplying one commission by its count equals adding the same commission per line, as the
// report's lines do. Three entries of 200 at 30% give 60 × 3 = 180.
std::optional<CommissionTotals> commissionTotalsOn(const SqlRunner &runner, const PeriodChoice &choice, QString *error)
{
    const Statement s = PeriodReports::commissionTotalsStatement(choice);
    auto q = runner.run(s.sql, s.binds, error);
    if (!q)
        return std::nullopt;
    CommissionTotals totals;
    while (q->next()) {
        const Money each = commissionOf(moneyOf(q->value(1)), moneyOf(q->value(2)));
        const qint64 count = q->value(3).toLongLong();
        // Exact: a whole number of commissions of four decimals each.
        (q->value(0).toInt() == 1 ? totals.plus : totals.minus) += each.multipliedBy(Money::fromWhole(count));
    }
    return totals;
}

// The totals summed on a connection and thread of their own, from the moment they are asked for;
// waited for only when wanted. Going away before they are in stops the statement on the server.
class PendingCommissionTotals {
public:
    // m_settings and the atomics are initialised before the body starts the task, so the task
    // never reads an unset member.
    PendingCommissionTotals(ConnectionSettings settings, const PeriodChoice &choice)
        : m_settings(std::move(settings))
    {
        m_result = std::async(std::launch::async, [this, choice] {
            const ConnectionName connection(QStringLiteral("comissoes-totais"));
            // Cancellation is checked after opening the connection, so a destructor that runs
            // early makes the task return without summing.
            if (!openConnection(connection.name(), m_settings).ok() || m_cancelled)
                return std::optional<CommissionTotals>();
            const SqlRunner runner([name = connection.name()] { return QSqlDatabase::database(name, false); });
            // The server's id for this connection is recorded so that the destructor can stop a
            // running statement through another connection.
            if (auto id = runner.run(QStringLiteral("SELECT CONNECTION_ID()")); id && id->next())
                m_connectionId = id->value(0).toLongLong();
            if (m_cancelled)
                return std::optional<CommissionTotals>();
            // No error text is passed out; failure shows only as an empty result, which the report
            // prints as CommissionTotalsFailed.
            return commissionTotalsOn(runner, choice, nullptr);
        });
    }
    ~PendingCommissionTotals()
    {
        // Only a task still running is cancelled, and its statement is stopped by id using the
        // same settings.
        if (m_result.valid() && m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            m_cancelled = true;
            stopStatement(m_settings, m_connectionId);
        }
        // The wait keeps the thread from outliving this object. After get() the future is no
        // longer valid, so this step is skipped.
        if (m_result.valid())
            m_result.wait();
    }
    // Nothing when they could not be summed.
    std::optional<CommissionTotals> get()
    {
        // A future can be read only once, so the first result is kept and later calls return the
        // copy. This matters because each summary line calls it.
        if (!m_asked) {
            m_value = m_result.get();
            m_asked = true;
        }
        return m_value;
    }

private:
    ConnectionSettings m_settings;
    // Written by the destructor's thread and read by the task, hence atomic; the same holds for
    // the connection id below.
    std::atomic<bool> m_cancelled = false;
    std::atomic<qlonglong> m_connectionId = 0;
    std::future<std::optional<CommissionTotals>> m_result;
    std::optional<CommissionTotals> m_value;
    bool m_asked = false;
};

} // namespace

// The same totals, summed synchronously on the data module's own connection.
std::optional<CommissionTotals> PeriodReports::commissionTotals(const PeriodChoice &choice, QString *error) const
{
    return commissionTotalsOn(m_dados.runner(), choice, error);
}

std::optional<ReportDocument> PeriodReports::commissionsDocument(const ClinicData &clinic, const PeriodChoice &choice,
                                                                 QString *error) const
{
    // Keeps the totals and the rows alive together for the document's life; the report itself
    // holds only a raw pointer to the rows.
    struct Held {
        std::shared_ptr<PendingCommissionTotals> totals;
        std::shared_ptr<StreamedRows> rows;
    };
    auto held = std::make_shared<Held>();
    // The totals first: they are summed while the first page is read and laid out.
    held->totals = std::make_shared<PendingCommissionTotals>(m_dados.connectionSettings(), choice);
    held->rows = std::make_shared<StreamedRows>(m_dados.connectionSettings(), QStringLiteral("comissoes"),
                                                streamedCommissionsStatement(choice));
    // Reading the first row brings any failure of the streamed statement to light before a
    // document is built.
    held->rows->first();
    if (!held->rows->error().isEmpty()) {
        if (error)
            *error = held->rows->error();
        return std::nullopt;
    }
    // The lambda shares ownership of the totals and blocks in get() only when the summary is laid
    // out.
    Report report = commissionsReport(clinic, held->rows.get(), [totals = held->totals] { return totals->get(); });
    return ReportDocument::paged(std::move(report), held);
}

std::optional<QList<CommissionLine>> PeriodReports::commissions(const PeriodChoice &choice, QString *error) const
{
    const Statement s = commissionsStatement(choice);
    auto q = m_dados.runner().run(s.sql, s.binds, error);
    if (!q)
        return std::nullopt;
    QList<CommissionLine> lines;
    lines.reserve(std::max(0, q->size()));
    while (q->next()) {
        CommissionLine l;
        l.description = q->value(0).toString();
        l.value = moneyOf(q->value(1));
        l.income = q->value(2).toInt() == 1;
        l.specialist = q->value(3).toString();
        l.patient = q->value(4).toString();
        l.percentage = moneyOf(q->value(5));
        // Each line computes its own commission from the value and percentage just read.
        l.commission = commissionOf(l.value, l.percentage);
        l.date = q->value(6).toDate();
        lines << l;
    }
    return lines;
}

ReportLayout syntheticReport(const ClinicData &clinic, const QList<SyntheticLine> &lines)
{
    Totals totals;
    QList<QStringList> rows;
    for (const SyntheticLine &l : lines) {
        (l.income ? totals.in : totals.out) += l.value;
        rows << QStringList{l.description, l.value.toGroupedString(2),
                            l.income ? QStringLiteral("Entrada") : QStringLiteral("Saída")};
    }
    return listReport(QStringLiteral("Financeiro Sintético"), PageSetup::a4Portrait(10.0), compactClinicHeaderBand(clinic, false),
                      {{QStringLiteral("Descrição/Conta"), 2.0, 110.0},
                       {QStringLiteral("Valor"), 115.0, 35.0, Qt::AlignRight | Qt::AlignTop},
                       {QStringLiteral("Tipo"), 158.0, 25.0}},
                      rows,
                      {{QStringLiteral("Total de Entradas"), printedAmountText(totals.in)},
                       {QStringLiteral("Total de Saídas"), printedAmountText(totals.out)},
                       {QStringLiteral("Total"), printedAmountText(totals.net())}});
}

// The cells follow the column order below and read the fields by the aliases of commissionsSelect.
Report commissionsReport(const ClinicData &clinic, RowSource *rows, std::function<std::optional<CommissionTotals>()> totals)
{
    const auto text = [](const char *column) { return field(QString::fromLatin1(column)); };
    const QList<Content> cells{
        text("Descricao"),
        [](const BandContext &c) { return QVariant(moneyOf(c.row->value(QStringLiteral("Valor"))).toGroupedString(2)); },
        [](const BandContext &c) { return QVariant(plainAmountText(moneyOf(c.row->value(QStringLiteral("Porcentagem"))))); },
        [](const BandContext &c) {
            return QVariant(
                commissionOf(moneyOf(c.row->value(QStringLiteral("Valor"))), moneyOf(c.row->value(QStringLiteral("Porcentagem"))))
                    .toGroupedString(2));
        },
        [](const BandContext &c) { return QVariant(dateText(c.row->value(QStringLiteral("Data")).toDate())); },
        text("Especialista"),
        text("Paciente"),
        [](const BandContext &c) {
            return QVariant(c.row->value(QStringLiteral("Entrada")).toInt() == 1 ? QStringLiteral("(+)") : QStringLiteral("(-)"));
        },
    };
    // A total the server could not sum says so instead of printing a zero.
    const auto sum = [totals](const std::function<Money(const CommissionTotals &)> &part) {
        const std::optional<CommissionTotals> t = totals();
        return QVariant(t ? arredondar(part(*t)).toGroupedString(2) : CommissionTotalsFailed);
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    return listReport(QStringLiteral("Comissões"), PageSetup::a4Landscape(10.0), compactClinicHeaderBand(clinic, true),
                      {{QStringLiteral("Descrição/Conta"), 2.0, 70.0},
                       {QStringLiteral("Valor"), 74.0, 24.0, right},
                       {QStringLiteral("%"), 100.0, 14.0, right},
                       {QStringLiteral("Comissão"), 116.0, 22.0, right},
                       {QStringLiteral("Data"), 142.0, 20.0},
                       {QStringLiteral("Especialista"), 164.0, 45.0},
                       {QStringLiteral("Paciente"), 211.0, 52.0},
                       {QStringLiteral("+/-"), 265.0, 10.0}},
                      rows, cells,
                      {{QStringLiteral("Total de Comissão (+)"),
                        {},
                        [=](const BandContext &) { return sum([](const CommissionTotals &t) { return t.plus; }); }},
                       {QStringLiteral("Total de Comissão (-)"),
                        {},
                        [=](const BandContext &) { return sum([](const CommissionTotals &t) { return t.minus; }); }},
                       {QStringLiteral("Total (Saldo)"), {}, [=](const BandContext &) {
                            // The balance is the commissions of money in minus those of money out,
                            // rounded like the other totals.
                            return sum([](const CommissionTotals &t) { return t.plus - t.minus; });
                        }}});
}

ReportLayout receivablesReport(const ClinicData &clinic, const QList<ReceivableLine> &lines)
{
    Report report(PageSetup::a4Landscape(10.0), QStringLiteral("Contas a Receber"));
    report.setTitle(clinicHeaderBand(clinic));
    // The order of these twelve names must match the order of the values appended for each line
    // below.
    const QStringList fields{"Nome",    "Descricao", "Vencimento", "Valor", "Parcela",      "Pago",
                             "Especie", "Banco",     "Agencia",    "Conta", "NumeroCheque", "NomeCorrentista"};
    MemoryRows rows(fields);
    Money total;
    for (const ReceivableLine &l : lines) {
        total += l.value;
        rows.append({l.name, l.description, dateText(l.due), currencyText(l.value), l.instalment, yesNo(l.paid), l.kind, l.bank,
                     l.branch, l.account, l.cheque, l.holder});
    }
    report.setRows(&rows);
    // Each receivable takes two pairs of label and value rows: labels at y 1 and 10.2, values one
    // Line below them, ending near 19.4 inside a band 4 × 4.6 + 3 = 21.4 tall.
    Band &detail = report.setDetail(Band(BandKind::Detail, 4 * Line + 3.0, QStringLiteral("receber")));
    detail.setFrame(FrameBottom);
    const QList<std::tuple<QString, QString, double, double>> first{{QStringLiteral("Nome"), "Nome", 2.0, 70.0},
                                                                    {QStringLiteral("Descrição"), "Descricao", 74.0, 70.0},
                                                                    {QStringLiteral("Vencimento"), "Vencimento", 146.0, 22.0},
                                                                    {QStringLiteral("Valor"), "Valor", 170.0, 28.0},
                                                                    {QStringLiteral("Parcela"), "Parcela", 200.0, 18.0},
                                                                    {QStringLiteral("Pago"), "Pago", 220.0, 12.0},
                                                                    {QStringLiteral("Espécie"), "Especie", 234.0, 42.0}};
    const QList<std::tuple<QString, QString, double, double>> second{
        {QStringLiteral("Banco"), "Banco", 2.0, 50.0},
        {QStringLiteral("Agência"), "Agencia", 54.0, 30.0},
        {QStringLiteral("C/C"), "Conta", 86.0, 40.0},
        {QStringLiteral("Número Cheque"), "NumeroCheque", 128.0, 40.0},
        {QStringLiteral("Correntista"), "NomeCorrentista", 170.0, 100.0}};
    double y = 1.0;
    for (const auto *row : {&first, &second}) {
        // Each tuple holds the label, the field it prints, its x and its width, with the field's
        // value placed one Line under its label.
        for (const auto &[label, field, x, width] : *row) {
            detail.addText(QRectF(x, y, width, 0), label, Bold);
            detail.addField(QRectF(x, y + Line, width, 0), field, Plain);
        }
        y += 2 * Line;
    }
    Band &summary = report.setSummary(Band(BandKind::Summary, Line + 4.0, QStringLiteral("total")));
    // The total sits under the Vencimento and Valor columns of the first row, at x 146 and 170.
    summary.addText(QPointF(146.0, 2.0), QStringLiteral("Total"), Bold);
    summary.addText(QPointF(170.0, 2.0), currencyText(total), Plain);
    // Laid out before returning, because the rows are local to this function.
    return report.layout();
}

ReportLayout billsReport(const ClinicData &clinic, const QList<BillLine> &lines)
{
    QList<QStringList> rows;
    for (const BillLine &l : lines)
        rows << QStringList{l.supplier, l.description, dateText(l.due), currencyText(l.value), l.instalment, yesNo(l.paid)};
    // Bills get no summary band, so no total is printed.
    return listReport(QStringLiteral("Pagamento de Fornecedores"), PageSetup::a4Landscape(10.0), clinicHeaderBand(clinic),
                      {{QStringLiteral("Fornecedor"), 2.0, 70.0},
                       {QStringLiteral("Descrição"), 74.0, 90.0},
                       {QStringLiteral("Vencimento"), 166.0, 24.0},
                       {QStringLiteral("Valor"), 192.0, 30.0, Qt::AlignRight | Qt::AlignTop},
                       {QStringLiteral("Parcela"), 226.0, 20.0},
                       {QStringLiteral("Pago"), 250.0, 15.0}},
                      rows, {});
}

ReportLayout supplierReport(const ClinicData &clinic, const QList<std::pair<QString, QString>> &fields)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Fornecedor"));
    report.setTitle(clinicHeaderBand(clinic));
    // One detail band holds every pair: ten pairs make it 10 × 4.6 + 6 = 52 tall.
    Band &detail = report.setDetail(Band(BandKind::Detail, fields.size() * Line + 6.0, QStringLiteral("fornecedor")));
    double y = 3.0;
    for (const auto &[label, value] : fields) {
        detail.addText(QPointF(2.1, y), label, Bold);
        detail.addText(QRectF(30.0, y, 155.0, 0), value, Plain);
        y += Line;
    }
    return report.layout();
}

ReportLayout withdrawalsReport(const ClinicData &clinic, const QList<Stock::WithdrawalLine> &lines)
{
    QList<QStringList> rows;
    for (const auto &l : lines)
        rows << QStringList{l.material, numberText(l.quantity), dateText(l.date), timeText(l.time), l.takenBy};
    // The stock lists use the logo letterhead and larger bold headers, size 10.
    return listReport(QStringLiteral("Estoque"), PageSetup::a4Landscape(10.0), stockHeader(clinic),
                      {{QStringLiteral("Material"), 2.0, 100.0},
                       {QStringLiteral("Quantidade"), 104.0, 30.0, Qt::AlignRight | Qt::AlignTop},
                       {QStringLiteral("Data"), 140.0, 25.0},
                       {QStringLiteral("Hora"), 167.0, 18.0},
                       {QStringLiteral("Retirado por"), 188.0, 85.0}},
                      rows, {}, TextStyle::verdana(10, true), Plain);
}

ReportLayout lowStockReport(const ClinicData &clinic, const QList<Stock::LowLine> &lines)
{
    QList<QStringList> rows;
    for (const auto &l : lines)
        rows << QStringList{l.material, numberText(l.inStock), l.supplier, numberText(l.difference)};
    // The last column's header is long, so it gets the widest column, 123 wide.
    return listReport(QStringLiteral("Materiais em Baixa"), PageSetup::a4Landscape(10.0), stockHeader(clinic),
                      {{QStringLiteral("Material"), 2.0, 62.0},
                       {QStringLiteral("Em Estoque"), 66.0, 26.0, Qt::AlignRight | Qt::AlignTop},
                       {QStringLiteral("Fornecedor"), 96.0, 56.0},
                       {QStringLiteral("Diferença entre qtde aceitável e estoque real"), 154.0, 123.0}},
                      rows, {}, TextStyle::verdana(10, true), Plain);
}

} // namespace quelvara::finance
