#include "finance/frm_servicos_gerais.h"

#include "data/dm_dados.h"
#include "finance/amounts.h"
#include "finance/window_support.h"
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
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    // Only the row being inserted through "Novo" can be typed into.
    auto *model = new EditingRowGridModel(dados.TblServicosGerais(),
                                          {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                           {QStringLiteral("Servico"), QStringLiteral("Serviço"), {}, true},
                                           {QStringLiteral("Valor"), QStringLiteral("Valor"), amount, true}},
                                          true, this);
    model->attach(m_grid);
    m_grid->setObjectName(QStringLiteral("GrServicos"));
    m_grid->setItemDelegateForColumn(2, new AmountDelegate(this));
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->installEventFilter(this);

    auto *group = new QGroupBox(QStringLiteral("Serviços"), this);
    auto *buttons = new QHBoxLayout;
    const QList<std::pair<QString, void (TFrmServicosGerais::*)()>> actions{
        {QStringLiteral("Novo"), &TFrmServicosGerais::novo},
        {QStringLiteral("Salvar"), &TFrmServicosGerais::salvar},
        {QStringLiteral("Excluir"), &TFrmServicosGerais::excluir},
        {QStringLiteral("Atualizar"), &TFrmServicosGerais::atualizar}};
    for (const auto &[caption, slot] : actions) {
        auto *b = new QPushButton(caption, group);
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
}

void TFrmServicosGerais::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_dados.TblServicosGerais().refresh();
}

void TFrmServicosGerais::hideEvent(QHideEvent *event)
{
    if (m_dados.TblServicosGerais().isEditing())
        m_dados.TblServicosGerais().cancel();
    QDialog::hideEvent(event);
}

bool TFrmServicosGerais::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid) {
        TableObject &services = m_dados.TblServicosGerais();
        // Ctrl+Del deletes the row, after the question.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
                excluir();
                return true;
            }
        }
        // Leaving the grid gives up a row being inserted and not saved.
        if (event->type() == QEvent::FocusOut && services.state() == TableObject::State::Insert) {
            QWidget *focused = QApplication::focusWidget();
            const bool stillInGrid = focused && (focused == m_grid || m_grid->isAncestorOf(focused));
            const bool saving = focused && focused->objectName() == QLatin1String("BtSalvar");
            if (!stillInGrid && !saving)
                services.cancel();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmServicosGerais::novo()
{
    TableObject &services = m_dados.TblServicosGerais();
    if (!services.append())
        return;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_grid->model()->index(services.currentIndex(), 1));
    m_grid->edit(m_grid->currentIndex());
}

void TFrmServicosGerais::salvar()
{
    TableObject &services = m_dados.TblServicosGerais();
    if (!services.isEditing())
        return;
    // What is still being typed in a cell counts.
    if (QWidget *editor = m_grid->indexWidget(m_grid->currentIndex()))
        QMetaObject::invokeMethod(m_grid, "commitData", Q_ARG(QWidget *, editor));
    if (!amountsAcceptable(services, {QStringLiteral("Valor")})) {
        m_dialogs.message(invalidAmountMessage());
        return;
    }
    if (services.post()) // a failed save is dropped without a message
        m_dialogs.notice(QStringLiteral("Registro Salvo"));
}

void TFrmServicosGerais::excluir()
{
    TableObject &services = m_dados.TblServicosGerais();
    if (!services.hasCurrentRow())
        return;
    if (m_dialogs.question(QStringLiteral("posso excluir este registro?")))
        services.remove(); // a failed delete is dropped without a message
}

void TFrmServicosGerais::atualizar()
{
    m_dados.TblServicosGerais().refresh();
}

} // namespace quelvara::finance
