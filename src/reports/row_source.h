#pragma once

#include <QString>
#include <QVariant>

namespace quelvara {

// Rows a report walks through: the current row's values by column name, and first / next / eof.
// The data module's table and query objects implement it, so a report prints straight from them
// (walking a table object moves its current row, as printing always has).
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value of a column; an invalid QVariant for a column the rows do not have.
    virtual QVariant value(const QString &column) const = 0;

    // Stands on the row at that position (from 0): a report laid out page by page goes back to
    // where a page began. Sources that can jump there do so; the others walk from the first row.
    virtual void seek(qint64 position)
    {
        first();
        for (qint64 i = 0; i < position && !eof(); ++i)
            next();
    }
    // How many rows there are, when known without reading them all; -1 otherwise.
    virtual qint64 size() const { return -1; }
};

} // namespace quelvara
