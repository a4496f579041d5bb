/*
 * Offers a modal list of cash registers. chooseCashRegister creates the dialog, runs it and
 * returns the chosen code, which is present only when the dialog was accepted with an item
 * current. The list is refilled from registers on every show, with the first entry preselected.
 */
#include "finance/frm_selecao_caixa.h"

#include "data/dm_dados.h"
#include "finance/lookups.h"
#include "widgets/on_demand_windows.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara::finance {

TFrmSelecaoCaixa::TFrmSelecaoCaixa(TDmDados &dados, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("TFrmSelecaoCaixa"));
    setWindowTitle(QStringLiteral("Selecione o Caixa"));
    m_list->setObjectName(QStringLiteral("LbCaixas"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // A double click accepts the dialog, just as the OK button does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selecione o Caixa"), this));
    layout->addWidget(m_list);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(320, 300);
}

void TFrmSelecaoCaixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_list->clear();
    for (const Choice &choice : registers(m_dados)) {
        auto *item = new QListWidgetItem(choice.text, m_list);
        item->setData(Qt::UserRole, choice.code);
    }
    // With no registers no row is current, so accepting the dialog gives no choice.
    m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
    m_list->setFocus();
}

std::optional<qlonglong> TFrmSelecaoCaixa::chosenRegister() const
{
    // A rejected dialog, or one accepted with no current item, yields nullopt.
    if (result() != QDialog::Accepted || !m_list->currentItem())
        return std::nullopt;
    return m_list->currentItem()->data(Qt::UserRole).toLongLong();
}

std::optional<qlonglong> chooseCashRegister(TDmDados &dados, QWidget *parent)
{
    // An on-demand window: relabelled with campos.properties, destroyed when chosen.
    const auto dialog = createOnDemand<TFrmSelecaoCaixa>(Relabelling::forInstallation(dados.settings()), dados, parent);
    dialog->exec();
    return dialog->chosenRegister();
}

QString noCashRegisterChosenMessage()
{
    return QStringLiteral("nenhum caixa escolhido: o pagamento não foi registrado");
}

} // namespace quelvara::finance
