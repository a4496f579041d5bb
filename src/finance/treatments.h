#pragma once
// The treatment's rules on the shared data: its value kept in step with its service lines, the
// lines added, removed and marked done, the deletion of a treatment with its instalments, the
// procedure voucher and the treatment as it prints.
#include "domain/money.h"
#include "reports/report_layout.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace quelvara {
class TDmDados;
struct ClinicData;
} // namespace quelvara

namespace quelvara::finance {

// The most a service line's quantity can be.
inline constexpr qint64 MaximumTreatmentQuantity = 99999;

struct TreatmentPrint {
    QString code;
    QString treatment;
    QString patient;
    QString specialist;
    QDate start;
    QDate end;
    Money value;
    Money discount;
    Money total;
    bool finished = false;
    struct Line {
        QString service;
        Money unitValue;
        QString quantity;
        Money total;
        bool done = false;
    };
    QList<Line> lines;
};
ReportLayout treatmentReport(const ClinicData &clinic, const TreatmentPrint &treatment);

// The procedure voucher's plain lines, signed by the patient.
QStringList procedureVoucher(const QString &clinicName, const QString &patientName, const QDateTime &now);

class Treatments {
public:
    explicit Treatments(TDmDados &dados);

    // The line list (SqlTratamentoServicos) of the current treatment, open lines first.
    void openLines();
    // carrega: the lines read again; Valor := their totals added up, Total := Valor − Desconto,
    // saved when that changed anything or the treatment was being edited. Failures are ignored.
    void load();

    // Adds a line of the service with its price and a whole quantity, not done. False (nothing
    // added) when there is no saved treatment, no such service or the quantity is not from 1 to
    // MaximumTreatmentQuantity.
    bool addService(qlonglong serviceCode, qint64 quantity);
    enum class LineResult { Done, NotFound, Failed };
    LineResult removeLine(qlonglong lineCode);
    LineResult markDone(qlonglong lineCode);

    // Deletes every instalment of the current treatment and then the treatment, in one
    // transaction (its service lines and its cash-book entries stay). False, with nothing
    // deleted, on failure.
    bool deleteTreatment(QString *error = nullptr);

    // The current treatment's patient (code and name).
    qlonglong patientCode();
    TreatmentPrint printData();

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
