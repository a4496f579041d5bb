#pragma once
// TFrmServicosGerais, "Serviços - Tratamentos / Procedimentos / Exames": the clinic's price list,
// whose prices budgets and treatments copy when a service is added to them.
#include <QDialog>

class QTableView;

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class TFrmServicosGerais : public QDialog {
    Q_OBJECT
public:
    TFrmServicosGerais(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "serviços tratamentos";

    QTableView *grid() const { return m_grid; }

public Q_SLOTS:
    void novo();
    void salvar();
    void excluir();
    void atualizar();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishCellEditing();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QTableView *m_grid;
};

} // namespace quelvara::finance
