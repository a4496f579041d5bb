/*
 * Builds the birthdays dialog: the active or inactive and pending radio groups, two month boxes,
 * and the preview and print buttons. Both buttons go through birthdays. It turns the widgets into
 * patient criteria, fills SqlCartas with the matching patients in name order, and hands those rows
 * to the birthday report. The report then goes to the destinations the constructor set up.
 */
#include "mailing/frm_aniversariantes.h"

#include "data/dm_dados.h"
#include "mailing/mailing_reports.h"
#include "mailing/patient_filter_box.h"
#include "mailing/window_colours.h"
#include "reports/data_rows.h"
#include "widgets/dialog_service.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmAniversariantes::TFrmAniversariantes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmAniversariantes"));
    setWindowTitle(QStringLiteral("Relatório de Aniversariantes"));
    mailing::paintBackground(this, mailing::SkyBlue);

    auto *filter = new QGroupBox(QStringLiteral("Filtro"), this);
    // The radio buttons come from a shared helper; the dialog keeps pointers to them because the
    // criteria and the accessors read them.
    const PatientStatusGroups status = newPatientStatusGroups(filter);
    m_ativos = status.ativos;
    m_inativos = status.inativos;
    m_sim = status.sim;
    m_nao = status.nao;

    auto *months = new QGroupBox(QStringLiteral("Aniversariantes"), filter);
    auto *monthsLayout = new QHBoxLayout(months);
    monthsLayout->addWidget(new QLabel(QStringLiteral("Do mês"), months));
    m_doMes = newMonthBox(months, QStringLiteral("EdDoMes"));
    monthsLayout->addWidget(m_doMes);
    monthsLayout->addSpacing(16);
    monthsLayout->addWidget(new QLabel(QStringLiteral("Até mês"), months));
    m_ateMes = newMonthBox(months, QStringLiteral("EdAteMes"));
    monthsLayout->addWidget(m_ateMes);
    monthsLayout->addStretch();

    auto *filterLayout = new QHBoxLayout(filter);
    filterLayout->addWidget(status.patients);
    filterLayout->addWidget(status.pending);
    filterLayout->addWidget(months);

    auto *visualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    visualizar->setObjectName(QStringLiteral("BtVisualizar"));
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("BtImprimir"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {visualizar, imprimir}) {
        // Neither button becomes the dialog's default, so pressing Enter in a month box does not
        // start a report.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(visualizar, &QPushButton::clicked, this, &TFrmAniversariantes::visualizar);
    connect(imprimir, &QPushButton::clicked, this, &TFrmAniversariantes::imprimir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed border

    outputs = ReportDestinations::standard(this, dialogs);
}

ReportDocument TFrmAniversariantes::birthdays()
{
    PatientCriteria criteria;
    // Active patients are wanted unless "inativos" is checked, and pending patients are ignored
    // unless "não" is checked.
    criteria.ativos = !m_inativos->isChecked();
    criteria.ignorarPendentes = !m_nao->isChecked();
    bool ok = false;
    // A month is used only when its text reads as a whole number, so " 3 " gives 3. Blank or other
    // text leaves that end of the range unset, and no range check is made here.
    if (const int month = m_doMes->text().trimmed().toInt(&ok); ok)
        criteria.mesDe = month;
    if (const int month = m_ateMes->text().trimmed().toInt(&ok); ok)
        criteria.mesAte = month;
    QueryObject &selected = m_dados.SqlCartas();
    // If the selection fails, the query is closed and the message is shown, and the report is then
    // built from the closed query.
    if (!selecaopacientes(selected, criteria, SelectionBase::EveryPatient, SelectionOrder::ByName, birthdayColumns())) {
        selected.close();
        m_dialogs.message(QString::fromUtf8(FiltroFalhou));
    }
    // The shared pointer travels with the document, which keeps the rows alive for as long as the
    // report uses the plain pointer.
    auto patients = std::make_shared<QueryRows>(selected);
    return ReportDocument::paged(birthdayReport(ClinicData::load(m_dados.runner()), patients.get()), patients);
}

void TFrmAniversariantes::visualizar()
{
    outputs.preview(birthdays());
}

void TFrmAniversariantes::imprimir()
{
    outputs.print(birthdays());
}

} // namespace quelvara
