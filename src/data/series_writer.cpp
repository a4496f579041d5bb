/*
 * Writes a series of rows inside one transaction and reports an error, a notice, or neither when
 * the series was written. The start step and then each row's append, fill and post run in order,
 * stopping at the first failure, whose message is kept and whose edit is cancelled. Only a run
 * with no failure is committed. When the commit's connection broke with an unknown outcome,
 * settle() and the last row's stored state decide whether the series was written, and the rows are
 * then read again.
 */
#include "data/series_writer.h"

#include "data/table_object.h"
#include "data/transaction.h"

namespace quelvara {

namespace {
QString notWrittenText(const SeriesNoun &noun)
{
    return QStringLiteral("A conexão com o servidor de banco de dados caiu; nenhuma %1 foi gravada. Tente novamente.").arg(noun.one);
}
QString outcomeUnknownText(const SeriesNoun &noun)
{
    return QStringLiteral("A conexão com o servidor de banco de dados caiu durante a gravação e não foi possível saber se as %1 "
                          "foram gravadas. Atualize e confira a lista antes de repetir.")
        .arg(noun.many);
}
} // namespace

SeriesWritten writeSeries(const SqlRunner &runner, TableObject &rows, int count, const std::function<bool(int)> &fill,
                          const SeriesNoun &noun, const std::function<bool()> &start)
{
    if (rows.isEditing())
        rows.cancel();
    SeriesWritten result;
    QString why;
    bool written = false;
    bool committing = false;
    {
        Transaction transaction(runner, &why);
        written = transaction.isOpen() && (!start || start());
        if (transaction.isOpen() && !written) {
            result.error = rows.lastError();
            rows.cancel();
        }
        for (int k = 0; written && k < count; ++k) {
            written = rows.append() && fill(k) && rows.post();
            if (!written) {
                result.error = rows.lastError();
                rows.cancel();
            }
        }
        committing = written;
        if (written) {
            written = transaction.commit(&why);
            if (!written)
                result.error = why;
        }
    }
    // When the transaction never opened, no row set an error, so the transaction's own message is
    // used.
    if (!written && result.error.isEmpty())
        result.error = why;
    SqlRunner::Failure failure = written ? SqlRunner::Failure::None : runner.lastFailure();
    // Only a commit can leave the outcome unknown. A failure earlier in the run means nothing was
    // committed.
    if (committing && failure == SqlRunner::Failure::OutcomeUnknown) {
        // The server had the commit when the connection broke: once it is done with that
        // connection, the last row saved tells whether the series was written.
        if (runner.settle()) {
            // Once the server is done, the last row's stored state decides. failure becomes
            // Unreachable, so a series found not written is told as not written rather than
            // unknown. If settle or the lookup fails, the outcome stays unknown.
            if (const auto stored = rows.lastPostStored()) {
                written = *stored;
                failure = SqlRunner::Failure::Unreachable;
            }
        }
    }
    rows.reload();
    result.written = written;
    // A refused statement gets only its error and no notice. A connection failure gets a notice
    // naming the noun.
    if (written)
        result.error.clear();
    else if (committing && failure == SqlRunner::Failure::OutcomeUnknown)
        result.notice = outcomeUnknownText(noun);
    else if (failure != SqlRunner::Failure::None && failure != SqlRunner::Failure::Statement)
        result.notice = notWrittenText(noun);
    return result;
}

} // namespace quelvara
