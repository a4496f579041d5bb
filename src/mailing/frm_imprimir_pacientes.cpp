/*
 * Builds the "Impressão Pacientes" dialog and, on OK, turns its choices into a
 * PatientReportSelection, opens a stream of report rows with it and hands the laid-out list to the
 * standard report preview. A code range is read only when "Intervalo de" is chosen, and a status
 * filter only when "Apenas" is ticked; otherwise the selection keeps its defaults. Bad range input
 * or an error on the first row stops with a message before any preview opens.
 */
#include "mailing/frm_imprimir_pacientes.h"

#include "data/dm_dados.h"
#include "mailing/mailing_reports.h"
#include "mailing/patient_filter_box.h"
#include "patients/patient_report_rows.h"
#include "widgets/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// Shown when either end of the code range does not read as a whole number.
constexpr auto Incorretos = "parâmetros incorretos";

} // namespace

TFrmImprimirPacientes::TFrmImprimirPacientes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmImprimirPacientes"));
    setWindowTitle(QStringLiteral("Impressão Pacientes"));

    auto *codes = new QGroupBox(QStringLiteral("Código dos pacientes"), this);
    m_todos = new QRadioButton(QStringLiteral("Todos Pacientes"), codes);
    m_todos->setObjectName(QStringLiteral("RbTodos"));
    m_todos->setChecked(true);
    m_intervalo = new QRadioButton(QStringLiteral("Intervalo de"), codes);
    m_intervalo->setObjectName(QStringLiteral("RbIntervalo"));
    m_de = newCodeBox(codes, QStringLiteral("EdDe"));
    auto *a = new QLabel(QStringLiteral("a"), codes);
    m_ate = newCodeBox(codes, QStringLiteral("EdAte"));
    auto *codesLayout = new QGridLayout(codes);
    codesLayout->addWidget(m_todos, 0, 0, 1, 4);
    codesLayout->addWidget(m_intervalo, 1, 0);
    codesLayout->addWidget(m_de, 1, 1);
    codesLayout->addWidget(a, 1, 2);
    codesLayout->addWidget(m_ate, 1, 3);
    codesLayout->setColumnStretch(4, 1);
    // Typing a range chooses it.
    for (QLineEdit *box : {m_de, m_ate})
        connect(box, &QLineEdit::textEdited, m_intervalo, [this] { m_intervalo->setChecked(true); });

    m_apenas = new QCheckBox(QStringLiteral("Apenas"), this);
    m_apenas->setObjectName(QStringLiteral("CkApenas"));
    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("CbApenas"));
    // The item order is relied on by ok(): index 0 maps to Active, 1 to Inactive, and any other
    // index to Pending.
    m_situacao->addItems(
        {QStringLiteral("Pacientes Ativos"), QStringLiteral("Pacientes Inativos"), QStringLiteral("Pacientes com Pendências")});
    auto *only = new QHBoxLayout;
    only->addWidget(m_apenas);
    only->addWidget(m_situacao);
    only->addStretch();

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("BtOk"));
    okButton->setDefault(true); // Enter in a box prints
    connect(okButton, &QPushButton::clicked, this, &TFrmImprimirPacientes::ok);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(codes);
    layout->addLayout(only);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Of these destinations ok() uses only the preview.
    outputs = ReportDestinations::standard(this, dialogs);
}

void TFrmImprimirPacientes::ok()
{
    PatientReportSelection selection;
    if (m_intervalo->isChecked()) {
        // toLongLong leaves these false for empty or non-numeric text, such as "" or "12a", and
        // either one rejects the whole range.
        bool first = false;
        bool last = false;
        selection.codeFrom = m_de->text().trimmed().toLongLong(&first);
        selection.codeTo = m_ate->text().trimmed().toLongLong(&last);
        if (!first || !last) {
            m_dialogs.message(QString::fromUtf8(Incorretos));
            return;
        }
    }
    if (m_apenas->isChecked()) {
        using Only = PatientReportSelection::Only;
        // Without "Apenas" ticked, selection.only keeps its default and every status is listed.
        selection.only = m_situacao->currentIndex() == 0 ? Only::Active : m_situacao->currentIndex() == 1 ? Only::Inactive : Only::Pending;
    }
    // The list is laid out while the preview is open, from rows that stream from the server.
    auto rows = std::make_shared<PatientReportRows>(m_dados.connectionSettings(), selection);
    // Reading the first row here brings a connection or query error to light before the preview
    // opens; on an error only the message is shown.
    rows->first();
    if (!rows->error().isEmpty()) {
        m_dialogs.message(rows->error());
        return;
    }
    outputs.preview(ReportDocument::paged(patientListReport(ClinicData::load(m_dados.runner()), rows.get()), rows));
}

} // namespace quelvara
