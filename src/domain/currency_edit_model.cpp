/*
 * Holds one amount box's value, shown text, cursor, selection and last problem. Key handlers edit
 * only the text. leave() reads the text back through read(); on success showValue() rewrites the
 * text and cursor from the value, while setValue and setDecimals redisplay at once. The widget
 * calls setEditState before each key, so edits apply to its current text and selection.
 */
#include "domain/currency_edit_model.h"

namespace quelvara {

CurrencyEditModel::CurrencyEditModel(int decimals)
{
    setDecimals(decimals);
}

void CurrencyEditModel::setDecimals(int decimals)
{
    // Any count other than 0 becomes 2, so the box shows either whole numbers or cents.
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
    m_problem.clear();
    // Whole numbers are shown ungrouped and amounts grouped: 1234,5 with 2 decimals shows
    // "1.234,50", with the cursor at the end and no selection.
    m_text = m_decimals == 0 ? m_value.toString(0) : m_value.toGroupedString(m_decimals);
    m_cursor = m_text.size();
    m_selectionStart = m_selectionLength = 0;
}

void CurrencyEditModel::setEditState(const QString &text, qsizetype cursor, qsizetype selectionStart, qsizetype selectionLength)
{
    m_text = text;
    m_cursor = qBound<qsizetype>(0, cursor, text.size());
    m_selectionStart = qBound<qsizetype>(0, selectionStart, text.size());
    // The selection length is bounded by what follows its start, so removing it never runs past
    // the text.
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
    m_problem.clear();
    if ((character >= u'0' && character <= u'9') || character == u'-') {
        insertAtCursor(QString(character));
        return KeyResult::Accepted;
    }
    if (character == u',' || character == u'.') {
        if (m_decimals == 0) {
            m_problem = QStringLiteral("este campo aceita somente números inteiros.");
            return KeyResult::Refused;
        }
        // A separator inside the selection is about to be replaced, so it does not count. After
        // the decimal comma neither a second comma nor a thousands dot can come.
        QString remaining = m_text;
        if (m_selectionLength > 0)
            remaining.remove(m_selectionStart, m_selectionLength);
        if (remaining.contains(u',')) {
            m_problem = QStringLiteral("este valor já tem a vírgula dos centavos.");
            return KeyResult::Refused;
        }
        insertAtCursor(QString(character));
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
        // Without a selection, backspace removes the character before the cursor; at position 0
        // nothing changes, but the key still counts as accepted.
        m_text.remove(m_cursor - 1, 1);
        --m_cursor;
    }
    return KeyResult::Accepted;
}

std::optional<Money> CurrencyEditModel::read(const QString &text, int decimals)
{
    QString typed = text.trimmed();
    // Without a comma a single dot separates the decimals; several dots group thousands.
    if (!typed.contains(u',') && typed.count(u'.') == 1)
        typed.replace(u'.', u',');
    const auto amount = Money::fromText(typed);
    // A whole-number box refuses any amount that rounding to 0 decimals would change, such as
    // "2,5"; other amounts are rounded to 2 decimals.
    if (!amount || (decimals == 0 && amount->rounded(0) != *amount))
        return std::nullopt;
    return amount->rounded(decimals == 0 ? 0 : 2);
}

void CurrencyEditModel::leave()
{
    // An empty or blank text sets the value to 0 instead of keeping the old one.
    if (m_text.trimmed().isEmpty()) {
        m_value = Money();
    } else if (const auto typed = read(m_text, m_decimals)) {
        m_value = *typed;
    } else {
        m_problem = m_decimals == 0
                        ? QStringLiteral("\"%1\" não é um número inteiro: digite somente algarismos.").arg(m_text.trimmed())
                        : QStringLiteral("\"%1\" não é um valor válido: digite, por exemplo, 1.234,56.").arg(m_text.trimmed());
        // On failure the text and value stay as they are and only the cursor moves to the end;
        // showValue is skipped, so problem() keeps its message.
        m_cursor = m_text.size();
        return;
    }
    showValue();
}

} // namespace quelvara
