#pragma once

#include <QRandomGenerator>
#include <QString>

namespace quelvara {

// A patient's card code: prefix, random body of digits 1 to 9, check digit. The patient card
// uses prefix length 0 and body length 9 (ten digits in all).
//
// Check digit: over the digits of prefix + body, numbered from 1 at the left, weight 1 at odd
// and 3 at even positions; S = sum of digit × weight; the check digit is what S lacks to reach
// the next multiple of 10 (0 when S is one). Body 123456789 gives S = 85 and check digit 5.
class TCodigoBarras {
public:
    static constexpr int CardPrefixLength = 0;
    static constexpr int CardBodyLength = 9;

    explicit TCodigoBarras(int prefixLength = CardPrefixLength, int bodyLength = CardBodyLength);

    int prefixLength() const { return m_prefixLength; }
    int bodyLength() const { return m_bodyLength; }

    QString prefix() const { return m_prefix; }
    QString body() const { return m_body; }
    QString digit() const { return m_digit; }

    // Digits of the prefix (kept when generating); false when it is not `prefixLength` digits.
    bool setPrefix(const QString &prefix);

    // A new random body (digits 1 to 9, never 0) and its check digit.
    void generate(QRandomGenerator &random = *QRandomGenerator::global());

    // prefix + body + check digit.
    QString fullCode() const;

    // A text of prefix length + body length + 1 characters is split into prefix, body and check
    // digit, and the answer is whether it is all digits with the right check digit; a text of
    // another length clears the parts and gives false.
    bool parse(const QString &text);

    // The parts have the right lengths, are digits, and the check digit is right.
    bool isValid() const;

    // The check digit of prefix + body ("" when they are not digits).
    QString checkDigit() const;
    static QString checkDigitOf(const QString &digits);

private:
    int m_prefixLength;
    int m_bodyLength;
    QString m_prefix;
    QString m_body;
    QString m_digit;
};

} // namespace quelvara
