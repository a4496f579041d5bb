/*
 * Shows the chart-of-accounts table in an editable grid, with a record navigator above it. The
 * third column, Tipo, is edited through a choice delegate offering the known account kinds. A save
 * hook registered on the table refuses any row whose kind is not known and tells the person what
 * to choose. The destructor switches that hook off. Showing the window re-reads the table, and
 * hiding it cancels any edit still pending.
 */
#include "finance/frm_plano_contas.h"

#include "data/dm_dados.h"
#include "domain/account_kinds.h"
#include "domain/formats.h"
#include "finance/window_support.h"
#include "widgets/choice_delegate.h"
#include "widgets/dialog_service.h"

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
    // Columns are bound by field name in this order, so Tipo is index 2 and Conta index 1; the
    // delegate and resize calls below depend on those positions.
    auto *model = new EditingRowGridModel(dados.TblPlanoContas(),
                                          {{QStringLiteral("Codigo"), QStringLiteral("Código"), {}, true},
                                           {QStringLiteral("Conta"), QStringLiteral("Conta"), {}, true},
                                           {QStringLiteral("Tipo"), QStringLiteral("0=Saída / 1=Entrada"), {}, true}},
                                          false, this);
    model->attach(m_grid);
    m_grid->setObjectName(QStringLiteral("GrContas"));
    // The delegate limits Tipo to the values accountKinds() returns; reordering the model's
    // columns means changing this index too.
    m_grid->setItemDelegateForColumn(2, new ChoiceDelegate(accountKinds(), this));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the account name takes the spare width; the code and kind columns stay as wide as their
    // contents.
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_navigator = new RecordNavigator(dados.TblPlanoContas(), dialogs, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_navigator);
    layout->addWidget(m_grid);
    resize(640, 480);
    // An account of another kind would leave the direction of every entry completed from it to
    // chance: whatever saves the row, it is refused and the person is told what to choose.
    m_kindCheck = dados.TblPlanoContas().addBeforeSave([&dialogs](TableObject &account) {
        if (isKnownAccountKind(account.value(QStringLiteral("Tipo")).toString()))
            return true;
        dialogs.message(QStringLiteral("escolha o tipo da conta: Entrada, Saída ou Composição de Saldo"));
        return false;
    });
}

TFrmPlanoContas::~TFrmPlanoContas()
{
    // The hook id from addBeforeSave is how the hook is found again; disabling it stops the check
    // once the window is gone.
    m_dados.TblPlanoContas().setHookEnabled(m_kindCheck, false);
}

void TFrmPlanoContas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_dados.TblPlanoContas().refresh();
}

void TFrmPlanoContas::hideEvent(QHideEvent *event)
{
    // Cancelling here means no half-typed account row stays open in the table after the window
    // closes.
    if (m_dados.TblPlanoContas().isEditing())
        m_dados.TblPlanoContas().cancel();
    QDialog::hideEvent(event);
}

} // namespace quelvara::finance
