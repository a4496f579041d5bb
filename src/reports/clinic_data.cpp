/*
 * Reads the clinic's single row of `dados` into a ClinicData, by column name, through the SQL
 * runner.
 */
#include "reports/clinic_data.h"

#include "data/sql_runner.h"
#include "domain/postal_address.h"

#include <QSqlRecord>
#include <QVariant>

namespace quelvara {

ClinicData ClinicData::fromRecord(const QSqlRecord &record)
{
    // Absent columns give an empty string instead of an error; present values lose surrounding
    // spaces.
    auto text = [&record](const char *column) {
        const int index = record.indexOf(QLatin1String(column));
        return index < 0 ? QString() : record.value(index).toString().trimmed();
    };
    ClinicData clinic;
    clinic.nome = text("Nome");
    clinic.endereco = text("Endereco");
    clinic.bairro = text("Bairro");
    clinic.complemento = text("Complemento");
    // The postcode is stored in the form cepText gives it.
    clinic.cep = cepText(text("Cep"));
    clinic.cidade = text("Cidade");
    clinic.uf = text("Uf");
    clinic.telefone = text("Telefone");
    clinic.fax = text("Fax");
    clinic.cnpj = text("Cnpj");
    clinic.ie = text("Ie");
    clinic.site = text("Site");
    clinic.email = text("Email");
    clinic.munIbge = text("MunIbge");
    clinic.ans = text("Ans");
    clinic.ibge = text("IBGE");
    // The logo is read as raw bytes, untrimmed.
    if (const int logo = record.indexOf(QStringLiteral("Logo")); logo >= 0)
        clinic.logo = record.value(logo).toByteArray();
    return clinic;
}

ClinicData ClinicData::load(const SqlRunner &sql)
{
    auto row = sql.run(QStringLiteral("SELECT * FROM `dados` LIMIT 1"));
    // A failed statement or an empty table both yield an all-empty ClinicData.
    return row && row->next() ? fromRecord(row->record()) : ClinicData();
}

} // namespace quelvara
