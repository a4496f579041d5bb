/*
 * Builds the "Lista de Serviços" window: a grid over TblServicos with a record navigator under it,
 * both working on the same table object that TDmDados holds. Showing the window reloads the
 * table's rows, and hiding it cancels any insert or edit still open on the table.
 */
#include "finance/frm_servicos.h"

#include "data/dm_dados.h"
#include "finance/window_support.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

TFrmServicos::TFrmServicos(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("TFrmServicos"));
    setWindowTitle(QStringLiteral("Lista de Serviços"));
    // Rows change only while the navigator has them inserted or in editing.
    auto *model = new EditingRowGridModel(
        dados.TblServicos(),
        {{QStringLiteral("Codigo"), QStringLiteral("Codigo")}, {QStringLiteral("Servico"), QStringLiteral("Serviço"), {}, true}},
        false, this);
    model->attach(m_grid);
    m_grid->setObjectName(QStringLiteral("GrServicos"));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set after the whole-header mode, so only column 1 (the service name) stretches while the
    // code column keeps its contents' width.
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_navigator = new RecordNavigator(dados.TblServicos(), dialogs, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_navigator);
    resize(520, 420);
}

void TFrmServicos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refreshed after the base handling on every showing, so rows saved elsewhere since the last
    // opening appear.
    m_dados.TblServicos().refresh();
}

void TFrmServicos::hideEvent(QHideEvent *event)
{
    // Only an open insert or edit is cancelled.
    if (m_dados.TblServicos().isEditing())
        m_dados.TblServicos().cancel();
    QDialog::hideEvent(event);
}

} // namespace quelvara::finance
