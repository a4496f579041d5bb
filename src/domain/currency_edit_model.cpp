#include "domain/currency_edit_model.h"

namespace quelvara {

CurrencyEditModel::CurrencyEditModel(int decimals)
{
    setDecimals(decimals);
}

void CurrencyEditModel::setDecimals(int decimals)
{
    m_decimals = decimals == 0 ? 0 : 2;
    showValue();
}

void CurrencyEditModel::setValue(Money value)
{
    m_value = value;
    showValue();
}

void CurrencyEditModel::showValue()
{
    m_text = m_value.toString(m_decimals);
    m_cursor = m_text.size();
    m_selectionStart = m_selectionLength = 0;
}

void CurrencyEditModel::setEditState(const QString &text, qsizetype cursor, qsizetype selectionStart, qsizetype selectionLength)
{
    m_text = text;
    m_cursor = qBound<qsizetype>(0, cursor, text.size());
    m_selectionStart = qBound<qsizetype>(0, selectionStart, text.size());
    m_selectionLength = qBound<qsizetype>(0, selectionLength, text.size() - m_selectionStart);
}

void CurrencyEditModel::insertAtCursor(const QString &piece)
{
    if (m_selectionLength > 0) {
        m_text.remove(m_selectionStart, m_selectionLength);
        m_cursor = m_selectionStart;
        m_selectionLength = 0;
    }
    m_text.insert(m_cursor, piece);
    m_cursor += piece.size();
}

CurrencyEditModel::KeyResult CurrencyEditModel::typeCharacter(QChar character)
{
    if (character == u'\r' || character == u'\n')
        return KeyResult::Enter;
    if (character == u'\b')
        return backspace();
    if ((character >= u'0' && character <= u'9') || character == u'-') {
        insertAtCursor(QString(character));
        return KeyResult::Accepted;
    }
    if (character == u',' || character == u'.') {
        // A separator inside the selection is about to be replaced, so it does not count.
        QString remaining = m_text;
        if (m_selectionLength > 0)
            remaining.remove(m_selectionStart, m_selectionLength);
        if (remaining.contains(u','))
            return KeyResult::Refused;
        insertAtCursor(QStringLiteral(","));
        return KeyResult::Accepted;
    }
    return KeyResult::Ignored;
}

CurrencyEditModel::KeyResult CurrencyEditModel::backspace()
{
    if (m_selectionLength > 0) {
        m_text.remove(m_selectionStart, m_selectionLength);
        m_cursor = m_selectionStart;
        m_selectionLength = 0;
    } else if (m_cursor > 0) {
        m_text.remove(m_cursor - 1, 1);
        --m_cursor;
    }
    return KeyResult::Accepted;
}

void CurrencyEditModel::leave()
{
    if (m_text.trimmed().isEmpty()) {
        m_value = Money();
    } else if (const auto typed = Money::fromText(m_text)) {
        // Only "," can be in the text, so no dot is misread as a thousands separator.
        m_value = typed->rounded(m_decimals);
    }
    showValue();
}

} // namespace quelvara
