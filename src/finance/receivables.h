#pragma once
// Receivables (`receber`): the monthly series generated in one step, the filter of the list, the
// completion of a typed name from the patients; and the due-date alert, which reads the open
// receivables due by today and the supplier bills marked for reminding that fall due within five
// days on a connection of its own, away from the interface thread.
#include "data/connection.h"
#include "data/filter.h"
#include "domain/instalment_series.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

namespace quelvara {
class DialogService;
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

// The texts of the due-date alert, empty when nothing is due (or the user may not see it).
struct DueAlert {
    QString suppliers;   // "contas a vencer/vencidas:" and one line per bill
    QString receivables; // "contas a receber:" and one line per receivable
};
// Reads both on a connection of its own (the caller's thread); failures give empty texts.
DueAlert readDueAlert(const ConnectionSettings &settings, int userLevel, const QDate &today);

// Runs readDueAlert() on a worker thread and shows its boxes on the interface thread.
class DueAccountsAlert : public QObject {
    Q_OBJECT
public:
    DueAccountsAlert(TDmDados &dados, DialogService &dialogs, QObject *parent = nullptr);
    // Starts one reading (a reading still running is not started again).
    void start();
    bool running() const { return m_running; }

Q_SIGNALS:
    void finished();

private:
    void show(const DueAlert &alert);
    TDmDados &m_dados;
    DialogService &m_dialogs;
    bool m_running = false;
};

} // namespace quelvara::finance
