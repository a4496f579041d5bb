#include "clinical/patient_document_window.h"

#include "clinical/choosers.h"
#include "clinical/clinical_text.h"
#include "clinical/document_lookups.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QPushButton>

namespace quelvara {

// With autoDefault off, the button does not become the dialog's default when it gets focus, so
// Enter does not press it.
QPushButton *windowButton(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

PatientDocumentWindow::PatientDocumentWindow(TDmDados &dados, DialogService &dialogs, TableObject &table,
                                             const QString &textField, const QString &deleteQuestion, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_table(table)
    , m_binding(new FieldBinding(table, this))
{
    // The fields are made in reading order by each window; these are the shared ones.
    m_patient = new PatientChooser(dados, this);
    m_patient->setObjectName(QStringLiteral("CbPaciente"));
    m_patient->bind(*m_binding, QStringLiteral("Paciente"));
    m_specialist = new CodeChooser(this);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    // The chooser asks this lookup for the name of each specialist code it shows.
    m_specialist->nameOf = [this](qlonglong code) { return specialistName(m_dados, code); };
    m_specialist->bind(*m_binding, QStringLiteral("Especialista"));
    m_text = new RichTextBox(this);
    // For example, "EdPrescricao" for the prescription window's text column.
    m_text->setObjectName(QStringLiteral("Ed") + textField);
    m_text->bind(*m_binding, textField);
    m_text->onDamaged = [this](const QString &message) { m_dialogs.message(message); };
    m_formatFont = windowButton(QStringLiteral("Formatar Fonte"), QStringLiteral("BtFormatarFonte"), this);
    connect(m_formatFont, &QPushButton::clicked, this, &PatientDocumentWindow::chooseFont);

    m_filter = new PatientChooser(dados, this);
    m_filter->setObjectName(QStringLiteral("CbFiltrarPaciente"));
    connect(m_filter, &PatientChooser::chosen, this, &PatientDocumentWindow::filterByPatient);
    m_all = windowButton(QStringLiteral("Todos"), QStringLiteral("BtTodos"), this);
    connect(m_all, &QPushButton::clicked, this, &PatientDocumentWindow::showAllPatients);

    m_toolbar = new RecordToolbar(table, dialogs, this);
    m_print = m_toolbar->addButton(QStringLiteral("Imprimir"));
    m_print->setObjectName(QStringLiteral("BtImprimir"));
    // Calls the subclass's print through the virtual slot.
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    m_toolbar->setAction(RecordToolbar::Novo, [this] {
        // The patient is chosen for each document, whatever the filter shows.
        if (m_table.insert())
            startNew();
    });
    m_toolbar->setAction(RecordToolbar::Excluir, [this, deleteQuestion] {
        // Only with a current row and a Yes answer; the question defaults to No.
        if (m_table.hasCurrentRow() && m_dialogs.question(deleteQuestion, DefaultAnswer::No))
            m_table.remove(); // a refusal the person must know about is told by the bar
    });
}

QPushButton *PatientDocumentWindow::button(const QString &objectName) const
{
    // Searches every descendant by object name, for example "BtImprimir", and returns null when
    // none has it.
    return findChild<QPushButton *>(objectName);
}

int PatientDocumentWindow::execOnPatient(qlonglong patient)
{
    // Both the chooser's display and the table filter are set before exec; showEvent then applies
    // the same m_filteredPatient again.
    m_filter->setCode(patient);
    filterByPatient(patient);
    return exec();
}

void PatientDocumentWindow::filterByPatient(qlonglong patient)
{
    // The patient is stored even when it is 0, because showEvent applies this value again on each
    // opening.
    m_filteredPatient = patient;
    if (patient == 0) {
        m_table.clearFilter();
        return;
    }
    m_table.setFilter(Filter::equals(QStringLiteral("Paciente"), patient));
}

void PatientDocumentWindow::showAllPatients()
{
    m_filter->setCode(0);
    filterByPatient(0);
}

void PatientDocumentWindow::chooseFont()
{
    // The font dialog starts from the font at the cursor; a cancelled dialog leaves the text
    // unchanged.
    QTextCursor cursor = m_text->textCursor();
    const std::optional<QFont> font = m_dialogs.font(cursor.charFormat().font());
    if (!font)
        return;
    applyFont(cursor, *font);
    m_text->setTextCursor(cursor);
    // Focus goes back to the text, so typing resumes where the formatting was applied.
    m_text->setFocus();
}

void PatientDocumentWindow::showEvent(QShowEvent *event)
{
    // The specialist list is reloaded on each opening, so specialists added since the last one
    // appear.
    m_specialist->setChoices(specialistChoices(m_dados));
    // The table is shared: the window's own filter is put back each time it opens.
    m_filter->setCode(m_filteredPatient);
    filterByPatient(m_filteredPatient);
    // Refreshed after filtering, so the boxes show the row the filtered table is on.
    m_binding->refresh();
    QDialog::showEvent(event);
}

void PatientDocumentWindow::hideEvent(QHideEvent *event)
{
    // A document left open is saved as a move would save it; one that cannot be is given up, so
    // that the shared table is not left in edit.
    if (m_table.isEditing() && !m_table.post()) {
        if (m_table.failureConcernsUser())
            m_dialogs.message(m_table.lastError());
        m_table.cancel();
    }
    // A subclass that sets m_keepFilterWhenClosed to false opens unfiltered next time.
    if (!m_keepFilterWhenClosed) {
        m_filteredPatient = 0;
        m_filter->setCode(0);
    }
    // The shared table is always left unfiltered for its other users; this window's filter
    // survives only in m_filteredPatient.
    m_table.clearFilter();
    QDialog::hideEvent(event);
}

PaperChoice PatientDocumentWindow::askPaper()
{
    // choosePaper replaces the paper dialog when it is set.
    return choosePaper ? choosePaper() : TFrmDialogoImpresso::ask(this);
}

void PatientDocumentWindow::show(const ReportLayout &layout)
{
    if (preview)
        preview(layout);
    else
        showPreview(layout, this);
}

// valuesAsTheyAre chooses between stationeryPageAsIs and stationeryPage. Missing stationery
// settings and settings that yield no page each show their own message.
std::optional<PageSetup> PatientDocumentWindow::ownPage(bool valuesAsTheyAre)
{
    const std::optional<Stationery> stationery = readStationery(m_dados);
    if (!stationery) {
        m_dialogs.message(QString::fromUtf8(StationerySettingsWrongElsewhere));
        return std::nullopt;
    }
    std::optional<PageSetup> page = valuesAsTheyAre ? stationeryPageAsIs(*stationery) : stationeryPage(*stationery);
    if (!page)
        m_dialogs.message(QString::fromUtf8(StationerySettingsWrong));
    return page;
}

} // namespace quelvara
