/*
 * Builds the single statement behind the patient list report from a selection. A code range and an
 * active, inactive or pending choice each add one condition, joined with AND into a WHERE clause.
 * The rows come back in name order, with ties broken by code.
 */
#include "patients/patient_report_rows.h"

#include <QStringList>

namespace quelvara {

PatientReportRows::PatientReportRows(ConnectionSettings settings, const PatientReportSelection &selection)
    : StreamedRows(std::move(settings), QStringLiteral("lista-pacientes"), statement(selection))
{
}

QString PatientReportRows::statement(const PatientReportSelection &selection)
{
    // For codes 10 to 20 with only the active patients, the conditions become " WHERE `Codigo`
    // BETWEEN 10 AND 20 AND `Ativo` = 1". With nothing chosen there is no WHERE clause at all.
    QStringList where;
    // The range applies only when both ends are set. One end alone adds no code condition.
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
    // Every adds no condition, so inactive and pending patients are listed too.
    case PatientReportSelection::Only::Every:
        break;
    }
    // The columns the list prints; the order of the patient file (name, then code).
    return QStringLiteral("SELECT `Codigo`, `Nome`, `Endereco`, `Numero`, `Complemento`, `Bairro`, `Cep`, `Cidade`, "
                          "`Telefone`, `Celular`, `Email` "
                          "FROM `pacientes`%1 ORDER BY `Nome`, `Codigo`")
        .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
}

} // namespace quelvara
