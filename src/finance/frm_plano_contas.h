#pragma once
// TFrmPlanoContas, "Plano de Contas": the chart of accounts the cash book's description is
// completed from — the account's number, its name (kept in capitals) and its kind, one of the
// kinds the cash book knows (an account of any other kind is not saved).
#include <QDialog>

class QTableView;

namespace quelvara {
class DialogService;
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

class RecordNavigator;

class TFrmPlanoContas : public QDialog {
    Q_OBJECT
public:
    TFrmPlanoContas(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmPlanoContas() override;
    static constexpr auto Module = "plano de contas";

    RecordNavigator *navigator() const { return m_navigator; }
    QTableView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    QTableView *m_grid;
    RecordNavigator *m_navigator;
    int m_kindCheck; // the chart's save hook that refuses a kind the program does not know
};

} // namespace quelvara::finance
