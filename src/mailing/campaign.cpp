#include "mailing/campaign.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/dialog_service.h"

namespace quelvara {

namespace {

constexpr auto NotADate = "não consegui entender esta data.  refaça a operação";
constexpr int NameWidth = 200; // campanhas.Campanha

// An input box whose cancel gives back the text it started with.
QString ask(DialogService &dialogs, const QString &prompt, const QString &initial)
{
    const QString answer = dialogs.input(QStringLiteral("campanha"), prompt, initial).value_or(initial);
    return answer.isNull() ? QStringLiteral("") : answer; // an empty name is stored empty, not as NULL
}

} // namespace

bool writeCampaign(TDmDados &dados, const QString &name, const QDate &first, const QDate &last, QString *error)
{
    QueryObject &selected = dados.SqlCartas();
    TableObject &campaigns = dados.TblCampanhas();
    const SqlRunner &runner = dados.runner();
    if (!runner.beginTransaction(error))
        return false;
    bool ok = selected.first();
    for (; ok && !selected.eof(); selected.next()) {
        ok = campaigns.append() && campaigns.setValue(QStringLiteral("Campanha"), name.left(NameWidth)) &&
             campaigns.setValue(QStringLiteral("Paciente"), selected.value(QStringLiteral("Nome")).toString()) &&
             campaigns.setValue(QStringLiteral("De"), first) && campaigns.setValue(QStringLiteral("Ate"), last) &&
             campaigns.setValue(QStringLiteral("Finalizada"), 0) && campaigns.post();
    }
    if (ok && runner.commit(error))
        return true;
    if (error && error->isEmpty())
        *error = campaigns.lastError();
    if (campaigns.isEditing())
        campaigns.cancel();
    runner.rollback();
    campaigns.refresh();
    return false;
}

void criarCampanha(TDmDados &dados, DialogService &dialogs, const std::optional<PatientCriteria> &criteria, SelectionBase base)
{
    if (!dialogs.question(QStringLiteral("posso criar a campanha utilizando como critério a campanha acima?"), DefaultAnswer::Yes))
        return;
    if (!criteria || !selecaopacientes(dados.SqlCartas(), *criteria, base, SelectionOrder::ByName, letterColumns())) {
        dialogs.message(QString::fromUtf8(FiltroFalhou));
        return;
    }
    const QString name = ask(dialogs, QStringLiteral("qual o nome da campanha?"), QStringLiteral(""));
    const QString today = dateText(dados.clock().today());
    const QDate first = dateFromText(ask(dialogs, QStringLiteral("qual a data de início da campanha?"), today));
    if (!first.isValid()) {
        dialogs.message(QString::fromUtf8(NotADate));
        return;
    }
    const QDate last = dateFromText(ask(dialogs, QStringLiteral("qual a data de término da campanha?"), today));
    if (!last.isValid()) {
        dialogs.message(QString::fromUtf8(NotADate));
        return;
    }
    QString error;
    if (!writeCampaign(dados, name, first, last, &error))
        dialogs.message(QStringLiteral("não consegui gravar a campanha: %1").arg(error));
}

} // namespace quelvara
