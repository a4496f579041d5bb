/*
 * Reads and writes the dental chart's data through TDmDados: marks come from one ordered SELECT,
 * new marks go through the TblOdontograma table object, and the patient's single odonto row is
 * found or created under a transaction with the patient row locked. Static helpers turn FDI tooth
 * numbers into odonto column names, and patientLines joins the address and telephone parts for
 * printing, skipping empty ones.
 */
#include "chart/odontogram_store.h"

#include "data/dm_dados.h"
#include "data/transaction.h"

#include <QSqlQuery>

namespace quelvara {

OdontogramStore::OdontogramStore(TDmDados &dados)
    : m_dados(dados)
{
}

namespace {
// Quadrant (1–4) and position (1–8) of an FDI number of the permanent teeth; {0, 0} for others.
std::pair<int, int> quadrantAndPosition(int tooth)
{
    // For example 36 gives quadrant 3, position 6; 19, 50 and 9 give {0, 0}.
    const int quadrant = tooth / 10, position = tooth % 10;
    if (quadrant < 1 || quadrant > 4 || position < 1 || position > 8)
        return {0, 0};
    return {quadrant, position};
}
} // namespace

QString OdontogramStore::notesColumn(int tooth)
{
    const auto [quadrant, position] = quadrantAndPosition(tooth);
    if (!quadrant)
        return {};
    // Quadrant 1 has no suffix (18 → "x8"); the others take quadrant − 1, so 36 → "x6_2".
    return quadrant == 1 ? QStringLiteral("x%1").arg(position) : QStringLiteral("x%1_%2").arg(position).arg(quadrant - 1);
}

QString OdontogramStore::radiographColumn(int tooth)
{
    const auto [quadrant, position] = quadrantAndPosition(tooth);
    // The letters do not follow quadrant order: quadrant 3 (31–38) gets D and quadrant 4 gets C,
    // so 43 → "C3".
    static constexpr char Letters[] = {'A', 'B', 'D', 'C'}; // quadrants 1, 2, 3, 4
    if (!quadrant)
        return {};
    return QStringLiteral("%1%2").arg(QLatin1Char(Letters[quadrant - 1])).arg(position);
}

QList<int> OdontogramStore::teeth()
{
    QList<int> all;
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int position = 1; position <= 8; ++position)
            all << quadrant * 10 + position;
    return all;
}

QList<ChartMark> OdontogramStore::marks(qlonglong patient, QString *error) const
{
    QList<ChartMark> marks;
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Cor`, `X`, `Y` FROM `odontograma` WHERE `Paciente` = ? ORDER BY `Codigo`"), {patient}, error);
    if (!q)
        return marks;
    while (q->next())
        marks.append({q->value(0).toString(), q->value(1).toDouble(), q->value(2).toDouble()});
    return marks;
}

bool OdontogramStore::addMark(qlonglong patient, const ChartMark &mark, int tooth, QString *error)
{
    TableObject &rows = m_dados.TblOdontograma();
    const Filter patientRows = Filter::equals(QStringLiteral("Paciente"), patient);
    // The filter is set only when its column or value differs, so repeated marks for the same
    // patient reuse the filter already in place.
    if (rows.filter().columns() != patientRows.columns() || rows.filter().value() != patientRows.value())
        rows.setFilter(patientRows);
    // The chain stops at the first step that fails; the error is copied before cancel discards the
    // half-built row.
    const bool stored = rows.append() && rows.setValue(QStringLiteral("Paciente"), patient) &&
                        rows.setValue(QStringLiteral("Cor"), mark.cor) && rows.setValue(QStringLiteral("X"), mark.x) &&
                        rows.setValue(QStringLiteral("Y"), mark.y) && rows.setValue(QStringLiteral("Dente"), tooth) &&
                        rows.post();
    if (!stored) {
        if (error)
            *error = rows.lastError();
        rows.cancel();
    }
    return stored;
}

bool OdontogramStore::ensureChartRow(const SqlRunner &runner, TableObject &odonto, qlonglong patient, QString *error)
{
    Transaction transaction(runner, error);
    if (!transaction.isOpen())
        return false;
    // Stations opening the same patient's chart wait here for each other.
    const bool locked =
        runner.run(QStringLiteral("SELECT `Codigo` FROM `pacientes` WHERE `Codigo` = ? FOR UPDATE"), {patient}, error)
            .has_value();
    // When the lock failed, existing stays empty and ok is false, so nothing is inserted or
    // committed.
    auto existing =
        locked ? runner.run(QStringLiteral("SELECT `Codigo` FROM `odonto` WHERE `Paciente` = ? LIMIT 1 LOCK IN SHARE MODE"),
                            {patient}, error)
               : std::nullopt;
    bool ok = existing.has_value();
    // The query succeeded but found no row: only then is the chart row inserted.
    if (ok && !existing->next()) {
        ok = odonto.append() && odonto.setValue(QStringLiteral("Paciente"), patient) && odonto.post();
        if (!ok) {
            if (error)
                *error = odonto.lastError();
            odonto.cancel();
        }
    }
    // Commit only runs when the check and any insert succeeded.
    return ok && transaction.commit(error);
}

bool OdontogramStore::openChartRow(qlonglong patient, QString *error)
{
    TableObject &odonto = m_dados.TblOdonto();
    odonto.checkBrowseMode();
    if (!odonto.setFilter(Filter::equals(QStringLiteral("Paciente"), patient)))
        return false;
    // Only an empty filtered table goes to ensureChartRow; the refresh then brings in the row
    // inserted here or by another station.
    if (odonto.isEmpty()) {
        if (!ensureChartRow(m_dados.runner(), odonto, patient, error))
            return false;
        odonto.refresh();
    }
    // True only when the table ends up on a row.
    return odonto.first() && odonto.hasCurrentRow();
}

QList<ChartService> OdontogramStore::services() const
{
    QList<ChartService> list;
    // No error is reported: a failed query gives an empty list.
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Codigo`, `Servico` FROM `servicos` ORDER BY `Servico`, `Codigo`"));
    if (q)
        while (q->next())
            list.append({q->value(0).toLongLong(), q->value(1).toString()});
    return list;
}

OdontogramStore::PatientLines OdontogramStore::patientLines(qlonglong patient) const
{
    PatientLines lines;
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Nome`, `Endereco`, `Numero`, `Complemento`, `Bairro`, `Cidade`, `Uf`, "
                                                 "`Telefone`, `Celular`, `Indicacao` FROM `pacientes` WHERE `Codigo` = ?"),
                                  {patient});
    // An unknown patient or a failed query leaves all four lines empty.
    if (!q || !q->next())
        return lines;
    const auto text = [&](int i) { return q->value(i).toString().trimmed(); };
    const auto joined = [](const QStringList &parts, const QString &separator) {
        QStringList present;
        for (const QString &p : parts)
            if (!p.isEmpty())
                present << p;
        return present.join(separator);
    };
    lines.nome = text(0);
    // Street, number and complement join with ", ", town and state with "/", then street, district
    // and town with " - ", each dropping empty parts: "Rua A, 10 - Centro - Cidade/UF".
    const QString street = joined({text(1), text(2), text(3)}, QStringLiteral(", "));
    const QString town = joined({text(5), text(6)}, QStringLiteral("/"));
    lines.endereco = joined({street, text(4), town}, QStringLiteral(" - "));
    // Both phones as "telephone / mobile", or just the one present.
    lines.telefone = joined({text(7), text(8)}, QStringLiteral(" / "));
    lines.indicacao = text(9);
    return lines;
}

} // namespace quelvara
