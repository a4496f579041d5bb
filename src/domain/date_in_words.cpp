/*
 * Writes a date in words as day, month and year. The day comes from its own table, with "primeiro"
 * for the first; the month comes from a name table; the year is built from hundreds, tens and
 * units words. DataPorExtenso gives nothing for an invalid date or a year outside 1 to 9999.
 */
#include "domain/date_in_words.h"

#include "domain/number_words.h"

#include <array>

namespace quelvara {

namespace {

using namespace number_words;

constexpr std::array<const char16_t *, 31> DayWords = {
    u"primeiro",      u"dois",         u"três",         u"quatro",       u"cinco",        u"seis",
    u"sete",          u"oito",         u"nove",         u"dez",          u"onze",         u"doze",
    u"treze",         u"quatorze",     u"quinze",       u"dezesseis",    u"dezessete",    u"dezoito",
    u"dezenove",      u"vinte",        u"vinte e um",   u"vinte e dois", u"vinte e três", u"vinte e quatro",
    u"vinte e cinco", u"vinte e seis", u"vinte e sete", u"vinte e oito", u"vinte e nove", u"trinta",
    u"trinta e um"};

constexpr std::array<const char16_t *, 12> MonthNames = {u"janeiro",  u"fevereiro", u"março",    u"abril",
                                                         u"maio",     u"junho",     u"julho",    u"agosto",
                                                         u"setembro", u"outubro",   u"novembro", u"dezembro"};

// 1 to 999: "cem", "cento e um", "noventa e nove".
QString belowThousand(int n)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    QString text;
    if (hundreds != 0)
        text = n == 100 ? QStringLiteral("cem") : word(Hundreds[hundreds]);
    if (rest != 0) {
        if (!text.isEmpty())
            text += u" e ";
        if (rest < 20) {
            text += word(Units[rest]);
        } else {
            text += word(Tens[rest / 10]);
            if (rest % 10 != 0)
                text += u" e " + word(Units[rest % 10]);
        }
    }
    return text;
}

} // namespace

QString yearInWords(int year)
{
    if (year < 1 || year > 9999)
        return QString();
    const int thousands = year / 1000;
    const int rest = year % 1000;
    if (thousands == 0)
        return belowThousand(rest);
    QString text = thousands == 1 ? QStringLiteral("mil") : belowThousand(thousands) + u" mil";
    if (rest != 0)
        text += (rest < 100 || rest % 100 == 0 ? u" e " : u" ") + belowThousand(rest);
    return text;
}

std::optional<QString> DataPorExtenso(const QDate &date)
{
    // Indexing with day − 1 and month − 1 stays inside the tables because a valid QDate has a day
    // from 1 to 31 and a month from 1 to 12.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return word(DayWords[date.day() - 1]) + u" dia(s) do mês de " + word(MonthNames[date.month() - 1]) + u" do ano de " +
           yearInWords(date.year());
}

} // namespace quelvara
