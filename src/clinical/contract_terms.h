#pragma once
// The money of a contract: Total = Valor − Desconto − Entrada; ValorParcela = Total / Parcelas,
// kept with four decimals (the value stored), shown and printed with two (100 in 3 instalments:
// 33,3333 stored, "33,33" printed).
#include "domain/money.h"

#include <optional>

namespace quelvara {

struct ContractAmounts {
    Money total;
    std::optional<Money> instalment; // none when there are no instalments
};

ContractAmounts contractAmounts(Money valor, Money desconto, Money entrada, double parcelas);

} // namespace quelvara
