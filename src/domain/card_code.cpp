/*
 * Builds, checks and splits card codes whose prefix and body lengths are fixed at construction.
 * setPrefix and generate set the parts and refresh the stored check digit; parse fills the parts
 * from a text and reports whether the result is valid.
 */
#include "domain/card_code.h"

namespace quelvara {

namespace {
bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

TCodigoBarras::TCodigoBarras(int prefixLength, int bodyLength)
    : m_prefixLength(qMax(0, prefixLength))
    , m_bodyLength(qMax(0, bodyLength))
{
}

bool TCodigoBarras::setPrefix(const QString &prefix)
{
    if (prefix.size() != m_prefixLength || !allDigits(prefix))
        return false;
    m_prefix = prefix;
    m_digit = checkDigit();
    return true;
}

void TCodigoBarras::generate(QRandomGenerator &random)
{
    // A prefix not yet set to the right length becomes all zeros, so the code keeps its full
    // length.
    if (m_prefix.size() != m_prefixLength)
        m_prefix = QString(m_prefixLength, u'0');
    m_body.clear();
    // u'1' plus a value from 0 to 8 gives the digits 1 to 9.
    for (int i = 0; i < m_bodyLength; ++i)
        m_body += QChar(u'1' + random.bounded(9));
    m_digit = checkDigit();
}

QString TCodigoBarras::fullCode() const
{
    return m_prefix + m_body + m_digit;
}

QString TCodigoBarras::checkDigitOf(const QString &digits)
{
    if (!allDigits(digits))
        return QString();
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return QString::number((10 - sum % 10) % 10);
}

QString TCodigoBarras::checkDigit() const
{
    return checkDigitOf(m_prefix + m_body);
}

bool TCodigoBarras::parse(const QString &text)
{
    if (text.size() != m_prefixLength + m_bodyLength + 1) {
        m_prefix.clear();
        m_body.clear();
        m_digit.clear();
        return false;
    }
    m_prefix = text.left(m_prefixLength);
    m_body = text.mid(m_prefixLength, m_bodyLength);
    m_digit = text.right(1);
    return isValid();
}

bool TCodigoBarras::isValid() const
{
    return m_prefix.size() == m_prefixLength && m_body.size() == m_bodyLength && m_digit.size() == 1 &&
           allDigits(m_prefix + m_body) && m_digit == checkDigit();
}

} // namespace quelvara
