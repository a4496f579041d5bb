#pragma once
// The printed patient sheet: the clinic's letterhead once at the top, then for each patient a block
// with the registry data, the photo and the age, followed by one line per plan (a line with empty
// values when the patient has none). A4 portrait, 10 mm margins.
#include "reports/clinic_data.h"
#include "reports/report.h"

#include <QDate>
#include <functional>

namespace quelvara {

class QueryObject;
class RowSource;

struct PatientSheetInput {
    ClinicData clinic;
    RowSource *patients = nullptr; // rows with the columns of pacientes
    bool everyRow = false;         // every row from the first, or only the row where it stands
    QueryObject *plans = nullptr;  // SqlPacConv: narrowed to each patient before its plan lines
    QDate today;                   // for the ages
    // The texts of the fixed labels as the clinic's relabelling file renames them.
    std::function<QString(const QString &)> caption = [](const QString &text) { return text; };
};

Report patientSheet(const PatientSheetInput &input);

} // namespace quelvara
