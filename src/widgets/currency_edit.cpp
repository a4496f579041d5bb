#include "widgets/currency_edit.h"

#include <QApplication>
#include <QKeyEvent>

namespace quelvara {

CurrencyEdit::CurrencyEdit(QWidget *parent, int decimals)
    : QLineEdit(parent)
    , m_model(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showModel();
}

void CurrencyEdit::setValue(Money value)
{
    m_model.setValue(value);
    m_typed = false;
    showModel();
}

void CurrencyEdit::setDecimals(int decimals)
{
    m_model.setDecimals(decimals);
    showModel();
}

void CurrencyEdit::showModel()
{
    if (text() != m_model.text())
        setText(m_model.text());
}

void CurrencyEdit::commit()
{
    if (!m_typed)
        return;
    m_typed = false;
    m_model.setEditState(text(), cursorPosition());
    m_model.leave();
    showModel();
    Q_EMIT valueEdited(m_model.value());
}

void CurrencyEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Moving inside the box, selecting, copying and leaving it work as in any box.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab ||
        key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Delete || event->matches(QKeySequence::SelectAll) ||
        event->matches(QKeySequence::Copy)) {
        if (key == Qt::Key_Delete && !isReadOnly())
            m_typed = true;
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    QChar character;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        character = u'\r';
    else if (key == Qt::Key_Backspace)
        character = u'\b';
    else if (!event->text().isEmpty())
        character = event->text().front();
    if (character.isNull()) {
        event->ignore();
        return;
    }
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    m_model.setEditState(text(), cursorPosition(), start, selectedText().size());
    switch (m_model.typeCharacter(character)) {
    case CurrencyEditModel::KeyResult::Accepted:
        m_typed = true;
        setText(m_model.text());
        setCursorPosition(int(m_model.cursorPosition()));
        Q_EMIT textEdited(text());
        break;
    case CurrencyEditModel::KeyResult::Refused:
        QApplication::beep();
        break;
    case CurrencyEditModel::KeyResult::Enter:
        commit();
        Q_EMIT enterPressed();
        event->ignore(); // a dialog's default button still sees Enter
        return;
    case CurrencyEditModel::KeyResult::Ignored:
        break;
    }
    event->accept();
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

} // namespace quelvara
