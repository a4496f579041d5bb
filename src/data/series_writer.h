#pragma once
// Writes a series of rows (a treatment's instalments, receivables, supplier bills, sessions,
// promissory notes) through a table object, whole or not at all: every save joins one
// transaction. When the connection breaks while the commit is under way, the last row saved
// tells afterwards — found by its key and the values it was given — whether the series was
// written; nothing is ever sent twice, so a series is never written twice either.
#include <QString>

#include <functional>

namespace quelvara {

class SqlRunner;
class TableObject;

struct SeriesWritten {
    bool written = false;
    // When the connection to the server failed: what the person must be told (whether anything
    // was written, or that it cannot be known).
    QString notice;
    // When the server (or a save's check) refused a row: its message.
    QString error;
};

// How the messages name one row of the series and several: a feminine noun ("sessão", "sessões");
// instalments unless told.
struct SeriesNoun {
    QString one = QStringLiteral("parcela");
    QString many = QStringLiteral("parcelas");
};

// Appends `count` rows to `rows`, each filled by fill(k) (k from 0) after append(), posts each, and
// commits once. `start`, when given, runs first in the same transaction (it posts what it changes:
// e.g. the row the series is made from, numbered as its first). Afterwards the table object reads
// its rows again from the start (the server's rows, a series undone included).
SeriesWritten writeSeries(const SqlRunner &runner, TableObject &rows, int count, const std::function<bool(int)> &fill,
                          const SeriesNoun &noun = {}, const std::function<bool()> &start = {});

} // namespace quelvara
