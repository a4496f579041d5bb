/*
 * Writes count rows of a series in one transaction: each row is appended, filled by the caller and
 * posted. A failure becomes the message the person must see. When the commit's answer was lost, it
 * waits for the server and counts the last row's key to learn whether the series was saved,
 * instead of writing again. The table is reloaded afterwards in every case.
 */
#include "finance/series_writer.h"

#include "data/dm_dados.h"
#include "data/table_object.h"
#include "finance/transaction.h"

#include <QSqlQuery>

namespace quelvara::finance {

namespace {
const QString SeriesNotWrittenText =
    QStringLiteral("A conexão com o servidor de banco de dados caiu; nenhuma parcela foi gravada. Tente novamente.");
const QString SeriesOutcomeUnknownText =
    QStringLiteral("A conexão com o servidor de banco de dados caiu durante a gravação e não foi possível saber se as parcelas "
                   "foram gravadas. Atualize e confira a lista antes de repetir.");
} // namespace

SeriesWritten writeSeries(TDmDados &dados, TableObject &rows, int count, const std::function<bool(int)> &fill)
{
    // A pending edit is dropped so it cannot be posted as part of the series.
    if (rows.isEditing())
        rows.cancel();
    const SqlRunner &runner = dados.runner();
    QString why;
    bool written = false;
    bool committing = false;
    qlonglong lastKey = 0;
    {
        Transaction transaction(dados, &why);
        written = transaction.isOpen();
        for (int k = 0; written && k < count; ++k) {
            // The first row that fails is cancelled and ends the loop, and nothing is committed.
            written = rows.append() && fill(k) && rows.post();
            if (written)
                lastKey = rows.key();
            else
                rows.cancel();
        }
        // committing records that every row posted, so the outcome check below runs only when the
        // commit itself failed.
        committing = written;
        if (written)
            written = transaction.commit(&why);
    }
    SqlRunner::Failure failure = written ? SqlRunner::Failure::None : runner.lastFailure();
    if (committing && failure == SqlRunner::Failure::OutcomeUnknown) {
        // The server had the commit when the connection broke: once it is done with that
        // connection, the last row of the series tells whether the series was written.
        std::optional<QSqlQuery> q;
        if (runner.settle())
            q = runner.run(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `%2` = ?").arg(rows.tableName(), rows.keyColumn()),
                           {lastKey});
        if (q && q->next()) {
            // Exactly one row with the last key means the commit took effect. The failure is then
            // treated as Unreachable, so the uncertain-outcome notice is not shown.
            written = q->value(0).toInt() == 1;
            failure = SqlRunner::Failure::Unreachable;
        }
    }
    // The list as the server now has it (rows of a series undone included).
    rows.reload();
    SeriesWritten result;
    result.written = written;
    // A Statement failure gets no notice, leaving the caller's own message. Any other failure gets
    // the not-written text.
    if (!written && committing && failure == SqlRunner::Failure::OutcomeUnknown)
        result.notice = SeriesOutcomeUnknownText;
    else if (!written && failure != SqlRunner::Failure::None && failure != SqlRunner::Failure::Statement)
        result.notice = SeriesNotWrittenText;
    return result;
}

} // namespace quelvara::finance
