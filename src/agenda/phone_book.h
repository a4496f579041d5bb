#pragma once
// The phone book's card (table agendatelefonica) as printed: A4 portrait, the clinic's letterhead,
// then the card's code, name, address, five phones and e-mail.
#include "reports/clinic_data.h"
#include "reports/report_layout.h"

#include <QString>
#include <QStringList>

namespace quelvara {

class TableObject;

struct PhoneCard {
    QString codigo;
    QString nome;
    QString endereco;
    QString bairro;
    QString complemento;
    QString cidade;
    QString cep;
    QStringList telefones; // Telefone1 to Telefone5
    QString email;
};

// The card the table stands on; empty texts when it stands on none.
PhoneCard phoneCardOf(TableObject &agendaTelefonica);

ReportLayout phoneCardReport(const ClinicData &clinic, const PhoneCard &card);

} // namespace quelvara
