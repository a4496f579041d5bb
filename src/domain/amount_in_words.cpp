/*
 * Writes money amounts in Portuguese words, in two styles. extenso rounds the amount to cents and
 * pads it to six whole digits. It then builds thousands, units and cents from three-digit groups
 * and joins them with "mil", "reais" and "centavos". ExtensoNota rounds the cents half to even,
 * carries into the whole part and writes it through the recursive ExtensoInteiro.
 * generalNumberText formats the numbers of its range message.
 */
#include "domain/amount_in_words.h"

#include "domain/number_words.h"

namespace quelvara {

namespace {

using namespace number_words;

const Money ReceiptMaximum = Money::fromCents(99999999);    // 999999,99
const Money NoteMinimum = Money::fromCents(1);              // 0,01
const Money NoteMaximum = Money::fromCents(429496729599LL); // 4294967295,99

// Three digits in receipt-style words: "cento e vinte e um", "cem", "dez", "" for 000.
QString receiptGroup(QChar hundredsDigit, QChar tensDigit, QChar unitsDigit)
{
    const int h = hundredsDigit.digitValue();
    const int t = tensDigit.digitValue();
    const int u = unitsDigit.digitValue();
    QString tens;
    QString units;
    // From 11 to 19 the units table holds the whole word at 10 + units, so no tens word is used;
    // 10 itself comes from the tens table.
    if (t == 1 && u != 0) {
        units = word(Units[10 + u]);
    } else {
        tens = word(Tens[t]);
        units = word(Units[u]);
    }
    QString hundreds;
    // Only 100 with nothing after it reads "cem"; 101 to 199 take their word from the hundreds
    // table.
    if (h == 1 && tens.isEmpty() && units.isEmpty())
        hundreds = QStringLiteral("cem");
    else
        hundreds = word(Hundreds[h]);

    QString result = hundreds;
    if (!hundreds.isEmpty() && (!tens.isEmpty() || !units.isEmpty()))
        result += u" e ";
    result += tens;
    if (!tens.isEmpty() && !units.isEmpty())
        result += u" e ";
    result += units;
    return result;
}

} // namespace

QString amountInWordsRangeMessage()
{
    return QStringLiteral("o valor está fora do intervalo permitido.") +
           QStringLiteral("o número deve ser maior ou igual a zero e menor que 999.999,99.") +
           QStringLiteral(" se não for corrigido o número não será escrito por extenso.");
}

AmountInWords extenso(Money amount)
{
    if (amount > ReceiptMaximum || amount.isNegative())
        return {QString(), amountInWordsRangeMessage()};

    // "000000.00": six whole digits, two decimals.
    const Money shown = amount.rounded(2);
    if (shown.isZero())
        return {};
    const QString whole = QString::number(shown.wholePart()).rightJustified(6, u'0');
    const QString cents = QString::number(shown.fractionUnits() / 100).rightJustified(2, u'0');

    const QString thousandsWords = receiptGroup(whole[0], whole[1], whole[2]);
    const QString unitsWords = receiptGroup(whole[3], whole[4], whole[5]);
    const QString centsWords = receiptGroup(u'0', cents[0], cents[1]);
    const QStringView lastThree = QStringView(whole).mid(3);
    const bool noUnits = lastThree == u"000";

    QString text = thousandsWords;
    if (!thousandsWords.isEmpty())
        text += noUnits ? u" mil reais" : u" mil, ";
    // The " e " after "mil, " is added only when the last three digits start with "00" or there
    // are no cents.
    if (!thousandsWords.isEmpty() && !noUnits && (QStringView(whole).mid(3, 2) == u"00" || centsWords.isEmpty()))
        text += u" e ";
    if (!thousandsWords.isEmpty() || !unitsWords.isEmpty())
        text += unitsWords;
    // The singular "real" is used only for exactly 1 whole real; 1001 takes "reais" because
    // thousands are present.
    if (thousandsWords.isEmpty() && lastThree == u"001")
        text += u" real";
    else if (!noUnits)
        text += u" reais";

    if (!centsWords.isEmpty()) {
        // Below 1 real nothing came before the cents, so the cents words replace the empty text:
        // 0,05 becomes the cents words plus " centavos.".
        if (!thousandsWords.isEmpty() || !unitsWords.isEmpty())
            text += u", e " + centsWords;
        else
            text = centsWords;
        text += cents == u"01" ? u" centavo." : u" centavos.";
    } else {
        text += u'.';
    }
    return {text, QString()};
}

QString ExtensoInteiro(quint64 n)
{
    if (n == 0)
        return QString();
    if (n < 20)
        return word(Units[n]);
    if (n < 100) {
        if (n % 10 == 0)
            return word(Tens[n / 10]) + u' ';
        return word(Tens[n / 10]) + u" e " + ExtensoInteiro(n % 10);
    }
    if (n == 100)
        return QStringLiteral("cem ");
    if (n < 200)
        return u" cento e " + ExtensoInteiro(n % 100);
    if (n < 1000) {
        if (n % 100 == 0)
            return word(Hundreds[n / 100]) + u' ';
        return word(Hundreds[n / 100]) + u" e " + ExtensoInteiro(n % 100);
    }
    // Thousands recurse on quotient and remainder, so 1234 is the words of 1, then " mil ", then
    // the words of 234.
    if (n < 1000000)
        return ExtensoInteiro(n / 1000) + u" mil " + ExtensoInteiro(n % 1000);
    // Below two million the count of millions is 1, hence "milhão"; "bilhão" below two billion
    // follows the same rule.
    if (n < 2000000)
        return ExtensoInteiro(n / 1000000) + u" milhão " + ExtensoInteiro(n % 1000000);
    if (n < 1000000000)
        return ExtensoInteiro(n / 1000000) + u" milhões " + ExtensoInteiro(n % 1000000);
    if (n < 2000000000)
        return ExtensoInteiro(n / 1000000000) + u" bilhão " + ExtensoInteiro(n % 1000000000);
    return ExtensoInteiro(n / 1000000000) + u" bilhões " + ExtensoInteiro(n % 1000000000);
}

QString generalNumberText(Money amount)
{
    const qint64 whole = amount.wholePart();
    const int wholeDigits = whole == 0 ? 0 : int(QString::number(qAbs(whole)).size());
    // The whole part's digits limit the text to 15 significant digits with at most 4 decimals.
    // 4294967295,99 has 10 whole digits and keeps 4 decimals before its zeros are trimmed; a whole
    // part of 0 counts no digits.
    const int decimals = qBound(0, 15 - wholeDigits, 4);
    QString text = amount.toString(decimals);
    if (text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    return text == u"-0" ? QStringLiteral("0") : text;
}

AmountInWords ExtensoNota(Money amount)
{
    if (amount < NoteMinimum || amount > NoteMaximum) {
        QString message = QStringLiteral("%g valor fora da faixa %g..%g");
        // Each pass replaces the first remaining "%g", filling in the amount, the minimum and the
        // maximum in that order.
        for (const Money value : {amount, NoteMinimum, NoteMaximum})
            message.replace(message.indexOf(u"%g"), 2, generalNumberText(value));
        return {QString(), message};
    }
    quint64 whole = quint64(amount.wholePart());
    // Cents rounded ties to even; 0,995 and up make a whole real more.
    int cents = amount.fractionUnits() / 100;
    const int rest = amount.fractionUnits() % 100;
    // Ties go to even on the third and fourth decimals: 2,0050 keeps 0 cents, 2,0150 goes to 2
    // cents, and 0,9950 carries into 1 real.
    if (rest > 50 || (rest == 50 && cents % 2 != 0))
        ++cents;
    if (cents == 100) {
        ++whole;
        cents = 0;
    }

    QString text = ExtensoInteiro(whole);
    if (whole == 1)
        text += u" real ";
    else if (whole != 0)
        text += u" reais ";
    if (cents != 0) {
        if (whole != 0)
            text += u" e ";
        text += ExtensoInteiro(quint64(cents));
        text += cents == 1 ? u" centavo " : u" centavos ";
    }
    return {text, QString()};
}

} // namespace quelvara
