#pragma once
// The operations measured on one clinic database: what the windows ask of the data module, the
// start-of-day routine (today's and the previous shape), and the searches, each next to the bare
// SQL it sends. What the routine changes is put back before every run, so that each run meets
// the same clinic and the benchmark leaves the clinic as it found it.
#include "harness.h"

#include "data/dm_dados.h"

#include <memory>

namespace quelvara {
class Clock;
class DialogService;
} // namespace quelvara

namespace quelvara::bench {

// The name of the campaign the benchmark writes (and takes away again).
inline const QString BenchCampaign = QStringLiteral("qvbench campanha");

struct Clinic {
    QString label; // "N=1", ...
    ConnectionSettings connection;
    std::unique_ptr<TDmDados> dados;
};

// The patients' flags and names, the last lines of the log and of the presence table and the
// cash-book entries without a register (and the benchmark's campaign taken away), saved under a name in tables of the clinic database and put back on demand.
class ClinicState {
public:
    explicit ClinicState(TDmDados &dados)
        : m_dados(dados)
    {
    }
    ~ClinicState();
    bool save(const QString &name);
    void restore(const QString &name);

private:
    TDmDados &m_dados;
    QStringList m_saved;
    QHash<QString, qlonglong> m_lastLine;
    QHash<QString, qlonglong> m_lastPresence;
};

// Waits (ten seconds at most) until the server has purged the rows deleted to put the clinic back:
// a timed run never meets the clean-up of the one before it.
void waitForPurge(const SqlRunner &sql);

// The operations on clinic, in the order they are measured; clinic, state and dialogs must
// outlive them.
QList<Operation> clinicOperations(Clinic &clinic, ClinicState &state, DialogService &dialogs, int repetitions);

// The start-of-day routine as the main window runs it, on the data module's connection;
// daysLater moves its dates forward (the routine of a later day).
void startOfDay(TDmDados &dados, DialogService &dialogs, int daysLater = 0);

} // namespace quelvara::bench
