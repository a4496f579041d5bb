#pragma once
// The printed plan list: the clinic's letterhead, then each plan with its address, phone, company
// and agency numbers, followed by its procedures and the value the plan pays for each.
#include "reports/clinic_data.h"
#include "reports/report.h"

namespace quelvara {

class RowSource;
class TableObject;

// plans: rows of convenios; procedures: the indices table object, narrowed to each plan before
// its lines print.
Report planList(const ClinicData &clinic, RowSource &plans, TableObject &procedures);

} // namespace quelvara
