#pragma once
// TFrmModelos, "Modelos de Contrato": the contract templates — a name and a formatted text that
// the contract window copies whole into a contract's clauses.
#include <QDialog>

class QLineEdit;

namespace quelvara {

class CodeChooser;
class DialogService;
class FieldBinding;
class RecordToolbar;
class RichTextBox;
class TDmDados;

class TFrmModelos : public QDialog {
    Q_OBJECT
public:
    TFrmModelos(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "modelos de contrato";

    QLineEdit *nameEdit() const { return m_name; }
    RichTextBox *templateBox() const { return m_template; }
    CodeChooser *searchBox() const { return m_search; }
    RecordToolbar *toolbar() const { return m_toolbar; }

public Q_SLOTS:
    void fonte();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    QLineEdit *m_name;
    RichTextBox *m_template;
    CodeChooser *m_search;
    RecordToolbar *m_toolbar;
};

} // namespace quelvara
