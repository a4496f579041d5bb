#pragma once
// The shape of a generated clinic, decided before any row is written: its staff and schedules,
// plans, price list, how many patients, agenda days, treatments and cash-book entries there are
// and on which days. Every row of every table is then a function of (seed, table, row number)
// and of this plan, so tables can be written in parallel, in pieces, and the same seed gives the
// same rows.
#include "domain/money.h"
#include "random.h"
#include "vocabulary.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <QVector>

namespace quelvara::seed {

// How big a generated clinic is.
struct Scale {
    int specialists = 4;
    int users = 2; // logins that are not specialists (reception, finance)
    qint64 patients = 100;
    qint64 agendaRows = 2500;  // free slots included; whole specialist-days, so a few more
    int futureDays = 30;       // the agenda is open this many days ahead of today
    double bookingRate = 0.35; // share of past slots that hold a patient
    qint64 treatments = 40;
    qint64 cashBook = 500; // financeiro rows, instalment payments included
    qint64 logLines = 2000;
    qint64 receivables = 24;
    qint64 supplierBills = 36;
    qint64 stockMoves = 60;

    // The small demonstration clinic.
    static Scale demo();
    // A large clinic: at size 1 about 50,000 patients, 1,000,000 agenda rows and cash-book
    // entries, 200,000 instalments and 3,000,000 audit-log lines; everything scales with size.
    static Scale forSize(double size);
};

struct SeedOptions {
    Scale scale;
    std::uint64_t seed = 1;
    QDate today;           // "now" of the generated clinic
    QString loginPassword; // password of every generated login
};

struct StaffMember {
    QString name;
    QString login;
    bool specialist = false;
    int level = 5;
    bool restricted = false;
    QString speciality, registration, council, councilNumber, cbos, cpf, phone, email;
    double commission = 0; // percent
    QTime start, end;      // fixed agenda
    QString interval, exceptions;
    QList<QTime> daySlots; // the free slots of one day, as the agenda generates them
    QString room;
};

struct HealthPlan {
    QString name;
    QString ans;
    QList<QPair<QString, double>> indices; // procedure and price
};

struct PriceListEntry {
    QString service;
    double price;
};

// One specialist's day in the agenda: rows firstRow .. firstRow + slotCount - 1.
struct AgendaDay {
    QDate date;
    int specialist;
    qint64 firstRow;
    int slotCount;
};

struct AgendaRow {
    int specialist; // index into staff
    QDate date;
    QTime time;
    qint64 patient = -1; // -1: free slot
    QString status;
    bool returnVisit = false;
    QDate returnDate;
};

struct Patient {
    PersonName name;
    QString street, number, district, complement, cep, city, uf;
    QString phone, mobile, work, message, email;
    QDate birth, registered, changed;
    QString sex, referral, registeredBy, rg, cpf, profession, marital, sus, mother;
};

struct TreatmentLine {
    int service; // index into the price list
    int quantity;
};

struct Treatment {
    qint64 patient;
    int specialist;
    QDate start, end;
    QList<TreatmentLine> lines;
    Money value, discount, total;
    int instalments;
    int dueDay;
    QDate firstDueMonth; // any day of the month of instalment 1
    Money instalmentValue;
    qint64 firstInstalment; // index of its first instalment among all instalments
    qint64 firstLine;       // index of its first service line among all lines
    bool fromBudget;
};

struct Instalment {
    qint64 treatment;
    int number; // k
    QDate due;
    bool paid;
    QDate paidOn;
    int cashRegister; // index into cashRegisters()
    QString paymentForm;
    int user; // staff index of who took the payment
};

struct CashEntry {
    QString description;
    Money value;
    bool income;
    QDate date;
    QTime time;
    int specialist = -1; // staff index or -1
    qint64 patient = -1; // patient index or -1
    double commission = 0;
    QString paymentForm;
    int user;
    int cashRegister;
};

class ClinicPlan {
public:
    // keyBase: for every table, the highest key it held before (0 for an empty table); generated
    // rows get keyBase + 1, + 2, ... in the order of their row numbers.
    ClinicPlan(const SeedOptions &options, const QHash<QString, qint64> &keyBase, int inactiveDays, int pendingDays);

    const SeedOptions &options() const { return m_options; }
    std::uint64_t seed() const { return m_options.seed; }
    QDate today() const { return m_options.today; }
    QDate historyStart() const { return m_historyStart; }
    qint64 code(const QString &table, qint64 row) const { return m_keyBase.value(table) + 1 + row; }

