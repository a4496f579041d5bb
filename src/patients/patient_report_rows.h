#pragma once
// The rows of the patient list report ("Impressão Pacientes"): the patients in name order, all of
// them or a range of codes, optionally only the active, inactive or pending ones — read by one
// statement whose rows stream from the server as the report walks them.
#include "reports/streamed_rows.h"

#include <QString>

#include <optional>

namespace quelvara {

struct PatientReportSelection {
    std::optional<qlonglong> codeFrom; // both or neither
    std::optional<qlonglong> codeTo;
    enum class Only { Every, Active, Inactive, Pending } only = Only::Every;
};

class PatientReportRows final : public StreamedRows {
public:
    PatientReportRows(ConnectionSettings settings, const PatientReportSelection &selection);

    // The statement the rows come from (its values are numbers written into it: codes and flags).
    static QString statement(const PatientReportSelection &selection);
};

} // namespace quelvara
