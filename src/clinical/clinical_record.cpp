/*
 * Opens a patient's clinical record on the data module's `prontuario` table, and answers the exam
 * name's completion and price from `servicos_geral` through direct queries. openClinicalRecord
 * first narrows the table to the patient and returns at once when a row shows. Only an empty
 * result leads to the locked check-and-insert in a transaction; after the commit the table is
 * narrowed again, so it reads the saved row. Both service lookups lower-case the text, compare it
 * under a binary collation, and give nothing on empty input, a failed query or no matching row.
 */
#include "clinical/clinical_record.h"

#include "data/dm_dados.h"
#include "data/filter.h"
#include "data/transaction.h"

#include <QSqlQuery>

namespace quelvara {

bool openClinicalRecord(TDmDados &dados, qlonglong patient, QString *error)
{
    TableObject &records = dados.TblProntuario();
    // Stores the given reason, or the table's last error when the reason is empty, and always
    // returns false, so each failure path is a single return.
    const auto fail = [error, &records](const QString &why) {
        if (error)
            *error = why.isEmpty() ? records.lastError() : why;
        return false;
    };
    const Filter ofPatient = Filter::equals(QStringLiteral("Paciente"), patient);
    // A row still being edited is discarded, not saved, before the table is narrowed to this
    // patient.
    if (records.isEditing())
        records.cancel();
    if (!records.setFilter(ofPatient))
        return fail({});
    // A record already present needs no transaction or lock.
    if (!records.isEmpty())
        return true;

    const SqlRunner &sql = dados.runner();
    QString why;
    Transaction transaction(sql, &why);
    if (!transaction.isOpen())
        return fail(why);
    // The patient's row, locked: a second station opening the same record waits here and then
    // finds the row the first one made.
    auto locked = sql.run(QStringLiteral("SELECT `Codigo` FROM `pacientes` WHERE `Codigo` = ? FOR UPDATE"), {patient}, &why);
    // The count runs only when the lock query succeeded. Otherwise existing stays empty and the
    // failure carries the lock query's reason in why.
    auto existing = locked ? sql.run(QStringLiteral("SELECT COUNT(*) FROM `prontuario` WHERE `Paciente` = ?"), {patient}, &why)
                           : std::nullopt;
    if (!existing || !existing->next())
        return fail(why);
    // Zero means there is still no row after waiting on the lock. A nonzero count means another
    // station made it meanwhile, so only the commit remains.
    if (existing->value(0).toLongLong() == 0) {
        if (!records.append() || !records.setValue(QStringLiteral("Paciente"), patient) ||
            !records.setValue(QStringLiteral("Especialista"), dados.session().CurrentUserCode) || !records.post()) {
            why = records.lastError();
            // Cancelling after a failed append, setValue or post keeps the table out of insert
            // mode; the reason is read before the cancel.
            records.cancel();
            return fail(why);
        }
    }
    // After a failed commit the table is narrowed again, so it reads what the server holds.
    if (!transaction.commit(&why)) {
        records.setFilter(ofPatient);
        return fail(why);
    }
    // The last narrowing re-reads the table. An empty result, even after a good commit, counts as
    // failure with the table's last error.
    return records.setFilter(ofPatient) && !records.isEmpty() ? true : fail({});
}

std::optional<QString> serviceCompletion(TDmDados &dados, const QString &typed)
{
    // Empty text gives no completion rather than the first service of the whole list.
    if (typed.isEmpty())
        return std::nullopt;
    // Lower case against lower case, character for character (an accent is not its plain letter).
    auto q = dados.runner().run(QStringLiteral("SELECT `Servico` FROM `servicos_geral` "
                                               "WHERE LOWER(`Servico`) COLLATE utf8mb4_bin LIKE ? "
                                               "ORDER BY `Servico`, `Codigo` LIMIT 1"),
                                {likePattern(typed.toLower(), true)});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toString();
}

std::optional<double> servicePrice(TDmDados &dados, const QString &name)
{
    // A name of only spaces gives no price, but the comparison itself uses the name untrimmed.
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // Among services with the same name, the one with the lowest Codigo sets the price.
    auto q = dados.runner().run(QStringLiteral("SELECT `Valor` FROM `servicos_geral` "
                                               "WHERE LOWER(`Servico`) COLLATE utf8mb4_bin = ? ORDER BY `Codigo` LIMIT 1"),
                                {name.toLower()});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toDouble();
}

} // namespace quelvara
