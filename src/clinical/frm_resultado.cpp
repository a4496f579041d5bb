/*
 * Dialog editing the "Resultado" RTF column of the exams table's current row, through a
 * FieldBinding over TblExames. Each opening reloads the template list and refreshes the binding,
 * so the box shows whichever exam the table is on. Choosing a template puts the exam in editing
 * and overwrites its result with the template's text. "Formatar Fonte" changes the font at the
 * cursor, and printing builds a result report with the patient passed to the constructor. Every
 * close passes through done, which asks about pending edits and keeps the dialog open when saving
 * fails.
 */
#include "clinical/frm_resultado.h"

#include "clinical/choosers.h"
#include "clinical/clinical_reports.h"
#include "clinical/clinical_text.h"
#include "clinical/patient_document_window.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "reports/report_preview.h"
#include "reports/rich_text.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/relabelling.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quelvara {

// patient is used only for the printed header; the exam shown and edited is the current row of
// TblExames.
TFrmResultado::TFrmResultado(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_patient(patient)
    , m_binding(new FieldBinding(dados.TblExames(), this))
{
    setObjectName(QStringLiteral("TFrmResultado"));
    setWindowTitle(QStringLiteral("Resultado"));
    m_template = new CodeChooser(this);
    m_template->setObjectName(QStringLiteral("CbModelo"));
    connect(m_template, &CodeChooser::chosen, this, &TFrmResultado::carregarModelo);
    m_result = new RichTextBox(this);
    m_result->setObjectName(QStringLiteral("EdResultado"));
    m_result->bind(*m_binding, QStringLiteral("Resultado"));
    // When the stored RTF does not close its groups, the box shows it read-only and reports it
    // through this message.
    m_result->onDamaged = [this](const QString &message) { m_dialogs.message(message); };
    auto *font = windowButton(QStringLiteral("Formatar Fonte"), QStringLiteral("BtFormatarFonte"), this);
    connect(font, &QPushButton::clicked, this, &TFrmResultado::formatarFonte);
    auto *print = windowButton(QStringLiteral("Imprimir Resultado"), QStringLiteral("BtImprimirResultado"), this);
    connect(print, &QPushButton::clicked, this, &TFrmResultado::imprimirResultado);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Carregar de modelo"), this));
    top->addWidget(m_template, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(font);
    buttons->addStretch();
    buttons->addWidget(print);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Resultado"), this));
    layout->addWidget(m_result, 1);
    layout->addLayout(buttons);
    setReadingOrder({m_template, m_result, font, print});
    resize(820, 600);
}

void TFrmResultado::showEvent(QShowEvent *event)
{
    // The chooser's list is reloaded on every opening and reset to code 0, so it starts with no
    // template selected.
    m_template->setChoices(choicesByName(m_dados, QStringLiteral("resultados_modelos")));
    m_template->setCode(0);
    m_binding->refresh();
    QDialog::showEvent(event);
}

void TFrmResultado::carregarModelo(qlonglong templateCode)
{
    TableObject &exams = m_dados.TblExames();
    // Code 0 is the empty choice. edit() is tried only when the exam is not already in editing,
    // and an exam that refuses it keeps its result.
    if (templateCode == 0 || !(exams.isEditing() || exams.edit()))
        return; // an exam that cannot be edited keeps its result
    // A failed query or a missing template returns with the exam left in editing and its result
    // unchanged.
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Conteudo` FROM `resultados_modelos` WHERE `Codigo` = ? LIMIT 1"),
                                  {templateCode});
    if (!q || !q->next())
        return;
    // The template's plain text, as the result's formatted text.
    QTextDocument document;
    // The box's default font is used, so the converted text looks like text typed in the box.
    document.setDefaultFont(m_result->document()->defaultFont());
    document.setPlainText(q->value(0).toString());
    // The value is written to the table row rather than to the box.
    exams.setValue(QStringLiteral("Resultado"), richtext::toRtf(document));
}

void TFrmResultado::formatarFonte()
{
    QTextCursor cursor = m_result->textCursor();
    // The font dialog starts from the font at the cursor; a cancelled dialog returns nothing and
    // nothing changes.
    const std::optional<QFont> font = m_dialogs.font(cursor.charFormat().font());
    if (!font)
        return;
    applyFont(cursor, *font);
    m_result->setTextCursor(cursor);
}

void TFrmResultado::imprimirResultado()
{
    // The printed result words its captions as the window does (campos.properties).
    PatientPrintData patient = readPatientPrintData(m_dados, m_patient);
    // The Relabelling is built once from the installation's settings and captured by value; the
    // report calls this function for each caption it prints.
    patient.caption = [relabelling = Relabelling::forInstallation(m_dados.settings())](const QString &text) {
        return relabelling.caption(text);
    };
    const ReportLayout layout = examResultReport(patient, m_dados.TblExames().value(QStringLiteral("Resultado")).toString());
    if (preview)
        preview(layout);
    else
        showPreview(layout, this);
}

// Qt routes accept and reject through done, so this covers every way the dialog closes. Answering
// Yes with a failing post keeps the dialog open, and shows the error only when failureConcernsUser
// says so. Answering No cancels the edit.
void TFrmResultado::done(int result)
{
    TableObject &exams = m_dados.TblExames();
    if (exams.isEditing()) {
        if (m_dialogs.question(QStringLiteral("deseja que eu salve as alterações no resultado do exame do paciente?"), DefaultAnswer::Yes)) {
            if (!exams.post()) {
                if (exams.failureConcernsUser())
                    m_dialogs.message(exams.lastError());
                return;
            }
        } else {
            exams.cancel();
        }
    }
    QDialog::done(result);
}

} // namespace quelvara
