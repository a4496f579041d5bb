#pragma once
// A grid column of times ("hh:mm") or dates ("dd/mm/yyyy") typed in place through a mask, as their
// edit boxes take them: a blank mask empties the cell, a text that is no time or date leaves it as
// it was.
#include <QStyledItemDelegate>

namespace quelvara {

class MaskedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Time, Date };
    explicit MaskedCellDelegate(Kind kind, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    Kind m_kind;
};

} // namespace quelvara
