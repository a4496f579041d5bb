#pragma once
// The main menu of TFrmPrincipal, entry by entry. Code names an entry by its MenuEntry value, so
// a misspelt entry does not compile; the captions (and the paths tests read them by, such as
// "Arquivo/Pacientes/Ativos") are written once, in mainMenu().
#include <QKeySequence>
#include <QList>
#include <QString>

namespace quelvara {

enum class MenuEntry {
    PacientesAtivos,
    PacientesInativos,
    PacientesPendentes,
    AgendaDiaria,
    AgendaSemanal,
    Receitas,
    Atestados,
    DeclaracaoDeComparecimento,
    Financeiro,
    Recibo,
    Bulario,
    Contratos,
    Orcamentos,
    ContasAReceber,
    FornecedoresCadastro,
    FornecedoresPagamentos,
    EstoqueMateriais,
    EstoqueRetiradas,
    Tratamentos,
    NotasPromissorias,
    Compromissos,
    AgendaTelefonica,
    RelatorioAgendaDeConsultas,
    RelatorioFinanceiro,
    RelatorioPacientes,
    RelatorioParcelas,
    Aniversariantes,
    Prontuarios,
    MalaDiretaCartas,
    MalaDiretaEmail,
    MalaDiretaEnvelopes,
    RelatorioEstoqueRetiradas,
    RelatorioMateriaisEmBaixa,
    Graficos,
    DadosDaClinica,
    CadastroDeUsuarios,
    NiveisDeAcesso,
    TabelaCaixas,
    TabelaCid,
    TabelaConvenios,
    TabelaServicos,
    TabelaServicosOdontograma,
    TabelaPlanoDeContas,
    TabelaCategoriasFornecedores,
    ParametrosAgendaDeConsultas,
    ParametrosEmail,
    ParametrosGerais,
    ParametrosCarne,
    ModelosContratos,
    ModelosResultadosDeExames,
    Manual,
    LogDeOperacoes,
    GerarBackup,
    RestaurarBackup,
    BackupRemoto,
    ImportacaoExportacao,
    Atualizacoes,
    Sobre,
    Logoff,
    Sair,
};

struct MenuItem {
    MenuEntry entry;
    // Menu captions from the menu bar down, e.g. {"Arquivo", "Pacientes", "Ativos"}.
    QStringList captions;
    QKeySequence shortcut;
    bool alwaysDisabled = false; // shown greyed, never opens anything ("Backup Remoto")
};

// Every entry, in menu order.
const QList<MenuItem> &mainMenu();
const MenuItem &menuItem(MenuEntry entry);
// The entry's path: its captions joined with "/" ("Ajuda/Importação / Exportação").
QString menuPath(MenuEntry entry);

// The caption with an access key ("&Arquivo"): the first letter of the caption that no caption
// in `taken` uses yet (and that letter is added to it). Captions keep their letters; only the
// "&" is added, so QAction::text() read back without "&" is the caption again.
QString withAccessKey(const QString &caption, QString &taken);
// Access keys for the captions of one menu, all distinct: each caption's first free letter, and
// for a caption whose letters are all taken, a letter freed by moving an earlier caption to a
// later letter of its own.
QStringList withAccessKeys(const QStringList &captions);
// The text of a menu or action without its access-key marks ("&Arquivo" → "Arquivo").
QString withoutAccessKey(QString text);

} // namespace quelvara
