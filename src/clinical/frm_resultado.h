#pragma once
// TFrmResultado, "Resultado": the formatted result of the current exam of the clinical record,
// optionally started from a result template. Created for one use by the record's "Resultado".
#include "reports/report_layout.h"

#include <QDialog>
#include <functional>

namespace quelvara {

class CodeChooser;
class DialogService;
class FieldBinding;
class RichTextBox;
class TDmDados;

class TFrmResultado : public QDialog {
    Q_OBJECT
public:
    TFrmResultado(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent = nullptr);

    std::function<void(const ReportLayout &)> preview;

    CodeChooser *templateBox() const { return m_template; }
    RichTextBox *resultBox() const { return m_result; }

public Q_SLOTS:
    // The template's text replaces the whole result (the exam put in editing first).
    void carregarModelo(qlonglong templateCode);
    void formatarFonte();
    void imprimirResultado();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    qlonglong m_patient;
    FieldBinding *m_binding;
    CodeChooser *m_template;
    RichTextBox *m_result;
};

} // namespace quelvara
