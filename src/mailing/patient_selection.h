#pragma once
// The patient selection of the mail merge (`selecaopacientes`): letters, e-mails and envelopes go
// to the patients that pass every filled control of the "Filtro" group; the birthday list uses a
// part of it. The statement is written here, every typed value a bound parameter, and runs on
// the indexes of pacientes, pac_esp and pac_conv.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace quelvara {

class QueryObject;

// What the windows say when the selection cannot be made (a box that cannot be read, a failed query).
inline constexpr auto FiltroFalhou = "não consegui aplicar o filtro.  reveja os parâmetros!";

struct PatientCriteria {
    bool ativos = true;           // "Pacientes": "Ativos" (Ativo = 1) or "Inativos" (Ativo = 0)
    bool ignorarPendentes = true; // "Ignorar Pacientes Pendentes": "Sim" (no condition) or "Não" (Pendente = 0)
    std::optional<int> mesDe;     // month of DtNasc from ...
    std::optional<int> mesAte;    // ... to, both included; no range across the turn of the year
    std::optional<QDate> retornoDe;
    std::optional<QDate> retornoAte;
    std::optional<qlonglong> especialista; // a specialist of the patient (pac_esp)
    std::optional<qlonglong> convenio;     // a plan of the patient (pac_conv)
    QString sexo;                          // one letter, upper case; empty: any
    std::optional<qlonglong> codigoDe;
    std::optional<qlonglong> codigoAte;
};

// Whom the window addresses at all: every patient (letters, envelopes, the birthday list) or
// those with an e-mail address.
enum class SelectionBase { EveryPatient, WithEmail };
enum class SelectionOrder { ByName, AsStored };

struct SelectionStatement {
    QString sql;
    QVariantList binds;
};

// The statement, giving the columns of pacientes asked for; with none asked for, every column but
// the photo. (A window asks for what it prints: the letters read the names of forty thousand
// patients, not their clinical notes.)
SelectionStatement selectionStatement(const PatientCriteria &criteria, SelectionBase base, SelectionOrder order,
                                      const QStringList &columns = {});

// What each window reads of the selected patients.
inline QStringList letterColumns()
{
    return {QStringLiteral("Codigo"), QStringLiteral("Nome")};
}
inline QStringList emailColumns()
{
    return {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Email")};
}
inline QStringList birthdayColumns()
{
    return {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("DtNasc")};
}
inline QStringList envelopeColumns()
{
    return {QStringLiteral("Codigo"), QStringLiteral("Nome"),        QStringLiteral("Endereco"),
            QStringLiteral("Numero"), QStringLiteral("Complemento"), QStringLiteral("Bairro"),
            QStringLiteral("Cidade"), QStringLiteral("Uf"),          QStringLiteral("Cep")};
}

// Runs the selection into SqlCartas. False, with the server's message in SqlCartas.lastError(), when
// it fails; SqlCartas is then closed and reads as empty.
bool selecaopacientes(QueryObject &sqlCartas, const PatientCriteria &criteria, SelectionBase base, SelectionOrder order,
                      const QStringList &columns = {});

} // namespace quelvara
