#pragma once
// The printed prescription, certificate and attendance declaration, each on A4 (under the clinic's
// letterhead) or on the clinic's own pre-printed stationery (the page from `impresso`, no
// letterhead). Formatted texts are the stored RTF.
#include "reports/clinic_data.h"
#include "reports/page_setup.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QTime>

namespace quelvara {

struct PrescriptionPrint {
    ClinicData clinic;
    QString patient;
    QString text; // RTF
    QDate date;
    QString specialistLine;
    bool controlled = false; // the buyer's and supplier's identification blocks
};
ReportLayout prescriptionA4(const PrescriptionPrint &print);
ReportLayout prescriptionOwnStationery(const PrescriptionPrint &print, const PageSetup &page);

struct CertificatePrint {
    ClinicData clinic;
    QString patient;
    QVariant days;
    QDate date;
    QTime time;
    QString cid;
    QString observations; // RTF
    QString specialistLine;
    QString specialistName;
};
ReportLayout certificateA4(const CertificatePrint &print);
ReportLayout certificateOwnStationery(const CertificatePrint &print, const PageSetup &page);

struct DeclarationPrint {
    ClinicData clinic;
    QString patient;
    QDate date;
    QString period;
    QString reason; // RTF
    QString specialistName;
};
ReportLayout declarationA4(const DeclarationPrint &print);
ReportLayout declarationOwnStationery(const DeclarationPrint &print, const PageSetup &page);

} // namespace quelvara
