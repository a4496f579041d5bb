#pragma once

#include <QString>

#include <array>

namespace quelvara::number_words {

// The Portuguese number words shared by amounts and dates in words (index 0: no word).
inline constexpr std::array<const char16_t *, 20> Units = {
    u"",    u"um",   u"dois", u"três",  u"quatro",   u"cinco",  u"seis",      u"sete",      u"oito",    u"nove",
    u"dez", u"onze", u"doze", u"treze", u"quatorze", u"quinze", u"dezesseis", u"dezessete", u"dezoito", u"dezenove"};

inline constexpr std::array<const char16_t *, 10> Tens = {u"",          u"dez",      u"vinte",   u"trinta",  u"quarenta",
                                                          u"cinquenta", u"sessenta", u"setenta", u"oitenta", u"noventa"};

// 100 alone is "cem"; "cento" begins 101 to 199.
inline constexpr std::array<const char16_t *, 10> Hundreds = {
    u"",           u"cento",      u"duzentos",   u"trezentos",  u"quatrocentos",
    u"quinhentos", u"seiscentos", u"setecentos", u"oitocentos", u"novecentos"};

inline QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace quelvara::number_words
