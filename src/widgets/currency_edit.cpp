/*
 * Feeds keystrokes through a CurrencyEditModel instead of letting QLineEdit insert them. Each key
 * copies the box's text, cursor and selection into the model and asks it to type or backspace;
 * apply then shows the accepted text, or beeps and tells the problem. Focus switches between the
 * grouped text and the plain editing text, and leaving reads the text back through commit. m_typed
 * marks text not yet read back, m_changed any user change since the program last set a value, and
 * m_told a problem on show; bindCurrency and CurrencyDelegate connect the box to a table field and
 * to grid cells.
 */
#include "widgets/currency_edit.h"

#include "domain/formats.h"
#include "widgets/field_binding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace quelvara {

CurrencyEdit::CurrencyEdit(QWidget *parent, int decimals)
    : QLineEdit(parent)
    , m_model(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(m_model.text());
    // Set here and again after every change of decimals, since the allowed pattern depends on
    // them.
    keepPastingToTyping();
    // Edits the box makes itself (Delete, cut, paste, undo) count as typing too.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = m_changed = true;
        Q_EMIT valueEdited(value());
    });
}

void CurrencyEdit::setDecimals(int decimals)
{
    m_model.setDecimals(decimals);
    // Redisplays in the new precision; m_typed is cleared so that value() reads the model, not
    // text typed under the old decimals.
    setText(shownText());
    m_typed = false;
    keepPastingToTyping();
}

void CurrencyEdit::keepPastingToTyping()
{
    // Typing goes through the model; this keeps pasted text to what could have been typed.
    delete validator();
    // With 0 decimals no separator may be pasted; otherwise dots may appear anywhere before one
    // optional comma. For example, "1.234,5" passes and "1,2,3" does not.
    const QString pattern = decimals() == 0 ? QStringLiteral("[0-9-]*") : QStringLiteral("[0-9.-]*(,[0-9-]*)?");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

Money CurrencyEdit::value() const
{
    if (!m_typed)
        return m_model.value();
    // Reads on a copy, so asking for the value moves neither the model nor the shown text.
    CurrencyEditModel reading = m_model;
    reading.setEditState(text(), text().size());
    reading.leave();
    return reading.value();
}

void CurrencyEdit::setValue(Money value)
{
    m_model.setValue(value);
    // A value set by the program clears both marks and any problem shown, so it counts as no user
    // change.
    m_typed = m_changed = false;
    tell(QString());
    // The text is replaced only when it differs, so setting the same value leaves the cursor where
    // it is.
    if (text() != shownText())
        setText(shownText());
}

QString CurrencyEdit::shownText() const
{
    return hasFocus() ? m_model.editingText() : m_model.text();
}

Money CurrencyEdit::commit()
{
    m_model.setEditState(text(), cursorPosition());
    m_model.leave();
    m_typed = false;
    // A text with a problem is replaced by the model's grouped text even while the box has the
    // focus.
    setText(m_model.problem().isEmpty() ? shownText() : m_model.text());
    tell(m_model.problem());
    return m_model.value();
}

QString CurrencyEdit::problem() const
{
    return m_model.problem();
}

void CurrencyEdit::tell(const QString &problem)
{
    // A mistake is shown where it was made: the box's text turns red and a note under it says why,
    // until the text is typed again or read back.
    if (problem.isEmpty() && !m_told)
        return;
    // m_told follows the note: any problem sets it and an empty one clears it.
    m_told = !problem.isEmpty();
    QPalette colours = palette();
    // Falls back to the application's text colour for this widget, not the palette's current one,
    // which may still be red.
    colours.setColor(QPalette::Text, problem.isEmpty() ? QApplication::palette(this).color(QPalette::Text) : QColor(Qt::red));
    setPalette(colours);
    setToolTip(problem);
    if (problem.isEmpty())
        QToolTip::hideText();
    else if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), problem, this);
}

void CurrencyEdit::apply(CurrencyEditModel::KeyResult result)
{
    switch (result) {
    // The model's text and cursor replace the box's, and the value is reported at once, so a bound
    // field follows every key.
    case CurrencyEditModel::KeyResult::Accepted:
        tell(QString());
        setText(m_model.text());
        setCursorPosition(int(m_model.cursorPosition()));
        m_typed = m_changed = true;
        Q_EMIT valueEdited(value());
        break;
    // The box's text stays as it was; only the reason is told.
    case CurrencyEditModel::KeyResult::Refused:
        QApplication::beep();
        tell(m_model.problem());
        break;
    default:
        break;
    }
}

void CurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Ctrl, Alt or Meta combinations stay shortcuts; Shift does not count, so shifted characters
    // are typed through the model.
    const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Backspace && plainKey) {
        m_model.setEditState(text(), cursorPosition(), hasSelectedText() ? selectionStart() : 0, selectedText().size());
        apply(m_model.backspace());
        return;
    }
    // Only the first character of a key's text is handed to the model.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || !plainKey || typed.isEmpty() ||
        !typed.at(0).isPrint()) {
        QLineEdit::keyPressEvent(event); // Enter, moves, Delete, shortcuts: as any box
        return;
    }
    m_model.setEditState(text(), cursorPosition(), hasSelectedText() ? selectionStart() : 0, selectedText().size());
    apply(m_model.typeCharacter(typed.at(0)));
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // The grouped amount becomes the plain one to type into; a text still being typed (or told
    // wrong) stays as it is.
    if (!m_typed && !m_told && text() == m_model.text() && text() != m_model.editingText()) {
        const bool wholeSelected = hasSelectedText() && selectedText() == text(); // as a grid's editor opens
        setText(m_model.editingText());
        if (wholeSelected)
            selectAll();
    }
    QLineEdit::focusInEvent(event);
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    // A popup taking the focus, such as a context menu, does not count as leaving.
    if (event->reason() != Qt::PopupFocusReason) {
        // m_typed is read before commit clears it, so only a box typed into reports on leaving.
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
    // NULL shows empty rather than 0,00; any other value shows with two decimals, whatever the
    // column's editor uses.
    return value.isNull() ? QString() : Money::fromDouble(value.toDouble()).toGroupedString(2);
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
    // setValue clears the box's changed mark, so a fresh editor counts as unchanged until it is
    // typed into.
    if (auto *edit = qobject_cast<CurrencyEdit *>(editor))
        edit->setValue(Money::fromDouble(index.data(Qt::EditRole).toDouble()));
}

void CurrencyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<CurrencyEdit *>(editor);
    if (!edit)
        return;
    // The text is read back here, since the editor may close while it still holds typed text not
    // yet committed.
    const Money value = edit->commit();
    if (edit->changedByUser()) // passing through the cell without typing leaves the row as it was
        model->setData(index, value.toDouble(), Qt::EditRole);
}

} // namespace quelvara
