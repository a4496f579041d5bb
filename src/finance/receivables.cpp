#include "finance/receivables.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "data/series_writer.h"
#include "widgets/dialog_service.h"

#include <QMetaObject>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace quelvara::finance {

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
    if (!series.ok())
        return std::nullopt;
    TableObject &rows = m_dados.TblReceber();
    const QDate today = m_dados.clock().today();
    const SeriesWritten result = writeSeries(m_dados.runner(), rows, int(series.instalments.size()), [&](int k) {
        const Instalment &i = series.instalments[k];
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
    if (notice)
        *notice = result.notice;
    return std::nullopt;
}

std::optional<Filter> Receivables::filter(const FilterInput &in)
{
    Filter f = Filter::notEquals(QStringLiteral("Codigo"), 0);
    const auto date = [](const QString &text, bool &ok) {
        const QString bare = QString(text).remove(u'/').trimmed();
        if (bare.isEmpty())
            return QDate();
        const QDate d = dateFromText(text.trimmed());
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
    if (typed.isEmpty())
        return std::nullopt;
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Nome` FROM `pacientes` WHERE `Nome` LIKE ? ORDER BY `Nome`, `Codigo` LIMIT 1"),
        {likePattern(typed, true)});
    if (!q || !q->next())
        return std::nullopt;
    const QString name = q->value(0).toString();
    if (!name.toLower().startsWith(typed.toLower()))
        return std::nullopt;
    return name;
}

namespace {

// The access rule of the windows, on this connection: the first level row, in module order,
// whose module begins with the name.
bool allowed(QSqlDatabase &db, const QString &module, int userLevel)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `Nivel` FROM `niveis` WHERE `Modulo` LIKE ? ORDER BY `Modulo` LIMIT 1"));
    q.addBindValue(likePattern(module, true));
    return q.exec() && q.next() && userLevel >= q.value(0).toInt();
}

QString lines(QSqlDatabase &db, const QString &sql, const QDate &limit, const QString &heading)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(limit);
    if (!q.exec())
        return {};
    QString text;
    while (q.next())
        text += QStringLiteral("\n") + dateText(q.value(0).toDate()) + QStringLiteral(": ") + q.value(1).toString() +
                QStringLiteral(" - R$ ") + Money::fromDouble(q.value(2).toDouble()).toGroupedString(2);
    return text.isEmpty() ? QString() : heading + text;
}

} // namespace

DueAlert readDueAlert(const ConnectionSettings &settings, int userLevel, const QDate &today)
{
    DueAlert alert;
    ConnectionName name(QStringLiteral("due_alert"));
    if (!openConnection(name.name(), settings).ok())
        return alert;
    QSqlDatabase db = QSqlDatabase::database(name.name(), false);
    if (allowed(db, QStringLiteral("pagamento de fornecedores"), userLevel))
        alert.suppliers = lines(db,
                                QStringLiteral("SELECT `Vencimento`, `Descricao`, `Valor` FROM `fornecedor_pagamentos` "
                                               "WHERE `Aviso` = 1 AND `Pago` = 0 AND `Vencimento` <= ? "
                                               "ORDER BY `Vencimento`, `Codigo`"),
                                today.addDays(5), QStringLiteral("contas a vencer/vencidas:"));
    if (allowed(db, QStringLiteral("contas a receber"), userLevel))
        alert.receivables = lines(db,
                                  QStringLiteral("SELECT `Vencimento`, `Nome`, `Valor` FROM `receber` "
                                                 "WHERE `Pago` = 0 AND `Vencimento` <= ? ORDER BY `Vencimento`, `Codigo`"),
                                  today, QStringLiteral("contas a receber:"));
    return alert;
}

DueAccountsAlert::DueAccountsAlert(TDmDados &dados, DialogService &dialogs, QObject *parent)
    : QObject(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
}

void DueAccountsAlert::start()
{
    if (m_running)
        return;
    m_running = true;
    const ConnectionSettings settings = m_dados.connectionSettings();
    const int level = m_dados.session().CurrentUserLevel;
    const QDate today = m_dados.clock().today();
    // The result travels back through the thread's finished signal, delivered on this object's
    // thread; a window gone in between simply never hears of it.
    auto result = std::make_shared<DueAlert>();
    QThread *worker = QThread::create([result, settings, level, today] { *result = readDueAlert(settings, level, today); });
    connect(worker, &QThread::finished, this, [this, result] { show(*result); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void DueAccountsAlert::show(const DueAlert &alert)
{
    if (!alert.suppliers.isEmpty())
        m_dialogs.information(QString::fromUtf8(ApplicationTitle), alert.suppliers);
    if (!alert.receivables.isEmpty())
        m_dialogs.information(QString::fromUtf8(ApplicationTitle), alert.receivables);
    m_running = false;
    Q_EMIT finished();
}

} // namespace quelvara::finance
