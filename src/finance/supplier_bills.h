#pragma once
// The bills owed to suppliers: a monthly series generated in one step, the reminder flag the
// due-date alert reads, and the payment, which marks the bill paid and (when asked) books the
// money out in the cash book in the same transaction, so a bill is never paid twice nor paid
// without its entry.
#include "domain/instalment_series.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
}

namespace quelvara::finance {

class SupplierBills {
public:
    explicit SupplierBills(TDmDados &dados);

    // Saves the bills of the series for the supplier (Aviso 1 with the reminder), all of them or
    // none (one transaction); the number saved, or nothing. When the connection to the server
    // failed, notice holds what the person must be told; otherwise the series' own message applies.
    std::optional<int> generate(qlonglong supplier, const InstalmentSeriesInput &series, const QString &description,
                                bool reminder, QString *notice = nullptr);

    enum class PaymentResult { Done, AlreadyPaid, NotFound, Failed };
    // Marks the bill paid; with a register, books "[pagamento a fornecedor] " + its description,
    // its value, money out, today, on that register (the cash book's save rule adds the time and
    // the user). All or nothing.
    PaymentResult pay(qlonglong bill, std::optional<qlonglong> cashRegister, QString *error = nullptr);

    // Switches the bill's reminder between 1 and 0.
    bool toggleReminder(qlonglong bill, QString *error = nullptr);

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
