/*
 * Edits a time or date cell in a line edit with a fixed mask. The cell is shown through timeText
 * or dateText and written back through timeFromText or dateFromText.
 */
#include "widgets/masked_cell_delegate.h"

#include "domain/formats.h"

#include <QLineEdit>

namespace quelvara {

MaskedCellDelegate::MaskedCellDelegate(Kind kind, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_kind(kind)
{
}

QWidget *MaskedCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    // The ";_" part shows each empty position as an underscore.
    edit->setInputMask(m_kind == Kind::Time ? QStringLiteral("99:99;_") : QStringLiteral("99/99/9999;_"));
    return edit;
}

void MaskedCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    auto *edit = static_cast<QLineEdit *>(editor);
    edit->setText(m_kind == Kind::Time ? timeText(value.toTime()) : dateText(value.toDate()));
    // Selected so that the first key typed replaces the old value.
    edit->selectAll();
}

void MaskedCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        // A mask with no digit typed writes a null QVariant of the column's type, which empties
        // the cell.
        model->setData(index, QVariant(QMetaType(m_kind == Kind::Time ? QMetaType::QTime : QMetaType::QDate)), Qt::EditRole);
        return;
    }
    const QVariant value = m_kind == Kind::Time ? QVariant(timeFromText(text)) : QVariant(dateFromText(text));
    // Text that gives no valid time or date writes nothing, so the cell keeps its value.
    if ((m_kind == Kind::Time && value.toTime().isValid()) || (m_kind == Kind::Date && value.toDate().isValid()))
        model->setData(index, value, Qt::EditRole);
}

} // namespace quelvara
