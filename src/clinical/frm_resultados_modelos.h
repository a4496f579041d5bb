#pragma once
// TFrmResultadosModelos, "Modelos de Resultados": templates of exam results — the exam's name and
// the plain text a result starts from.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace quelvara {

class CodeChooser;
class DialogService;
class FieldBinding;
class RecordToolbar;
class TDmDados;

class TFrmResultadosModelos : public QDialog {
    Q_OBJECT
public:
    TFrmResultadosModelos(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QPlainTextEdit *contentEdit() const { return m_content; }
    CodeChooser *findBox() const { return m_find; }
    RecordToolbar *toolbar() const { return m_toolbar; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    CodeChooser *m_find;
    QLineEdit *m_name;
    QPlainTextEdit *m_content;
    RecordToolbar *m_toolbar;
};

} // namespace quelvara
