#pragma once
// What the charts window counts: for each source ("Recurso") the criteria it takes, the columns it
// can be grouped by ("Visão") and the statement that counts its rows per group. The statement's
// result has two columns: `codigo`, the count, and the grouping column.
//
// Appointments count booked rows (free slots are no appointments), grouped by plan code, date,
// specialist code, return flag, room or status; the cash book counts its entries; campaigns count
// the distinct patients with an appointment within each campaign's period. The other sources
// count: "Contratos" the contracts and "Orçamentos" the budgets (by date, specialist, approval),
// "Pacientes" the patients (by registration date, city, district, sex, active flag),
// "Recebimentos" the income entries of the cash book (by date, description, form of payment) and
// "Retorno Pacientes" the patients by the date of their next return visit.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quelvara {

// The sources, in the order the list shows them.
const QStringList &chartSources();

// Which criteria a source takes, and its "Visão" items in order.
struct ChartSourceShape {
    bool dates = false;
    bool especialista = false;
    bool convenio = false;
    bool status = false;
    bool retorno = false;
    QStringList visoes;
};
// Nothing for a name that is no source.
std::optional<ChartSourceShape> chartSourceShape(const QString &source);

struct ChartCriteria {
    std::optional<QDate> de;
    std::optional<QDate> ate;
    std::optional<qlonglong> especialista;
    std::optional<qlonglong> convenio;
    bool retorno = false; // only return visits
    QString status;       // empty: any
    QString visao;
};

struct ChartStatement {
    QString sql;
    QVariantList binds;
};
// The counting statement; nothing for an unknown source or a "Visão" the source does not offer.
std::optional<ChartStatement> chartStatement(const QString &source, const ChartCriteria &criteria);

// The statuses of the "Status" list (the first, empty, means any).
const QStringList &chartStatuses();

} // namespace quelvara
