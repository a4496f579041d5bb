#pragma once
// "Criar campanha" of the letters, e-mail and envelopes windows: the patients the filter selects
// become a campaign, one row of `campanhas` per patient, written together or not at all.
#include "data/audit_log.h"
#include "mailing/patient_selection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class QWidget;

namespace quelvara {

class DialogService;
class TDmDados;
class WorkContext;

// The window's "Criar campanha": asks whether to go on, asks the campaign's name, first and last
// day, and writes the rows of the patients selected, in name order, off the interface thread
// ("Cancelar" writes nothing). criteria is nothing when the filter's boxes cannot be read.
void createCampaign(TDmDados &dados, DialogService &dialogs, const std::optional<PatientCriteria> &criteria, SelectionBase base,
                    QWidget *parent = nullptr);

// What writing a campaign needs, read on the interface thread: written then on any connection.
struct CampaignPlan {
    QString name; // cut to the column's width
    QDate first;
    QDate last;
    SelectionStatement selection; // the patients, in name order
    AuditLines lines;             // TblCampanhas' save lines
    QDateTime now;                // the date and time of the lines
};

// Nothing, with the reason in error, when TblCampanhas' lines cannot be written set-based.
std::optional<CampaignPlan> campaignPlan(TDmDados &dados, const PatientCriteria &criteria, SelectionBase base,
                                         const QString &name, const QDate &first, const QDate &last, QString *error = nullptr);

// The rows of the campaign in one INSERT … SELECT, in the patients' name order.
SelectionStatement campaignRowsStatement(const CampaignPlan &plan);

// One transaction: the rows in one INSERT … SELECT, then their audit lines in another (the lines
// the table object's save hook writes for each row). The end of `campanhas` is locked first, so
// that the rows above the last code are this campaign's. False with the server's message when
// anything fails or the work is cancelled: nothing is kept. written gets the number of rows.
bool writeCampaign(const WorkContext &context, const CampaignPlan &plan, QString &error, int *written = nullptr);

} // namespace quelvara
