#pragma once
// The printed clinical record, exam result and full patient record (A4 portrait, 10 mm margins,
// Verdana 8, labels bold), and what they read: one patient's row, plans and specialists, and for
// the full record the patient's certificates, prescriptions, exams and record text.
#include "reports/clinic_data.h"
#include "reports/report_document.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace quelvara {

class TDmDados;

struct PatientPrintData {
    QVariantMap patient; // the columns of pacientes
    struct Plan {
        QString name;
        QString membership;
    };
    QList<Plan> plans;       // by plan name
    QStringList specialists; // by name
    // The printed captions as the clinic words them (campos.properties, for the windows that
    // relabel their own captions); unchanged by default.
    std::function<QString(const QString &)> caption = [](const QString &text) { return text; };
};
PatientPrintData readPatientPrintData(TDmDados &dados, qlonglong patient);

// "Imprimir Prontuário": the patient's data framed, then the record text justified.
ReportLayout clinicalRecordReport(const PatientPrintData &patient, const QString &recordRtf, const QDate &today);
// "Imprimir Resultado": the patient's data (shorter), then the result text.
ReportLayout examResultReport(const PatientPrintData &patient, const QString &resultRtf);

struct FullRecord {
    ClinicData clinic;
    PatientPrintData patient;
    QList<QVariantMap> certificates;  // atestados: Data, Dias, Cid, Prescricao
    QList<QVariantMap> prescriptions; // receitas: Data, Prescricao
    QList<QVariantMap> exams;         // exames: Data, Procedimento_Exame, Realizado, Resultado
    QString record;                   // prontuario.Prontuario
};
FullRecord readFullRecord(TDmDados &dados, qlonglong patient);
// The report of TFrmRelatorioProntuario: letterhead, patient block, plans, certificates,
// prescriptions and exams (an empty block for a kind without rows), the record text at the end.
ReportDocument fullRecordReport(const FullRecord &record, const QDate &today);

} // namespace quelvara
