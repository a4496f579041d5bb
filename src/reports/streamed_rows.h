#pragma once
// The rows of one statement streaming from the server as a report walks them, on a connection of
// its own (the station's connection stays free for everything else meanwhile), never stored whole.
// The statement goes unprepared, so it carries its values written in: only numbers and dates
// formatted by the program, never text from outside.
#include "data/connection.h"
#include "data/streamed_result.h"
#include "reports/row_source.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace quelvara {

class StreamedRows : public RowSource {
public:
    StreamedRows(ConnectionSettings settings, QString connectionPrefix, QString sql);
    // Stops a statement still sending rows on the server, so that closing early does not wait for them.
    ~StreamedRows() override;

    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(const QString &column) const override;

    // Why the rows could not be read (empty when they could).
    const QString &error() const { return m_error; }

private:
    ConnectionSettings m_settings;
    QString m_prefix;
    QString m_sql;
    std::unique_ptr<ConnectionName> m_connection;
    qlonglong m_connectionId = 0;
    std::unique_ptr<StreamedResult> m_query;
    QHash<QString, int> m_columns;
    bool m_eof = true;
    bool m_onFirstRow = false; // first() ran the statement and no row was passed since
    QString m_error;

    void stop();
};

// Ends the statement the server runs for that connection (its id), from a short connection of its own.
void stopStatement(const ConnectionSettings &settings, qlonglong connectionId);

} // namespace quelvara
