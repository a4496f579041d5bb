/*
 * Edits a grid cell by picking from a fixed list of strings. The editor is a combo box filled with
 * the list and opened on the entry matching the cell's shown text. Its choice is written back only
 * when it differs from that text.
 */
#include "widgets/choice_delegate.h"

#include <QComboBox>

namespace quelvara {

ChoiceDelegate::ChoiceDelegate(QStringList choices, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choices(std::move(choices))
{
}

QWidget *ChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->addItems(m_choices);
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
}

void ChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString chosen = static_cast<QComboBox *>(editor)->currentText();
    // An unchanged choice makes no setData call, so opening and closing the editor alone starts no
    // edit.
    if (chosen != index.data(Qt::DisplayRole).toString())
        model->setData(index, chosen, Qt::EditRole);
}

} // namespace quelvara
