#pragma once
// Writes a series of new rows (receivables, supplier bills) into a table object whole or not at
// all: every save joins one transaction. When the connection breaks while the commit is under way,
// the series' last row tells afterwards whether it was written; nothing is ever sent twice.
#include <QString>

#include <functional>

namespace quelvara {
class TDmDados;
class TableObject;
} // namespace quelvara

namespace quelvara::finance {

struct SeriesWritten {
    bool written = false;
    // When the series was not written because the connection to the server failed: what the
    // person must be told (empty when the server refused a row: the series' own message applies).
    QString notice;
};

// Appends `count` rows to `rows`, each filled by fill(k) (k from 0) after append(), posts each, and
// commits once; the table object reads its rows again afterwards.
SeriesWritten writeSeries(TDmDados &dados, TableObject &rows, int count, const std::function<bool(int)> &fill);

} // namespace quelvara::finance
