#pragma once
// The clinic's own data (the one row of `dados`) for the printouts of the appointment book's
// tests: accents in its texts and a drawn logo.
#include "report_test_support.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QTest>

namespace quelvara::test {

inline bool fillClinicRow(TestDatabase &db)
{
    const ClinicData clinic = testing::sampleClinic();
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("UPDATE dados SET Nome = ?, Endereco = ?, Bairro = ?, Complemento = ?, Cep = ?, Cidade = ?, "
                             "Uf = ?, Telefone = ?, Fax = ?, Cnpj = ?, Ie = ?, Site = ?, Email = ?, Logo = ?"));
    for (const QVariant &value :
         QVariantList{clinic.nome, clinic.endereco, clinic.bairro, clinic.complemento, clinic.cep, clinic.cidade, clinic.uf,
                      clinic.telefone, clinic.fax, clinic.cnpj, clinic.ie, clinic.site, clinic.email, testing::sampleLogoJpeg()})
        q.addBindValue(value);
    return q.exec() && q.numRowsAffected() == 1;
}

} // namespace quelvara::test