    const QList<StaffMember> &staff() const { return m_staff; }
    QList<int> specialists() const;
    QList<int> users() const;
    const QList<HealthPlan> &plans() const { return m_plans; } // plans()[0] is "PARTICULAR"
    static const QList<PriceListEntry> &priceList();
    static const QList<QString> &cashRegisters();
    static const QList<QString> &paymentForms();

    // Patients, in order of registration.
    qint64 patientCount() const { return m_patientCount; }
    Patient patient(qint64 index) const;
    bool patientActive(qint64 index) const { return m_active[index]; }
    bool patientPending(qint64 index) const { return m_pending[index]; }
    // pac_conv rows of a patient: planRows[index] .. planRows[index + 1] - 1; plan index of each.
    qint64 patientPlanRow(qint64 index) const { return m_planRows[index]; }
    QList<int> patientPlans(qint64 index) const;
    QString membership(qint64 index, int plan) const;
    QList<int> patientSpecialists(qint64 index) const;
    qint64 patientsRegisteredBy(const QDate &date) const;
    QDate registeredOn(qint64 index) const;

    // The agenda.
    const QVector<AgendaDay> &agendaDays() const { return m_agendaDays; }
    qint64 agendaRowCount() const;
    AgendaRow agendaRow(qint64 row) const;
    // Agenda rows of one date: [first, last).
    QPair<qint64, qint64> agendaRowsOn(const QDate &date) const;
    QList<QPair<int, QDate>> blockedDays() const; // (staff index, day) without agenda rows

    // Treatments, their service lines and instalments.
    const QVector<Treatment> &treatments() const { return m_treatments; }
    qint64 instalmentCount() const { return m_instalmentCount; }
    qint64 treatmentLineCount() const { return m_lineCount; }
    Instalment instalment(qint64 index) const;
    qint64 treatmentOfInstalment(qint64 index) const;
    QPair<qint64, qint64> treatmentsStartingOn(const QDate &date) const;
    // Instalments paid on history day `day`.
    const QVector<qint64> &paymentsOfDay(int day) const { return m_paymentsByDay[day]; }

    // The cash book, in date order.
    qint64 cashBookCount() const { return m_cashDayStart.isEmpty() ? 0 : m_cashDayStart.last(); }
    CashEntry cashEntry(qint64 row) const;
    QPair<qint64, qint64> cashRowsOn(const QDate &date) const;

    // The audit log, in date order.
    qint64 logCount() const { return m_logDayStart.isEmpty() ? 0 : m_logDayStart.last(); }
    // Log rows of the history day `day` (0 = historyStart()): [first, last).
    QPair<qint64, qint64> logRowsOfDay(int day) const { return {m_logDayStart[day], m_logDayStart[day + 1]}; }
    int historyDays() const { return int(m_historyStart.daysTo(today())) + 1; }

private:
    void planStaff();
    void planPlans();
    void planAgenda();
    void planPatients(int inactiveDays);
    void planTreatments(int pendingDays);
    void planCashBook();
    void planLog();
    bool blocked(int specialist, const QDate &date) const;
    QDate vacationStart(int specialist, int year) const;
    int historyIndex(const QDate &date) const { return int(m_historyStart.daysTo(date)); }

    SeedOptions m_options;
    QHash<QString, qint64> m_keyBase;
    QList<StaffMember> m_staff;
    QList<HealthPlan> m_plans;
    QDate m_historyStart;

    QVector<AgendaDay> m_agendaDays;

    qint64 m_patientCount = 0;
    qint64 m_foundingPatients = 0;                 // registered on the first day
    QVector<qint64> m_registeredByDay;             // patients registered on or before history day d
    QVector<qint64> m_planRows;                    // prefix sums of pac_conv rows per patient
    QVector<QVector<qint64>> m_specialistPatients; // per staff index: its patients, in registration order
    QVector<bool> m_active, m_pending;

    QVector<Treatment> m_treatments;
    qint64 m_instalmentCount = 0;
    qint64 m_lineCount = 0;
    QVector<qint64> m_treatmentDayStart; // first treatment of history day d (size days + 1)

    QVector<QVector<qint64>> m_paymentsByDay; // instalments paid on history day d
    QVector<qint64> m_cashDayStart;           // first cash-book row of day d (size days + 1)

    QVector<qint64> m_logDayStart; // first log row of day d (size days + 1)
};

} // namespace quelvara::seed
