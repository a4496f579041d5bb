/*
 * Maintains the cash registers table. A grid lists the register names beside a name field bound to
 * the table's Nome column, and buttons edit, append, post, cancel or delete the current register.
 * editing() switches between browsing, with the grid enabled, and editing, with the field, Salvar
 * and Cancelar enabled. Showing the dialog refreshes the table; hiding it cancels any pending
 * edit, so no edit outlives the dialog. A deletion first shows a warning that the register's
 * entries go with it, then asks a confirmation that defaults to No.
 */
#include "finance/frm_caixas.h"

#include "data/dm_dados.h"
#include "finance/cash_book.h"
#include "finance/window_support.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

TFrmCaixas::TFrmCaixas(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblCaixas(), this))
{
    setObjectName(QStringLiteral("TFrmCaixas"));
    setWindowTitle(QStringLiteral("Manutenção dos Caixas"));
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("GrCaixas"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    // The grid shows the single Nome column, titled "Nome do Caixa", which stretches to the grid's
    // width.
    auto *model = new DataGridModel(dados.TblCaixas(), {{QStringLiteral("Nome"), QStringLiteral("Nome do Caixa")}}, this);
    model->attach(m_list);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EdNome"));
    // The field accepts at most 30 characters.
    m_name->setMaxLength(30);
    m_binding->bind(m_name, QStringLiteral("Nome"));

    // Creates a named button whose click calls the given member slot of this dialog.
    const auto button = [this](const QString &caption, const QString &name, void (TFrmCaixas::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton *change = button(QStringLiteral("&Alterar"), QStringLiteral("BtAlterar"), &TFrmCaixas::alterar);
    QPushButton *add = button(QStringLiteral("&Novo"), QStringLiteral("BtNovo"), &TFrmCaixas::novo);
    m_save = button(QStringLiteral("&Salvar"), QStringLiteral("BtSalvar"), &TFrmCaixas::salvar);
    m_cancel = button(QStringLiteral("&Cancelar"), QStringLiteral("BtCancelar"), &TFrmCaixas::cancelar);
    QPushButton *remove = button(QStringLiteral("&Excluir"), QStringLiteral("BtExcluir"), &TFrmCaixas::excluir);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Nome do Caixa"), this), 0, 0);
    form->addWidget(m_list, 1, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Nome do Caixa"), this));
    right->addWidget(m_name);
    right->addStretch();
    form->addLayout(right, 1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {change, add, m_save, m_cancel, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, 340);
    noButtonOnEnter(this);
    // The dialog starts in browsing mode.
    editing(false);
}

bool TFrmCaixas::chooseRegister(qlonglong code)
{
    // Moves the table to the register whose Codigo matches. The result is locate's, so an unknown
    // code returns false.
    return m_dados.TblCaixas().locate(QStringLiteral("Codigo"), code);
}

void TFrmCaixas::editing(bool on)
{
    m_name->setEnabled(on);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
    m_list->setEnabled(!on);
}

void TFrmCaixas::showEvent(QShowEvent *event)
{
    // The table is refreshed each time the dialog shows, and the dialog goes back to browsing.
    QDialog::showEvent(event);
    m_dados.TblCaixas().refresh();
    editing(false);
}

void TFrmCaixas::hideEvent(QHideEvent *event)
{
    // An edit still open when the dialog hides is cancelled. Only an edit is cancelled; browsing
    // needs nothing.
    if (m_dados.TblCaixas().isEditing())
        m_dados.TblCaixas().cancel();
    editing(false);
    QDialog::hideEvent(event);
}

void TFrmCaixas::alterar()
{
    // With no current row, or if the table refuses to edit, the dialog stays in browsing mode.
    if (!m_dados.TblCaixas().hasCurrentRow() || !m_dados.TblCaixas().edit())
        return;
    editing(true);
    m_name->setFocus();
}

void TFrmCaixas::novo()
{
    // If the table refuses to append, nothing changes and the dialog stays in browsing mode.
    if (!m_dados.TblCaixas().append())
        return;
    editing(true);
    m_name->setFocus();
}

void TFrmCaixas::salvar()
{
    // A failed save is ignored, unless another station changed or deleted the register.
    if (!m_dados.TblCaixas().post())
        tellFailure(m_dados.TblCaixas(), m_dialogs);
    // Cancelling right after the post ends any edit a failed post left open, so Salvar always
    // returns to browsing.
    m_dados.TblCaixas().cancel();
    editing(false);
}

void TFrmCaixas::cancelar()
{
    m_dados.TblCaixas().cancel();
    editing(false);
}

void TFrmCaixas::excluir()
{
    TableObject &registers = m_dados.TblCaixas();
    if (!registers.hasCurrentRow())
        return;
    m_dialogs.warning(QString::fromUtf8(ApplicationTitle),
                      QStringLiteral("cuidado!  excluindo o caixa, todos os lançamentos do mesmo serão apagados!"));
    // Declining, or taking the default No, leaves the register untouched.
    if (!m_dialogs.question(QStringLiteral("confirma a exclusão?"), DefaultAnswer::No))
        return;
    QString error;
    // On failure the table is refreshed and the error text is shown; on success nothing more is
    // done here.
    if (!CashBook(m_dados).deleteRegister(&error)) {
        registers.refresh();
        m_dialogs.message(QStringLiteral("não consegui excluir o caixa: %1").arg(error));
    }
    // Whatever the outcome, the dialog ends in browsing mode.
    editing(false);
}

} // namespace quelvara::finance
