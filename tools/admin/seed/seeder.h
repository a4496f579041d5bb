#pragma once
// Fills a clinic database with a generated clinic: the demonstration clinic or a large one of a
// chosen size. The database must exist with the clinic's tables (quelvara-admin db create).
//
//   seed::SeedOptions options;
//   options.scale = seed::Scale::forSize(0.1);
//   options.seed = 7;
//   options.today = QDate(2026, 3, 2);
//   options.loginPassword = "...";
//   const seed::SeedResult result = seed::seedClinic(connection, options, [](const QString &line) { ... });
#include "clinic_plan.h"
#include "data/connection.h"

#include <QSqlDatabase>

#include <functional>
#include <optional>

namespace quelvara::seed {

struct TableRows {
    QString table;
    qint64 rows = 0;
    double seconds = 0; // from the start of the run until the table was complete
};

struct SeedResult {
    bool ok = true;
    QString error;
    QList<TableRows> tables; // in the order they were completed
    double seconds = 0;
    qint64 rows() const;
};

// Why db cannot take a generated clinic, in one line, or nothing when it can: its tables are
// missing (run "quelvara-admin db create"), its structure is older than this program's (run
// "db upgrade"), or it already holds patients and force is false.
std::optional<QString> refusal(QSqlDatabase &db, bool force);

// Writes the generated clinic through several connections at once (each opened with
// settings). progress receives one line per finished table, from any thread, one at a time.
SeedResult seedClinic(const ConnectionSettings &settings, const SeedOptions &options,
                      const std::function<void(const QString &line)> &progress = {});

} // namespace quelvara::seed
