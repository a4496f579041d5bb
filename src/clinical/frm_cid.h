#pragma once
// TFrmCid, "Cadastro de CID": the disease-code table — its current code's fields and record
// buttons, and the searches over a grid; choosing a row of the grid makes that code the current
// one, so that "Editar" and "Excluir" act on it.
#include <QDialog>

class QLineEdit;

namespace quelvara {

class CidSearchPanel;
class DialogService;
class FieldBinding;
class RecordToolbar;
class TDmDados;

class TFrmCid : public QDialog {
    Q_OBJECT
public:
    TFrmCid(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "cadastro de cid";

    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *descriptionEdit() const { return m_description; }
    CidSearchPanel *searchPanel() const { return m_search; }
    RecordToolbar *toolbar() const { return m_toolbar; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    QLineEdit *m_code;
    QLineEdit *m_description;
    CidSearchPanel *m_search;
    bool m_keepCurrent = false; // a save runs the search again without moving off the saved code
    RecordToolbar *m_toolbar;
};

} // namespace quelvara
