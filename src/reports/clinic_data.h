#pragma once

#include <QByteArray>
#include <QString>

class QSqlRecord;

namespace quelvara {

class SqlRunner;

// The clinic's own data (the one row of table `dados`) as printed documents show it.
struct ClinicData {
    QString nome;
    QString endereco;
    QString bairro;
    QString complemento;
    QString cep;
    QString cidade;
    QString uf;
    QString telefone;
    QString fax;
    QString cnpj;
    QString ie;
    QString site;
    QString email;
    QString munIbge;
    QString ans;
    QString ibge;
    QByteArray logo; // the picture's bytes (JPEG), empty for none

    // From a row of `dados`; columns are found by name, missing ones stay empty.
    static ClinicData fromRecord(const QSqlRecord &record);
    // The clinic's row as it is now; empty when it cannot be read.
    static ClinicData load(const SqlRunner &sql);

    friend bool operator==(const ClinicData &, const ClinicData &) = default;
};

} // namespace quelvara
