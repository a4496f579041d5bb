#pragma once
// TFrmServicos, "Lista de Serviços": the procedures the dental chart marks on teeth, kept through
// a record navigator. The dental chart creates it when it opens and frees it when it closes.
#include <QDialog>

class QTableView;

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class RecordNavigator;

class TFrmServicos : public QDialog {
    Q_OBJECT
public:
    TFrmServicos(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "Serviços Odontograma";

    RecordNavigator *navigator() const { return m_navigator; }
    QTableView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    QTableView *m_grid;
    RecordNavigator *m_navigator;
};

} // namespace quelvara::finance
