/*
 * Saves a generated instalment series into the receivables table through the series writer, builds
 * the list's filter from the typed fields, and completes a typed name from the patients table.
 * generate builds every row from gerarParcelas' instalments and the shared SeriesData, taking the
 * creation date from the data module's clock.
 */
#include "finance/receivables.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "data/series_writer.h"

#include <QSqlQuery>

#include <memory>

namespace quelvara::finance {

// Built once, on the first call, and shared by every caller.
const QStringList &receivableKinds()
{
    static const QStringList kinds{QStringLiteral("Cartão de Crédito"), QStringLiteral("Cartão de Débito"),
                                   QStringLiteral("Cheque a vista"),    QStringLiteral("Cheque de terceiros"),
                                   QStringLiteral("Cheque pré-datado"), QStringLiteral("Dinheiro")};
    return kinds;
}

Receivables::Receivables(TDmDados &dados)
    : m_dados(dados)
{
}

std::optional<int> Receivables::generate(const InstalmentSeriesInput &input, const SeriesData &data, QString *notice)
{
    const InstalmentSeries series = gerarParcelas(input);
    // A series that gerarParcelas rejects writes nothing and leaves notice untouched.
    if (!series.ok())
        return std::nullopt;
    TableObject &rows = m_dados.TblReceber();
    const QDate today = m_dados.clock().today();
    const SeriesWritten result = writeSeries(m_dados.runner(), rows, int(series.instalments.size()), [&](int k) {
        const Instalment &i = series.instalments[k];
        // A specialist of 0 leaves Especialista unset rather than storing 0.
        return rows.setValue(QStringLiteral("Nome"), data.name) && rows.setValue(QStringLiteral("Data"), today) &&
               rows.setValue(QStringLiteral("Vencimento"), i.dueDate) &&
               rows.setValue(QStringLiteral("Valor"), i.value.toDouble()) && rows.setValue(QStringLiteral("Parcela"), i.label) &&
               rows.setValue(QStringLiteral("Pago"), 0) && rows.setValue(QStringLiteral("Aviso"), 0) &&
               rows.setValue(QStringLiteral("Especie"), data.kind) &&
               rows.setValue(QStringLiteral("Descricao"), data.description) &&
               (data.specialist == 0 || rows.setValue(QStringLiteral("Especialista"), data.specialist));
    });
    if (result.written)
        return int(series.instalments.size());
    // notice is filled only on failure, and stays empty when the writer had no connection message.
    if (notice)
        *notice = result.notice;
    return std::nullopt;
}

std::optional<Filter> Receivables::filter(const FilterInput &in)
{
    // Codigo <> 0 is the base condition that every other part is ANDed onto, so an input left all
    // blank still gives a valid filter.
    Filter f = Filter::notEquals(QStringLiteral("Codigo"), 0);
    const auto date = [](const QString &text, bool &ok) {
        // Text made only of slashes and spaces, such as "  /  /    ", counts as blank and adds no
        // bound.
        const QString bare = QString(text).remove(u'/').trimmed();
        if (bare.isEmpty())
            return QDate();
        const QDate d = dateFromText(text.trimmed());
        // ok only ever goes from true to false, so one bad date fails the whole filter even when
        // the other date is fine.
        ok = ok && d.isValid();
        return d;
    };
    bool ok = true;
    const QDate from = date(in.dueFrom, ok);
    const QDate to = date(in.dueTo, ok);
    if (!ok)
        return std::nullopt;
    if (from.isValid())
        f = f && Filter::greaterOrEqual(QStringLiteral("Vencimento"), from);
    if (to.isValid())
        f = f && Filter::lessOrEqual(QStringLiteral("Vencimento"), to);
    // "maria da silva" finds "MARIA DA SILVA" and "Jose" finds "José": the clinic's collation
    // compares without case and accents, and the name's index serves the comparison.
    if (const QString name = in.name.trimmed(); !name.isEmpty())
        f = f && Filter::equalsIgnoringCase(QStringLiteral("Nome"), name);
    // With neither box ticked, Pago is not filtered.
    if (in.paid)
        f = f && Filter::equals(QStringLiteral("Pago"), 1);
    if (in.unpaid)
        f = f && Filter::equals(QStringLiteral("Pago"), 0);
    if (!in.kind.isEmpty())
        f = f && Filter::equals(QStringLiteral("Especie"), in.kind);
    if (in.specialist != 0)
        f = f && Filter::equals(QStringLiteral("Especialista"), in.specialist);
    return f;
}

std::optional<QString> Receivables::patientStartingWith(const QString &typed) const
{
    // Empty text offers no completion rather than the first patient.
    if (typed.isEmpty())
        return std::nullopt;
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Nome` FROM `pacientes` WHERE `Nome` LIKE ? ORDER BY `Nome`, `Codigo` LIMIT 1"),
        {likePattern(typed, true)});
    if (!q || !q->next())
        return std::nullopt;
    const QString name = q->value(0).toString();
    // The LIKE result is checked again here: the name must start with the typed text ignoring
    // case, or nothing is offered.
    if (!name.toLower().startsWith(typed.toLower()))
        return std::nullopt;
    return name;
}

} // namespace quelvara::finance
