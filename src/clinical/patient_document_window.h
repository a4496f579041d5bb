#pragma once
// What the prescription, certificate and attendance-declaration windows share: a document of a
// patient written by a specialist, with a formatted text; the list filtered by patient ("Filtrar
// por Paciente", "Todos") and remembered between openings; the record buttons and navigator;
// "Formatar Fonte"; printing on A4 or on the clinic's own stationery.
#include "clinical/stationery.h"
#include "reports/report_layout.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace quelvara {

class CodeChooser;
class DialogService;
class FieldBinding;
class PatientChooser;
class RecordToolbar;
class RichTextBox;
class TDmDados;
class TableObject;

class PatientDocumentWindow : public QDialog {
    Q_OBJECT
public:
    // Opens the window on the patient's documents: the filter set to the patient.
    int execOnPatient(qlonglong patient);

    // "Filtrar por Paciente": only the patient's documents (0: all of them).
    void filterByPatient(qlonglong patient);
    void showAllPatients();
    qlonglong filteredPatient() const { return m_filteredPatient; }

    // How the paper is chosen and the report shown; tests put their own in.
    std::function<PaperChoice()> choosePaper;
    std::function<void(const ReportLayout &)> preview;

    RecordToolbar *toolbar() const { return m_toolbar; }
    PatientChooser *patientBox() const { return m_patient; }
    CodeChooser *specialistBox() const { return m_specialist; }
    RichTextBox *textBox() const { return m_text; }
    PatientChooser *filterBox() const { return m_filter; }
    QPushButton *button(const QString &objectName) const;

public Q_SLOTS:
    void chooseFont();
    virtual void print() = 0;

protected:
    // textField: the RTF column; deleteQuestion: what "Excluir" asks.
    PatientDocumentWindow(TDmDados &dados, DialogService &dialogs, TableObject &table, const QString &textField,
                          const QString &deleteQuestion, QWidget *parent);

    // The values a new document starts with ("Novo"), on the inserted row.
    virtual void startNew() = 0;
    // Whether closing gives the patient filter up (the declaration window) or keeps it.
    bool m_keepFilterWhenClosed = true;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The paper chosen for a print (None: print nothing).
    PaperChoice askPaper();
    void show(const ReportLayout &layout);
    // The own stationery's page, or the wrong-settings message and nothing.
    std::optional<PageSetup> ownPage(bool valuesAsTheyAre);

    TDmDados &m_dados;
    DialogService &m_dialogs;
    TableObject &m_table;
    FieldBinding *m_binding;
    PatientChooser *m_patient;
    CodeChooser *m_specialist;
    RichTextBox *m_text;
    QPushButton *m_formatFont;
    PatientChooser *m_filter;
    QPushButton *m_all;
    RecordToolbar *m_toolbar;
    QPushButton *m_print;
    qlonglong m_filteredPatient = 0;
};

// A push button of a window that Enter in a field never presses.
QPushButton *windowButton(const QString &caption, const QString &objectName, QWidget *parent);

} // namespace quelvara
