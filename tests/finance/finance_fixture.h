#pragma once
// A small clinic for the money windows' tests: a database of its own with two cash registers,
// three specialists (one restricted), patients (one inactive) and the clinic's data, a data
// module open on it with a fixed clock, and scripted dialogs.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QDate>
#include <memory>

namespace quelvara::test {

struct FinanceClinic {
    std::unique_ptr<TestDatabase> db;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30))};
    std::unique_ptr<TDmDados> dados;
    qlonglong reception = 0; // "Caixa Recepção"
    qlonglong bank = 0;      // "Banco"
    qlonglong ana = 0;       // specialist, commission 10 %, restricted
    qlonglong bruno = 0;     // specialist, commission 30 %
    qlonglong maria = 0;     // active patient linked to Ana
    qlonglong jose = 0;      // active patient
    qlonglong antonio = 0;   // inactive patient

    // Creates the database and opens the data module; false with the reason in error().
    bool setUp(const QString &purpose);
    QString error() const { return db ? db->error() : QString(); }
    // Logs in as the receptionist (every entry) or as Ana (restricted to her own).
    void loginAsReceptionist();
    void loginAsAna();
    // Books an entry straight into the database.
    qlonglong addEntry(qlonglong cashRegister, const QDate &date, bool income, const QString &value, qlonglong specialist = 0,
                       const QString &description = QStringLiteral("LANÇAMENTO"));
    qlonglong lastId();
    // The value of a query, for checks.
    QVariant scalar(const QString &sql) { return db->scalar(sql); }
    // Empties the money tables between tests.
    bool clearMoney();
};

} // namespace quelvara::test
