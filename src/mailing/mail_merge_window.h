#pragma once
// What the letters, e-mail and envelopes windows share: the group "Filtro", the patient selection
// into SqlCartas with its failure message, "Criar campanha", and where their reports go.
#include "mailing/patient_filter_box.h"
#include "mailing/report_destinations.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace quelvara {

class DialogService;
class TDmDados;

class MailMergeWindow : public QDialog {
    Q_OBJECT
public:
    PatientFilterBox *filterBox() const { return m_filter; }

    ReportDestinations outputs;

public Q_SLOTS:
    // "Criar campanha".
    void createCampaign();

protected:
    // columns: what the window reads of the selected patients.
    MailMergeWindow(TDmDados &dados, DialogService &dialogs, SelectionBase base, QStringList columns, QWidget *parent);

    // Selects the patients into SqlCartas; on failure says so (SqlCartas then reads as empty).
    bool select(SelectionOrder order);
    // A push button that Enter in a field never presses.
    QPushButton *newButton(const QString &caption, const QString &objectName);
    void showEvent(QShowEvent *event) override;

    TDmDados &m_dados;
    DialogService &m_dialogs;

private:
    SelectionBase m_base;
    QStringList m_columns;
    PatientFilterBox *m_filter;
};

} // namespace quelvara
