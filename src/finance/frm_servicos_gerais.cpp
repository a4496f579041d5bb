/*
 * Runs the price-list window over TblServicosGerais: a grid of code, service and price, with Novo,
 * Salvar, Excluir and Atualizar acting on the table's current row. Novo appends a row and opens
 * its name cell for typing. Salvar first writes what a cell editor still holds, fills an empty
 * price with 0 and checks the amount before saving. A focus watcher cancels an unsaved insert when
 * focus leaves the grid for another widget of this window that is not Salvar. Hiding the window
 * cancels any open edit, and Ctrl+Del in the grid goes to Excluir through the event filter.
 */
#include "finance/frm_servicos_gerais.h"

#include "data/dm_dados.h"
#include "finance/amounts.h"
#include "finance/window_support.h"
#include "widgets/currency_edit.h"
#include "widgets/dialog_service.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

TFrmServicosGerais::TFrmServicosGerais(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("TFrmServicosGerais"));
    setWindowTitle(QStringLiteral("Serviços - Tratamentos / Procedimentos / Exames"));
    // A null Valor shows as an empty cell. Any other value goes from double to Money before it is
    // turned into currency text.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    // Only the row being inserted through "Novo" can be typed into.
    auto *model = new EditingRowGridModel(dados.TblServicosGerais(),
                                          {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                           {QStringLiteral("Servico"), QStringLiteral("Serviço"), {}, true},
                                           {QStringLiteral("Valor"), QStringLiteral("Valor"), amount, true}},
                                          true, this);
    model->attach(m_grid);
    m_grid->setObjectName(QStringLiteral("GrServicos"));
    // Column 2 is Valor, the third entry of the column list, so only prices get the currency
    // editor.
    m_grid->setItemDelegateForColumn(2, new CurrencyDelegate(this));
    // Any click or keystroke opens a cell's editor, so typing starts at once on the inserted row.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Without this filter, Ctrl+Del in the grid would never reach excluir.
    m_grid->installEventFilter(this);
    // Leaving the grid (for anything but "Salvar") gives up a row being inserted and not saved.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        TableObject &services = m_dados.TblServicosGerais();
        const auto inGrid = [this](QWidget *w) { return w && (w == m_grid || m_grid->isAncestorOf(w)); };
        // Returns early when no insert is open, when focus did not come from the grid or a cell
        // editor inside it, when focus went nowhere or stayed in the grid, when it went to the
        // button named "BtSalvar" (which must still find the row to save it), or when it left this
        // window. Example: typing a name and then clicking Atualizar cancels the insert, while
        // clicking Salvar keeps it.
        if (services.state() != TableObject::State::Insert || !inGrid(old) || !now || inGrid(now) ||
            now->objectName() == QLatin1String("BtSalvar") || !isAncestorOf(now))
            return;
        services.cancel();
    });

    auto *group = new QGroupBox(QStringLiteral("Serviços"), this);
    auto *buttons = new QHBoxLayout;
    const QList<std::pair<QString, void (TFrmServicosGerais::*)()>> actions{
        {QStringLiteral("Novo"), &TFrmServicosGerais::novo},
        {QStringLiteral("Salvar"), &TFrmServicosGerais::salvar},
        {QStringLiteral("Excluir"), &TFrmServicosGerais::excluir},
        {QStringLiteral("Atualizar"), &TFrmServicosGerais::atualizar}};
    for (const auto &[caption, slot] : actions) {
        auto *b = new QPushButton(caption, group);
        // Names come out as "Bt" plus the caption, such as "BtSalvar", which the focus watcher
        // above matches by name. Renaming the "Salvar" caption would make leaving for that button
        // cancel the insert.
        b->setObjectName(QStringLiteral("Bt") + caption);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid);
    groupLayout->addLayout(buttons);
    (new QVBoxLayout(this))->addWidget(group);
    resize(720, 520);
    noButtonOnEnter(this);
}

void TFrmServicosGerais::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloaded after the base handling, on every showing.
    m_dados.TblServicosGerais().refresh();
}

void TFrmServicosGerais::hideEvent(QHideEvent *event)
{
    // An insert or edit left open when the window hides is cancelled, not saved.
    if (m_dados.TblServicosGerais().isEditing())
        m_dados.TblServicosGerais().cancel();
    QDialog::hideEvent(event);
}

bool TFrmServicosGerais::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Del deletes the row, after the question.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Delete without Ctrl falls through to the base handling. Returning true keeps the grid
        // from also acting on the Ctrl+Del press.
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            excluir();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// What is typed in a cell counts, and the cell's editor closes.
void TFrmServicosGerais::finishCellEditing()
{
    // The open editor, if any, is the widget on the current cell. With no editor open there is
    // nothing to commit.
    if (QWidget *editor = m_grid->indexWidget(m_grid->currentIndex())) {
        // commitData and closeEditor are protected slots of the view, so they are reached by name.
        // Committing comes first: closing the editor first would lose its text.
        QMetaObject::invokeMethod(m_grid, "commitData", Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(m_grid, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

void TFrmServicosGerais::novo()
{
    // Writes a half-typed cell before append changes the current row.
    finishCellEditing();
    TableObject &services = m_dados.TblServicosGerais();
    // A failed append leaves focus and editors as they were.
    if (!services.append())
        return;
    m_grid->setFocus();
    // Column 1 is Serviço, so the new row opens with its name cell being edited.
    m_grid->setCurrentIndex(m_grid->model()->index(services.currentIndex(), 1));
    m_grid->edit(m_grid->currentIndex());
}

void TFrmServicosGerais::salvar()
{
    TableObject &services = m_dados.TblServicosGerais();
    // With nothing being inserted or edited, Salvar does nothing and shows nothing.
    if (!services.isEditing())
        return;
    // What is still being typed in a cell counts.
    finishCellEditing();
    // A price never typed is the empty box's value, 0: a service always has a price to copy.
    if (services.isNull(QStringLiteral("Valor")))
        services.setValue(QStringLiteral("Valor"), 0.0);
    // A rejected amount is reported and the row stays in edit, so it can be corrected and saved
    // again.
    if (!amountsAcceptable(services, {QStringLiteral("Valor")})) {
        m_dialogs.message(invalidAmountMessage());
        return;
    }
    saveWithNotice(services, m_dialogs); // other failures are dropped without a message
}

void TFrmServicosGerais::excluir()
{
    TableObject &services = m_dados.TblServicosGerais();
    // Without a current row, Excluir asks nothing.
    if (!services.hasCurrentRow())
        return;
    // The question defaults to no, so only an explicit yes removes the row.
    if (m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        if (!services.remove())
            tellFailure(services, m_dialogs); // other failures are dropped without a message
}

void TFrmServicosGerais::atualizar()
{
    // Reloads the rows.
    m_dados.TblServicosGerais().refresh();
}

} // namespace quelvara::finance
