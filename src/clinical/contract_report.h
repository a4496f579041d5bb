#pragma once
// The printed contract (A4 portrait, 10 mm margins, Verdana 8, headings bold and underlined, each
// block framed on its sides): letterhead, number, the contracted clinic and its professional, the
// contracting patient, the guardian, period and amounts, clauses, and the closing with signatures.
#include "reports/clinic_data.h"
#include "reports/report_layout.h"

#include <QVariantMap>

namespace quelvara {

class TDmDados;

struct ContractPrint {
    ClinicData clinic;
    QVariantMap contract;   // the columns of contrato
    QVariantMap patient;    // of pacientes
    QVariantMap specialist; // of especialistas
};

// The patient and the specialist of the contract's row, and the clinic.
ContractPrint contractPrint(TDmDados &dados, const QVariantMap &contract);

ReportLayout contractReport(const ContractPrint &print);

} // namespace quelvara
