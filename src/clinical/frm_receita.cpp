/*
 * Prescription window built on PatientDocumentWindow. The base constructor supplies the patient,
 * specialist and formatted-text boxes, the patient filter, the record toolbar and the binding to
 * the prescription table. This constructor adds a masked date field and a drug-reference link, and
 * arranges all of them in one layout. "Novo" reaches startNew, which fills the date and specialist
 * on the row the base has just inserted. Printing asks for the paper, builds a PrescriptionPrint
 * from the table's current row and passes the report to show.
 */
#include "clinical/frm_receita.h"

#include "clinical/choosers.h"
#include "clinical/document_lookups.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

// The base receives the prescription table, the RTF column "Prescricao" and the question "Excluir"
// asks. By the time this body runs, the base has created every shared widget placed below.
TFrmReceita::TFrmReceita(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : PatientDocumentWindow(dados, dialogs, dados.TblReceita(), QStringLiteral("Prescricao"),
                            QStringLiteral("posso excluir esta receita?"), parent)
{
    setObjectName(QStringLiteral("TFrmReceita"));
    setWindowTitle(QStringLiteral("Receita"));

    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("EdData"));
    // Two digits, slash, two digits, slash, four digits; unfilled positions show as underscores.
    m_date->setInputMask(QStringLiteral("99/99/9999;_"));
    m_binding->bind(m_date, QStringLiteral("Data"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Paciente"), this), 0, 0);
    fields->addWidget(m_patient, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 2);
    fields->addWidget(m_date, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("Especialista"), this), 1, 0);
    fields->addWidget(m_specialist, 1, 1);
    fields->setColumnStretch(1, 1);

    auto *prescription = new QGroupBox(QStringLiteral("Receita"), this);
    auto *prescriptionLayout = new QVBoxLayout(prescription);
    prescriptionLayout->addWidget(m_text);
    auto *textButtons = new QHBoxLayout;
    textButtons->addWidget(m_formatFont);
    textButtons->addStretch();
    m_drugReference = new QLabel(QStringLiteral("<a href=\"bulario\">Acessar bulário</a>"), this);
    m_drugReference->setObjectName(QStringLiteral("LbBulario"));
    m_drugReference->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The link's href is ignored: any click calls openDrugReference, and nothing happens while it
    // is unset.
    connect(m_drugReference, &QLabel::linkActivated, this, [this] {
        if (openDrugReference)
            openDrugReference();
    });
    textButtons->addWidget(m_drugReference);
    prescriptionLayout->addLayout(textButtons);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filtrar por Paciente"), this));
    filter->addWidget(m_filter, 1);
    filter->addWidget(m_all);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(prescription, 1);
    layout->addLayout(filter);
    layout->addWidget(m_toolbar);
    setReadingOrder({m_patient, m_date, m_specialist, m_text, m_formatFont, m_filter, m_all, m_toolbar});
    resize(900, 620);
}

void TFrmReceita::startNew()
{
    // Runs only after the base's m_table.insert() succeeded, so both values land on the new row:
    // today's date from the data module's clock and the session user's code as specialist.
    m_table.setValue(QStringLiteral("Data"), m_dados.clock().today());
    m_table.setValue(QStringLiteral("Especialista"), m_dados.session().CurrentUserCode);
}

PrescriptionPrint TFrmReceita::printData()
{
    PrescriptionPrint p;
    p.clinic = readClinicData(m_dados);
    // The row stores codes; the patient and specialist codes are turned into a name and a
    // specialist line by lookups.
    p.patient = patientName(m_dados, m_table.value(QStringLiteral("Paciente")).toLongLong());
    p.text = m_table.value(QStringLiteral("Prescricao")).toString();
    p.date = m_table.value(QStringLiteral("Data")).toDate();
    p.specialistLine = specialistLine(m_dados, m_table.value(QStringLiteral("Especialista")).toLongLong());
    return p;
}

void TFrmReceita::print()
{
    // A print needs a row to read: the current one, or one still being edited such as an unsaved
    // new prescription.
    if (!m_table.hasCurrentRow() && !m_table.isEditing())
        return;
    switch (askPaper()) {
    case PaperChoice::None:
        return;
    case PaperChoice::A4: {
        PrescriptionPrint p = printData();
        // Asked only for A4, defaulting to No; a print on own stationery leaves controlled as
        // PrescriptionPrint starts it.
        p.controlled = m_dialogs.question(QStringLiteral("esta receita é controlada?"), DefaultAnswer::No); // decided anew for every print
        show(prescriptionA4(p));
        return;
    }
    case PaperChoice::Proprio:
        // With missing or unusable stationery settings, ownPage has already shown the message and
        // nothing is printed.
        if (const std::optional<PageSetup> page = ownPage(false))
            show(prescriptionOwnStationery(printData(), *page));
        return;
    }
}

} // namespace quelvara
