#include "widgets/currency_edit.h"

#include "domain/formats.h"
#include "widgets/field_binding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace quelvara {

CurrencyEdit::CurrencyEdit(QWidget *parent, int decimals)
    : QLineEdit(parent)
    , m_model(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Typing goes through the model; this keeps pasted text to what could have been typed.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*(,[0-9-]*)?")), this));
    setText(m_model.text());
    // Edits the box makes itself (Delete, cut, paste, undo) count as typing too.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = m_changed = true;
        Q_EMIT valueEdited(value());
    });
}

void CurrencyEdit::setDecimals(int decimals)
{
    m_model.setDecimals(decimals);
    setText(m_model.text());
    m_typed = false;
}

Money CurrencyEdit::value() const
{
    if (!m_typed)
        return m_model.value();
    CurrencyEditModel reading = m_model;
    reading.setEditState(text(), text().size());
    reading.leave();
    return reading.value();
}

void CurrencyEdit::setValue(Money value)
{
    m_model.setValue(value);
    m_typed = m_changed = false;
    if (text() != m_model.text())
        setText(m_model.text());
}

Money CurrencyEdit::commit()
{
    m_model.setEditState(text(), cursorPosition());
    m_model.leave();
    m_typed = false;
    setText(m_model.text());
    return m_model.value();
}

void CurrencyEdit::apply(CurrencyEditModel::KeyResult result)
{
    switch (result) {
    case CurrencyEditModel::KeyResult::Accepted:
        setText(m_model.text());
        setCursorPosition(int(m_model.cursorPosition()));
        m_typed = m_changed = true;
        Q_EMIT valueEdited(value());
        break;
    case CurrencyEditModel::KeyResult::Refused:
        QApplication::beep();
        break;
    default:
        break;
    }
}

void CurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Backspace && plainKey) {
        m_model.setEditState(text(), cursorPosition(), hasSelectedText() ? selectionStart() : 0, selectedText().size());
        apply(m_model.backspace());
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || !plainKey || typed.isEmpty() ||
        !typed.at(0).isPrint()) {
        QLineEdit::keyPressEvent(event); // Enter, moves, Delete, shortcuts: as any box
        return;
    }
    m_model.setEditState(text(), cursorPosition(), hasSelectedText() ? selectionStart() : 0, selectedText().size());
    apply(m_model.typeCharacter(typed.at(0)));
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        const bool typed = m_typed;
        const Money read = commit();
        if (typed)
            Q_EMIT valueEdited(read);
    }
    QLineEdit::focusOutEvent(event);
}

void bindCurrency(FieldBinding &binding, CurrencyEdit *edit, const QString &field)
{
    const auto write =
        binding.bindCustom(edit, field, [edit](const QVariant &v) { edit->setValue(Money::fromDouble(v.toDouble())); });
    QObject::connect(edit, &CurrencyEdit::valueEdited, edit, [write](Money value) { write(value.toDouble()); });
}

QString currencyText(const QVariant &value)
{
    return value.isNull() ? QString() : moneyText(value.toDouble());
}

CurrencyDelegate::CurrencyDelegate(QObject *parent, int decimals)
    : QStyledItemDelegate(parent)
    , m_decimals(decimals)
{
}

QWidget *CurrencyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new CurrencyEdit(parent, m_decimals);
}

void CurrencyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<CurrencyEdit *>(editor))
        edit->setValue(Money::fromDouble(index.data(Qt::EditRole).toDouble()));
}

void CurrencyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<CurrencyEdit *>(editor);
    if (!edit)
        return;
    const Money value = edit->commit();
    if (edit->changedByUser()) // passing through the cell without typing leaves the row as it was
        model->setData(index, value.toDouble(), Qt::EditRole);
}

} // namespace quelvara
