#pragma once
// The printed dental chart (A4 portrait, 10 mm margins): the chart as painted, a drawing of both
// arches seen from above with the radiograph marks under it, the patient's name, address,
// telephone and referral, and the services noted per tooth under "Tratamentos".
#include "chart/odontogram_store.h"
#include "reports/report_layout.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QSet>

namespace quelvara {

struct OdontogramPrint {
    QImage chart;
    OdontogramStore::PatientLines patient;
    QSet<int> radiographs;                 // teeth with a radiograph
    QList<QPair<int, QString>> treatments; // tooth and its notes, in tooth order
};

ReportLayout odontogramReport(const OdontogramPrint &print);

// The two arches seen from above, upper above lower, one outline per tooth (51.6 × 59.5 mm).
QImage dentalArchesDrawing();

} // namespace quelvara
