#pragma once
// Receivables (`receber`): the monthly series generated in one step, the filter of the list, the
// completion of a typed name from the patients. (Their due-date notice: finance/due_accounts.h.)
#include "data/filter.h"
#include "domain/instalment_series.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
} // namespace quelvara

namespace quelvara::finance {

// The six forms of payment of a receivable.
const QStringList &receivableKinds();

class Receivables {
public:
    explicit Receivables(TDmDados &dados);

    struct SeriesData {
        QString name;
        QString description;
        QString kind;             // may be empty
        qlonglong specialist = 0; // 0: none
    };
    // Saves the receivables of the series, all of them or none (one transaction), and reads the
    // list again; the number saved, or nothing. When the connection to the server failed, notice
    // holds what the person must be told; otherwise the series' own message applies.
    std::optional<int> generate(const InstalmentSeriesInput &series, const SeriesData &data, QString *notice = nullptr);

    struct FilterInput {
        QString dueFrom; // dd/mm/yyyy or blank
        QString dueTo;
        QString name; // the whole name, in any case and with or without accents
        bool paid = false;
        bool unpaid = false;
        QString kind;
        qlonglong specialist = 0;
    };
    // The list's filter; nothing when a date is not a date.
    static std::optional<Filter> filter(const FilterInput &input);

    // The first patient's name, in name order, that begins with the typed text ignoring case.
    std::optional<QString> patientStartingWith(const QString &typed) const;

private:
    TDmDados &m_dados;
};

} // namespace quelvara::finance
