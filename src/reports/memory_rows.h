/*
 * Keeps rows in memory behind the RowSource cursor: columns are fixed at construction, rows can be
 * appended, and the position runs from the first row to one past the last, where eof holds.
 */
#pragma once

#include "reports/row_source.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace quelvara {

// Rows held in memory: reports built from computed lists, and tests.
class MemoryRows final : public RowSource {
public:
    explicit MemoryRows(QStringList columns, QList<QVariantList> rows = {});

    void append(QVariantList row) { m_rows.append(std::move(row)); }
    qsizetype position() const { return m_position; }

    void first() override { m_position = 0; }
    void next() override;
    bool eof() const override { return m_position >= m_rows.size(); }
    QVariant value(const QString &column) const override;
    // Clamped: seek(-5) gives 0, and a seek past the end gives eof.
    void seek(qint64 position) override { m_position = std::clamp<qsizetype>(position, 0, m_rows.size()); }
    qint64 size() const override { return m_rows.size(); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_position = 0;
};

} // namespace quelvara
