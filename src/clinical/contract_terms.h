#pragma once
// The money of a contract: Total = Valor − Desconto − Entrada, shared out over the instalments
// by splitAmount: ValorParcela keeps the value of every instalment but the first, in whole cents,
// and the first carries the cents left over (100 in 3: 33,34 + 2 × 33,33).
#include "domain/money.h"
#include "domain/money_split.h"

#include <QString>
#include <optional>

namespace quelvara {

struct ContractAmounts {
    Money total;
    std::optional<Money> instalment; // none when there are no instalments (or not a whole count)
};

ContractAmounts contractAmounts(Money valor, Money desconto, Money entrada, double parcelas);

// "Valor das Parcelas" as the contract prints it: "33,33", or "1 x 33,34 + 2 x 33,33" when the
// first instalment carries cents left over. Empty without a whole count of instalments.
QString contractInstalmentsText(Money total, double parcelas);

} // namespace quelvara
