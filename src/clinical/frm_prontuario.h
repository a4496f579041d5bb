#pragma once
// TFrmProntuario, "Prontuário de Paciente": the patient's clinical record — one formatted text
// written by the professionals over time, each entry opened with a date-time-user stamp (F11) —
// and the patient's exams and procedures with their results. Created for one use, on the
// current patient, by the patient window's "Prontuário".
#include "reports/report_layout.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvara {

class CodeChooser;
class DataGridModel;
class DialogService;
class FieldBinding;
class RecordToolbar;
class RichTextBox;
class TDmDados;

class TFrmProntuario : public QDialog {
    Q_OBJECT
public:
    TFrmProntuario(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent = nullptr);
    static constexpr auto Module = "prontuário";

    // How reports are shown and the attachments and result windows opened; tests put their own in.
    std::function<void(const ReportLayout &)> preview;
    std::function<void(qlonglong patient)> openAttachments;
    // The patient's dental chart; without it the button says the feature is not available.
    std::function<void(qlonglong patient)> openChart;
    std::function<void()> openResult;
    // How long after F11 the stamp is added, in milliseconds.
    int stampDelay = 500;

    qlonglong patient() const { return m_patient; }
    RichTextBox *recordBox() const { return m_record; }
    QTableView *examGrid() const { return m_examGrid; }
    QLineEdit *examNameBox() const { return m_examName; }
    QLineEdit *edit(const QString &field) const;
    CodeChooser *planBox() const { return m_plan; }
    QCheckBox *doneBox() const { return m_done; }
    RecordToolbar *examBar() const { return m_examBar; }
    QPushButton *button(const QString &objectName) const;

public Q_SLOTS:
    // The record text at 8, 10 or 12 points, saved at once.
    void fontSize(int points);
    void personalizar();
    void limparProntuario();
    void imprimirProntuario();
    void anexos();
    void odontograma();
    void resultado();
    // F11 released in the record: the stamp after the text, stampDelay later.
    void stamp();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void completeExamName(QKeyEvent *event);
    void priceExam();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    qlonglong m_patient;
    bool m_opened = false;
    FieldBinding *m_recordBinding;
    FieldBinding *m_examBinding;
    RichTextBox *m_record;
    QTableView *m_examGrid;
    DataGridModel *m_examModel;
    QLineEdit *m_examName;
    CodeChooser *m_plan;
    QCheckBox *m_done;
    RecordToolbar *m_examBar;
};

} // namespace quelvara
