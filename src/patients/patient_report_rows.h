#pragma once
// The rows of the patient list report ("Impressão Pacientes"): the patients in name order, all of
// them or a range of codes, optionally only the active, inactive or pending ones — read by one
// statement whose rows stream from the server as the report walks them, on a connection of its
// own (the station's connection stays free for everything else meanwhile), never in pages.
#include "data/connection.h"
#include "reports/row_source.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>

namespace quelvara {

struct PatientReportSelection {
    std::optional<qlonglong> codeFrom; // both or neither
    std::optional<qlonglong> codeTo;
    enum class Only { Every, Active, Inactive, Pending } only = Only::Every;
};

class PatientReportRows final : public RowSource {
public:
    PatientReportRows(ConnectionSettings settings, const PatientReportSelection &selection);
    ~PatientReportRows() override;

    // The statement the rows come from (its values are numbers written into it: codes and flags).
    static QString statement(const PatientReportSelection &selection);

    void first() override;
    void next() override;
    bool eof() const override { return m_eof; }
    QVariant value(const QString &column) const override;

    // Why the rows could not be read (empty when they could).
    const QString &error() const { return m_error; }

private:
    ConnectionSettings m_settings;
    QString m_sql;
    std::unique_ptr<ConnectionName> m_connection;
    std::optional<QSqlQuery> m_query;
    QHash<QString, int> m_columns;
    bool m_eof = true;
    bool m_onFirstRow = false; // first() ran the statement and no row was passed since
    QString m_error;
};

} // namespace quelvara
