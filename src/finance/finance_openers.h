#pragma once
// Windows of other parts that the money windows open: set by the program where it creates every
// window. An opener not set says "Este recurso ainda não está disponível nesta versão." instead.
#include <functional>

namespace quelvara::finance {

struct FinanceOpeners {
    // The treatments window, modal, on the treatment with this code (after a budget's approval).
    std::function<void(qlonglong treatment)> treatment;
    // The contract window, modal, on the contract with this code (after a budget's approval).
    std::function<void(qlonglong contract)> contract;
    // The period financial report and the commission report, modal (cash book buttons).
    std::function<void()> periodReport;
    std::function<void()> commissionReport;
};

} // namespace quelvara::finance
