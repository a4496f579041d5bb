#include "agenda/session_series.h"

#include "data/dm_dados.h"

#include "domain/formats.h"

#include <QRegularExpression>

namespace quelvara {

std::optional<int> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QList<PlannedSession>> plannedSessions(const SessionSeries &series)
{
    QList<PlannedSession> planned;
    for (int i = 1; i <= series.sessions; ++i) {
        const QDate date = series.first.addDays(qint64(i - 1) * series.intervalDays);
        if (!date.isValid() || date.year() < 1000 || date.year() > 9999)
            return std::nullopt;
        planned.append({numberText(i), date});
    }
    return planned;
}

bool writeSessionSeries(TDmDados &dados, qlonglong paciente, const QList<PlannedSession> &sessions, QString *error)
{
    if (sessions.isEmpty())
        return true;
    const SqlRunner &runner = dados.runner();
    TableObject &sessoes = dados.TblSessoes();
    QString why;
    bool written = sessoes.checkBrowseMode() && runner.beginTransaction(&why);
    if (written) {
        for (const PlannedSession &session : sessions) {
            written = sessoes.append() && sessoes.setValue(QStringLiteral("Paciente"), paciente) &&
                      sessoes.setValue(QStringLiteral("Sessao"), session.sessao) &&
                      sessoes.setValue(QStringLiteral("Data"), session.data) &&
                      sessoes.setValue(QStringLiteral("Finalizada"), 0) && sessoes.post();
            if (!written) {
                why = sessoes.lastError();
                sessoes.cancel();
                break;
            }
        }
        if (written)
            written = runner.commit(&why);
        else
            runner.rollback();
    } else if (why.isEmpty()) {
        why = sessoes.lastError();
    }
    // The rows as the server has them, in the table's order.
    sessoes.reload();
    if (!written && error)
        *error = why;
    return written;
}

} // namespace quelvara
