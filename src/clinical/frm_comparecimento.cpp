/*
 * Builds the attendance declaration on top of PatientDocumentWindow. The base supplies the table,
 * binding, patient and specialist choosers, the rich text used for "Motivo", the filter and the
 * toolbar. This file adds the period and date fields and lays everything out. It turns the current
 * record into DeclarationPrint for either A4 or the clinic's own stationery.
 */
#include "clinical/frm_comparecimento.h"

#include "clinical/choosers.h"
#include "clinical/document_lookups.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmComparecimento::TFrmComparecimento(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : PatientDocumentWindow(dados, dialogs, dados.TblComparecimento(), QStringLiteral("Motivo"),
                            QStringLiteral("posso excluir este registro?"), parent)
{
    setObjectName(QStringLiteral("TFrmComparecimento"));
    setWindowTitle(QStringLiteral("Declaração de Comparecimento"));
    // Closing the window drops its patient filter.
    m_keepFilterWhenClosed = false;
    // No "Atualizar" here: the bar holds the other buttons.
    if (QPushButton *refresh = m_toolbar->button(RecordToolbar::Atualizar))
        refresh->hide();

    auto *period = new QLineEdit(this);
    period->setObjectName(QStringLiteral("EdPeriodo"));
    m_binding->bind(period, QStringLiteral("Periodo"));
    auto *date = new QLineEdit(this);
    date->setObjectName(QStringLiteral("EdData"));
    // The date accepts digits only in a dd/mm/yyyy shape, and blanks show as "_".
    date->setInputMask(QStringLiteral("99/99/9999;_"));
    m_binding->bind(date, QStringLiteral("Data"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Paciente"), this), 0, 0);
    fields->addWidget(m_patient, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Período"), this), 1, 0);
    fields->addWidget(period, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 2);
    fields->addWidget(date, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Especialista"), this), 2, 0);
    fields->addWidget(m_specialist, 2, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Motivo"), this), 3, 0, Qt::AlignTop);
    fields->addWidget(m_text, 3, 1, 1, 3);
    fields->addWidget(m_formatFont, 4, 3, Qt::AlignRight);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(3, 1);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filtrar por Paciente"), this));
    filter->addWidget(m_filter, 1);
    filter->addWidget(m_all);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(filter);
    layout->addWidget(m_toolbar);
    setReadingOrder({m_patient, period, date, m_specialist, m_text, m_formatFont, m_filter, m_all, m_toolbar});
    resize(820, 560);
}

QLineEdit *TFrmComparecimento::edit(const QString &field) const
{
    // Looks widgets up by object name. For example, edit("Periodo") finds EdPeriodo, and an
    // unknown field gives null.
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

DeclarationPrint TFrmComparecimento::printData()
{
    DeclarationPrint p;
    p.clinic = readClinicData(m_dados);
    // Patient and specialist are stored as codes and turned into names here. The values come from
    // the current row, or from the edit buffer during an edit.
    p.patient = patientName(m_dados, m_table.value(QStringLiteral("Paciente")).toLongLong());
    p.date = m_table.value(QStringLiteral("Data")).toDate();
    p.period = m_table.value(QStringLiteral("Periodo")).toString();
    p.reason = m_table.value(QStringLiteral("Motivo")).toString();
    p.specialistName = specialistName(m_dados, m_table.value(QStringLiteral("Especialista")).toLongLong());
    return p;
}

void TFrmComparecimento::print()
{
    // Nothing to print when there is no current row and no edit in progress.
    if (!m_table.hasCurrentRow() && !m_table.isEditing())
        return;
    switch (askPaper()) {
    // The paper question was cancelled.
    case PaperChoice::None:
        return;
    case PaperChoice::A4:
        show(declarationA4(printData()));
        return;
    case PaperChoice::Proprio:
        // The declaration takes the six settings as they are, zero included.
        if (const std::optional<PageSetup> page = ownPage(true))
            show(declarationOwnStationery(printData(), *page));
        return;
    }
}

} // namespace quelvara
