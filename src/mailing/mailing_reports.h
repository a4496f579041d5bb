#pragma once
// The printed output of the mail merge and lists: one letter per patient, one envelope per
// patient, the birthday list and the patients' contact list.
#include "reports/clinic_data.h"
#include "reports/report.h"

#include <QTextDocument>
#include <memory>

namespace quelvara {

class RowSource;

// A4 portrait: the clinic's letterhead on every page, then per patient, on a page of its own, the
// name (bold, underlined) and the letter's text with its formatting.
Report letterReport(const ClinicData &clinic, RowSource *patients, std::shared_ptr<const QTextDocument> letter);

// A page of the envelope's size (millimetres) per patient: the clinic as sender at the top left,
// the patient's postal address below.
Report envelopeReport(const ClinicData &clinic, RowSource *patients, int widthMm, int heightMm);

// A4 portrait: the letterhead on every page, the column titles, and one line per patient with the
// date of birth.
Report birthdayReport(const ClinicData &clinic, RowSource *patients);

// A4 portrait: the clinic's data once, then a framed block per patient with address, phones and
// e-mail.
Report patientListReport(const ClinicData &clinic, RowSource *patients);

} // namespace quelvara
