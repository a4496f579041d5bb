#pragma once
// TFrmNiveis, "Níveis de Acesso": the minimum level of every module, edited in place. Only
// users of level 10 may use it.
#include <QDialog>

class QTableView;

namespace quelvara {

class DataGridModel;
class TDmDados;

class TFrmNiveis : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNiveis(TDmDados &dados, QWidget *parent = nullptr);
    static constexpr int RequiredLevel = 10;

    QTableView *grid() const { return m_grid; }
    DataGridModel *model() const { return m_model; }

public Q_SLOTS:
    void salvar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    QTableView *m_grid;
    DataGridModel *m_model;
};

} // namespace quelvara
