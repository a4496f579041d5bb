/*
 * Turns the patients a filter selects into a campaign, one `campanhas` row per patient, written in
 * a single transaction with their audit lines. createCampaign asks its questions on the interface
 * thread, and campaignPlan then gathers everything the write needs: the name, the dates, the
 * selection statement, the audit lines and the time. writeCampaign runs that plan in the
 * background. It locks the table's last code, inserts every row with the INSERT … SELECT that
 * campaignRowsStatement builds, and then writes audit lines for the codes above the locked one.
 * The plan must exist before the background work starts, since that work never reads the data
 * module.
 */
#include "mailing/campaign.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/background_work.h"
#include "widgets/dialog_service.h"

#include <QSqlQuery>

namespace quelvara {

namespace {

// Shown when either date's text cannot be read, and both ask for the whole operation to be redone.
constexpr auto NotADate = "não consegui entender esta data.  refaça a operação";
// campaignPlan cuts the name to this many characters: a 250-character name keeps its first 200.
constexpr int NameWidth = 200; // campanhas.Campanha

// An input box whose cancel gives back the text it started with.
QString ask(DialogService &dialogs, const QString &prompt, const QString &initial)
{
    // A cancelled box returns no value, so the initial text comes back: an empty name, or today's
    // date text for the two dates.
    const QString answer = dialogs.input(QStringLiteral("campanha"), prompt, initial).value_or(initial);
    return answer.isNull() ? QStringLiteral("") : answer; // an empty name is stored empty, not as NULL
}

} // namespace

// The audit lines are obtained first, and without them no plan exists. The selection asks for the
// patient's name only, in name order, and campaignRowsStatement relies on that single column.
std::optional<CampaignPlan> campaignPlan(TDmDados &dados, const PatientCriteria &criteria, SelectionBase base,
                                         const QString &name, const QDate &first, const QDate &last, QString *error)
{
    TableObject &campaigns = dados.TblCampanhas();
    auto lines = dados.auditLog().saveLines(campaigns);
    if (!lines) {
        if (error)
            *error = QStringLiteral("as linhas do log de %1 não podem ser escritas").arg(campaigns.objectName());
        return std::nullopt;
    }
    // Each of the plan's values is read here, on the calling thread, so the background work needs
    // nothing from the data module.
    return CampaignPlan{name.left(NameWidth), first, last,
                        selectionStatement(criteria, base, SelectionOrder::ByName, {QStringLiteral("Nome")}), *lines,
                        dados.clock().now()};
}

SelectionStatement campaignRowsStatement(const CampaignPlan &plan)
{
    // The selection's "SELECT p.`Nome` FROM …" gives the patients; the campaign's values lead.
    QString select = plan.selection.sql;
    // The selection must begin with "SELECT ". For example, "SELECT p.`Nome` FROM …" becomes
    // "SELECT ?, ?, ?, 0, p.`Nome` FROM …". The three new placeholders come first, so the name,
    // first day and last day lead the binds, ahead of the selection's own.
    select.replace(0, int(qstrlen("SELECT ")), QStringLiteral("SELECT ?, ?, ?, 0, "));
    return {QStringLiteral("INSERT INTO `campanhas` (`Campanha`, `De`, `Ate`, `Finalizada`, `Paciente`) ") + select,
            QVariantList{plan.name, plan.first, plan.last} + plan.selection.binds};
}

bool writeCampaign(const WorkContext &context, const CampaignPlan &plan, QString &error, int *written)
{
    const SqlRunner &sql = context.runner();
    int rows = 0;
    // Returning false from the lambda fails the transaction, and the failure text set inside it
    // reaches error.
    const bool ok = inTransaction(
        context,
        [&](QString &failure) {
            context.progress(0, 3);
            // The last code now, its place locked: no other station adds a row above it before
            // this transaction ends, so the rows above it are this campaign's.
            auto last = sql.run(QStringLiteral("SELECT `Codigo` FROM `campanhas` ORDER BY `Codigo` DESC LIMIT 1 FOR UPDATE"), {},
                                &failure);
            if (!last)
                return false;
            // An empty table gives 0. For example, if the last code is 1040 and 12 rows are
            // inserted, the rows with codes above 1040 are exactly those 12.
            const qlonglong before = last->next() ? last->value(0).toLongLong() : 0;
            context.progress(1, 3);
            const SelectionStatement rowsInsert = campaignRowsStatement(plan);
            auto inserted = sql.run(rowsInsert.sql, rowsInsert.binds, &failure);
            if (!inserted)
                return false;
            rows = inserted->numRowsAffected();
            context.progress(2, 3);
            // Cancellation is checked after the insert and before the audit lines, so the rows
            // just inserted go with the failed transaction.
            if (context.cancelled())
                return false;
            int lines = 0;
            // The lines are written for the rows above the locked code, with before bound to the
            // single placeholder.
            if (!plan.lines.write(sql, plan.now, QStringLiteral("FROM `campanhas` t WHERE t.`Codigo` > ? ORDER BY t.`Codigo`"),
                                  {before}, &failure, &lines))
                return false;
            // Every row needs exactly one line: 12 rows with 11 lines fails the whole transaction.
            if (lines != rows) {
                failure = QStringLiteral("%1 linhas do log para %2 registros da campanha").arg(lines).arg(rows);
                return false;
            }
            context.progress(3, 3);
            return true;
        },
        error);
    // A failed write reports 0 rows, even though the insert itself may have counted some.
    if (written)
        *written = ok ? rows : 0;
    return ok;
}

void createCampaign(TDmDados &dados, DialogService &dialogs, const std::optional<PatientCriteria> &criteria, SelectionBase base,
                    QWidget *parent)
{
    // The confirmation comes before the criteria are checked, so a filter that cannot be read is
    // only reported after a Yes.
    if (!dialogs.question(QStringLiteral("posso criar a campanha utilizando como critério a campanha acima?"), DefaultAnswer::Yes))
        return;
    if (!criteria) {
        dialogs.message(QString::fromUtf8(FiltroFalhou));
        return;
    }
    const QString name = ask(dialogs, QStringLiteral("qual o nome da campanha?"), QStringLiteral(""));
    const QString today = dateText(dados.clock().today());
    const QDate first = dateFromText(ask(dialogs, QStringLiteral("qual a data de início da campanha?"), today));
    if (!first.isValid()) {
        dialogs.message(QString::fromUtf8(NotADate));
        return;
    }
    const QDate last = dateFromText(ask(dialogs, QStringLiteral("qual a data de término da campanha?"), today));
    if (!last.isValid()) {
        dialogs.message(QString::fromUtf8(NotADate));
        return;
    }
    QString error;
    // If the plan cannot be built, the background work never runs and result stays Failed with
    // campaignPlan's reason.
    const auto plan = campaignPlan(dados, *criteria, base, name, first, last, &error);
    WorkResult result{WorkOutcome::Failed, error};
    if (plan)
        result = runInBackground(dados.connectionSettings(), parent, QStringLiteral("Criando a campanha \"%1\"...").arg(plan->name),
                                 [&plan](const WorkContext &context, QString &failure) {
                                     return writeCampaign(context, *plan, failure);
                                 });
    // Only Done refreshes the table, and only Failed shows a message; any other outcome does
    // nothing.
    if (result.outcome == WorkOutcome::Failed)
        dialogs.message(QStringLiteral("não consegui gravar a campanha: %1").arg(result.error));
    else if (result.outcome == WorkOutcome::Done)
        dados.TblCampanhas().refresh();
}

} // namespace quelvara
