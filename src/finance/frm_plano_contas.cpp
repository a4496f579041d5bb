#include "finance/frm_plano_contas.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/window_support.h"
#include "widgets/choice_delegate.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

TFrmPlanoContas::TFrmPlanoContas(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("TFrmPlanoContas"));
    setWindowTitle(QStringLiteral("Plano de Contas"));
    auto *model = new EditingRowGridModel(dados.TblPlanoContas(),
                                          {{QStringLiteral("Codigo"), QStringLiteral("Código"), {}, true},
                                           {QStringLiteral("Conta"), QStringLiteral("Conta"), {}, true},
                                           {QStringLiteral("Tipo"), QStringLiteral("0=Saída / 1=Entrada"), {}, true}},
                                          false, this);
    model->attach(m_grid);
    m_grid->setObjectName(QStringLiteral("GrContas"));
    m_grid->setItemDelegateForColumn(
        2, new ChoiceDelegate({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Composição de Saldo")}, this));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_navigator = new RecordNavigator(dados.TblPlanoContas(), dialogs, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_navigator);
    layout->addWidget(m_grid);
    resize(640, 480);
}

void TFrmPlanoContas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_dados.TblPlanoContas().refresh();
}

void TFrmPlanoContas::hideEvent(QHideEvent *event)
{
    if (m_dados.TblPlanoContas().isEditing())
        m_dados.TblPlanoContas().cancel();
    QDialog::hideEvent(event);
}

} // namespace quelvara::finance
