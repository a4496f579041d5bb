/*
 * A dialog that edits the TblNivel table in a two-column grid, module and level, through a
 * DataGridModel. The level column is edited by choosing one of the whole numbers 1 to 10. Each
 * time the dialog is shown, the table moves to its first row, and "Salvar" posts the pending edit.
 */
#include "system/frm_niveis.h"

#include "data/dm_dados.h"
#include "widgets/choice_delegate.h"
#include "widgets/data_grid_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

TFrmNiveis::TFrmNiveis(TDmDados &dados, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("TFrmNiveis"));
    setWindowTitle(QStringLiteral("Níveis de Acesso"));
    // A null level shows as empty text rather than 0; any other value shows as a whole number.
    const auto wholeNumber = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toInt()); };
    m_model = new DataGridModel(dados.TblNivel(),
                                {{QStringLiteral("Modulo"), QStringLiteral("Módulo"), {}, true},
                                 {QStringLiteral("Nivel"), QStringLiteral("Nível"), wholeNumber, true}},
                                this);
    m_model->attach(m_grid);
    QStringList levels;
    for (int level = 1; level <= 10; ++level)
        levels << QString::number(level);
    // Column 1 is "Nivel", the second column given to the model; its choices run from "1" to "10".
    m_grid->setItemDelegateForColumn(1, new ChoiceDelegate(levels, this));
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();

    auto *save = new QPushButton(QStringLiteral("Salvar"), this);
    save->setObjectName(QStringLiteral("BtSalvar"));
    connect(save, &QPushButton::clicked, this, &TFrmNiveis::salvar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(520, 560);
}

void TFrmNiveis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, not only the first, so the grid always starts at the table's first row.
    m_dados.TblNivel().first();
}

void TFrmNiveis::salvar()
{
    // post() is called even when no row has changed.
    m_dados.TblNivel().post(); // a failed save is ignored
}

} // namespace quelvara
