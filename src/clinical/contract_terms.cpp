#include "clinical/contract_terms.h"

namespace quelvara {

ContractAmounts contractAmounts(Money valor, Money desconto, Money entrada, double parcelas)
{
    ContractAmounts amounts;
    amounts.total = valor - desconto - entrada;
    amounts.instalment = amounts.total.dividedBy(Money::fromDouble(parcelas));
    return amounts;
}

} // namespace quelvara
