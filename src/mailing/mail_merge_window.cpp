/*
 * Base dialog for the letters, e-mail and envelopes windows. It owns the patient filter, runs the
 * patient selection into the shared SqlCartas query with the window's base and columns, and starts
 * campaigns from the same criteria. The filter's choices are reloaded every time the window is
 * shown.
 */
#include "mailing/mail_merge_window.h"

#include "data/dm_dados.h"
#include "mailing/campaign.h"
#include "mailing/window_colours.h"
#include "widgets/dialog_service.h"

#include <QPushButton>

namespace quelvara {

MailMergeWindow::MailMergeWindow(TDmDados &dados, DialogService &dialogs, SelectionBase base, QStringList columns,
                                 QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_base(base)
    , m_columns(std::move(columns))
    , m_filter(new PatientFilterBox(this))
{
    mailing::paintBackground(this, mailing::SkyBlue);
    outputs = ReportDestinations::standard(this, dialogs);
}

QPushButton *MailMergeWindow::newButton(const QString &caption, const QString &objectName)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

void MailMergeWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloading on each show brings in specialists and plans added since the last time.
    m_filter->setChoices(specialistChoices(m_dados.runner()), planChoices(m_dados.runner()));
}

bool MailMergeWindow::select(SelectionOrder order)
{
    const std::optional<PatientCriteria> criteria = m_filter->criteria();
    // Filter input that yields no criteria and a failed selection both take the failure path
    // below.
    if (criteria && selecaopacientes(m_dados.SqlCartas(), *criteria, m_base, order, m_columns))
        return true;
    // Closing leaves SqlCartas empty, so that nothing reads a partial or earlier result.
    m_dados.SqlCartas().close();
    m_dialogs.message(QString::fromUtf8(FiltroFalhou));
    return false;
}

void MailMergeWindow::createCampaign()
{
    // The criteria pass as an optional that may be empty; quelvara::createCampaign deals with that
    // case.
    quelvara::createCampaign(m_dados, m_dialogs, m_filter->criteria(), m_base, this);
}

} // namespace quelvara
