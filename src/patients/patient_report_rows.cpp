#include "patients/patient_report_rows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

namespace quelvara {

PatientReportRows::PatientReportRows(ConnectionSettings settings, const PatientReportSelection &selection)
    : m_settings(std::move(settings))
    , m_sql(statement(selection))
{
}

PatientReportRows::~PatientReportRows()
{
    m_query.reset(); // before its connection goes
}

QString PatientReportRows::statement(const PatientReportSelection &selection)
{
    QStringList where;
    if (selection.codeFrom && selection.codeTo)
        where << QStringLiteral("`Codigo` BETWEEN %1 AND %2").arg(*selection.codeFrom).arg(*selection.codeTo);
    switch (selection.only) {
    case PatientReportSelection::Only::Active:
        where << QStringLiteral("`Ativo` = 1");
        break;
    case PatientReportSelection::Only::Inactive:
        where << QStringLiteral("`Ativo` = 0");
        break;
    case PatientReportSelection::Only::Pending:
        where << QStringLiteral("`Pendente` = 1");
        break;
    case PatientReportSelection::Only::Every:
        break;
    }
    // The columns the list prints; the order of the patient file (name, then code).
    return QStringLiteral("SELECT `Codigo`, `Nome`, `Endereco`, `Numero`, `Complemento`, `Bairro`, `Cep`, `Cidade`, "
                          "`Telefone`, `Celular`, `Email` "
                          "FROM `pacientes`%1 ORDER BY `Nome`, `Codigo`")
        .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
}

void PatientReportRows::first()
{
    // Still on the first row of a statement just run (the window reads it to learn of a failure
    // before the preview walks the rows): nothing to run again.
    if (m_query && m_onFirstRow)
        return;
    m_query.reset();
    m_eof = true;
    m_error.clear();
    if (!m_connection) {
        m_connection = std::make_unique<ConnectionName>(QStringLiteral("lista-pacientes"));
        const ConnectResult opened = openConnection(m_connection->name(), m_settings);
        if (!opened.ok()) {
            m_error = opened.message;
            m_connection.reset();
            return;
        }
    }
    // Forward only and not prepared: the driver hands the rows over as the server sends them,
    // instead of storing the whole result first.
    QSqlQuery &q = m_query.emplace(QSqlDatabase::database(m_connection->name(), false));
    q.setForwardOnly(true);
    if (!q.exec(m_sql)) {
        m_error = q.lastError().text();
        m_query.reset();
        return;
    }
    m_columns.clear();
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        m_columns.insert(record.fieldName(i), i);
    next();
    m_onFirstRow = true;
}

void PatientReportRows::next()
{
    m_onFirstRow = false;
    m_eof = !m_query || !m_query->next();
    if (m_eof && m_query && m_query->lastError().isValid())
        m_error = m_query->lastError().text();
}

QVariant PatientReportRows::value(const QString &column) const
{
    const auto found = m_columns.constFind(column);
    if (m_eof || !m_query || found == m_columns.cend())
        return {};
    return m_query->value(*found);
}

} // namespace quelvara
