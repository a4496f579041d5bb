/*
 * Holds the main menu as one static table and derives lookups, slash-joined paths and Qt access
 * keys from it. mainMenu builds the table on its first call, and menuItem indexes it by MenuEntry
 * through a hash that is also built once. menuPath joins an item's captions. withAccessKey marks
 * one caption given the letters already used, withAccessKeys marks a whole menu's captions so that
 * as many as possible get distinct keys, and withoutAccessKey strips the marks again.
 */
#include "system/main_menu.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace quelvara {

const QList<MenuItem> &mainMenu()
{
    using E = MenuEntry;
    // Captions are split on '|', so a caption may itself contain '/', as "Importação / Exportação"
    // does.
    const auto path = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char('|')); };
    // A function-local static, built on the first call, so the returned reference stays valid for
    // the program's life; menuItem's index relies on that. Items without a shortcut get an empty
    // QKeySequence, and the fourth field keeps its default false except for BackupRemoto.
    static const QList<MenuItem> items{
        {E::PacientesAtivos, path("Arquivo|Pacientes|Ativos"), Qt::Key_F2},
        {E::PacientesInativos, path("Arquivo|Pacientes|Inativos"), {}},
        {E::PacientesPendentes, path("Arquivo|Pacientes|Pendentes"), {}},
        {E::AgendaDiaria, path("Arquivo|Agenda de Consultas|Diária"), QKeySequence(Qt::CTRL | Qt::Key_D)},
        {E::AgendaSemanal, path("Arquivo|Agenda de Consultas|Semanal"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {E::Receitas, path("Arquivo|Receitas"), Qt::Key_F4},
        {E::Atestados, path("Arquivo|Atestados"), Qt::Key_F5},
        {E::DeclaracaoDeComparecimento, path("Arquivo|Declaração de Comparecimento"), {}},
        {E::Financeiro, path("Arquivo|Financeiro"), Qt::Key_F6},
        {E::Recibo, path("Arquivo|Recibo"), {}},
        {E::Bulario, path("Arquivo|Bulário"), Qt::Key_F7},
        {E::Contratos, path("Arquivo|Contratos"), {}},
        {E::Orcamentos, path("Arquivo|Orçamentos"), {}},
        // Receivables, suppliers and the stock of materials.
        {E::ContasAReceber, path("Arquivo|Contas a Receber"), {}},
        {E::FornecedoresCadastro, path("Arquivo|Fornecedores|Cadastro de Fornecedores"), {}},
        {E::FornecedoresPagamentos, path("Arquivo|Fornecedores|Pagamento de Fornecedores"), {}},
        {E::EstoqueMateriais, path("Arquivo|Estoque|Cadastro de Materiais"), {}},
        {E::EstoqueRetiradas, path("Arquivo|Estoque|Controle de Estoque"), {}},
        {E::Tratamentos, path("Arquivo|Tratamentos"), {}},
        // Promissory notes, the instalment report and the booklet's payment instructions.
        {E::NotasPromissorias, path("Arquivo|Nota Promissória"), {}},
        {E::Compromissos, path("Arquivo|Compromissos"), {}},
        {E::AgendaTelefonica, path("Arquivo|Agenda Telefônica"), Qt::Key_F8},
        {E::RelatorioAgendaDeConsultas, path("Relatório|Agenda de Consultas"), Qt::Key_F9},
        {E::RelatorioFinanceiro, path("Relatório|Financeiro"), Qt::Key_F10},
        {E::RelatorioPacientes, path("Relatório|Pacientes"), {}},
        {E::RelatorioParcelas, path("Relatório|Parcelas"), {}},
        {E::Aniversariantes, path("Relatório|Aniversariantes"), {}},
        {E::Prontuarios, path("Relatório|Prontuários"), {}},
        {E::MalaDiretaCartas, path("Relatório|Mala Direta|Cartas"), {}},
        {E::MalaDiretaEmail, path("Relatório|Mala Direta|E-mail"), {}},
        {E::MalaDiretaEnvelopes, path("Relatório|Mala Direta|Envelopes"), {}},
        {E::RelatorioEstoqueRetiradas, path("Relatório|Estoque|Retiradas"), {}},
        {E::RelatorioMateriaisEmBaixa, path("Relatório|Estoque|Materiais em Baixa"), {}},
        {E::Graficos, path("Relatório|Gráficos e Análises"), {}},
        {E::DadosDaClinica, path("Configurações|Dados da Clínica"), {}},
        {E::CadastroDeUsuarios, path("Configurações|Usuários|Cadastro de Usuários e Especialistas (login)"), {}},
        {E::NiveisDeAcesso, path("Configurações|Usuários|Níveis de Acesso (Permissões)"), {}},
        {E::TabelaCaixas, path("Configurações|Tabelas|Caixas"), {}},
        {E::TabelaCid, path("Configurações|Tabelas|CID"), {}},
        {E::TabelaConvenios, path("Configurações|Tabelas|Convênios"), {}},
        {E::TabelaServicos, path("Configurações|Tabelas|Serviços"), {}},
        // The procedures the dental chart notes on teeth (also reached from the chart itself).
        {E::TabelaServicosOdontograma, path("Configurações|Tabelas|Serviços do Odontograma"), {}},
        // The chart of accounts the cash book's description is completed from.
        {E::TabelaPlanoDeContas, path("Configurações|Tabelas|Plano de Contas"), {}},
        {E::TabelaCategoriasFornecedores, path("Configurações|Tabelas|Categorias de Fornecedores"), {}},
        {E::ParametrosAgendaDeConsultas, path("Configurações|Parâmetros|Agenda de Consultas"), {}},
        {E::ParametrosEmail, path("Configurações|Parâmetros|E-mail"), {}},
        {E::ParametrosGerais, path("Configurações|Parâmetros|Gerais"), {}},
        {E::ParametrosCarne, path("Configurações|Parâmetros|Instruções de Pagamento - Carnê"), {}},
        {E::ModelosContratos, path("Configurações|Modelos|Contratos"), {}},
        {E::ModelosResultadosDeExames, path("Configurações|Modelos|Resultados de Exames"), {}},
        {E::Manual, path("Ajuda|Manual"), Qt::Key_F1},
        {E::LogDeOperacoes, path("Ajuda|Log de Operações"), {}},
        {E::GerarBackup, path("Ajuda|Gerar Backup"), {}},
        {E::RestaurarBackup, path("Ajuda|Restaurar Backup"), {}},
        {E::BackupRemoto, path("Ajuda|Backup Remoto"), {}, true},
        {E::ImportacaoExportacao, path("Ajuda|Importação / Exportação"), {}},
        {E::Atualizacoes, path("Ajuda|Atualizações"), {}},
        {E::Sobre, path("Ajuda|Sobre"), {}},
        {E::Logoff, path("Sair|Logoff"), QKeySequence(Qt::CTRL | Qt::Key_L)},
        {E::Sair, path("Sair|Sair"), Qt::Key_F11},
    };
    return items;
}

const MenuItem &menuItem(MenuEntry entry)
{
    // Maps each entry to its position in mainMenu(), built once on first use. If an entry appeared
    // twice, the later position would win because insert replaces.
    static const QHash<MenuEntry, int> positions = [] {
        QHash<MenuEntry, int> found;
        for (int i = 0; i < mainMenu().size(); ++i)
            found.insert(mainMenu()[i].entry, i);
        return found;
    }();
    Q_ASSERT_X(positions.contains(entry), "menuItem", "a MenuEntry without its line in mainMenu()");
    return mainMenu()[positions.value(entry)];
}

QString menuPath(MenuEntry entry)
{
    return menuItem(entry).captions.join(QLatin1Char('/'));
}

QString withAccessKey(const QString &caption, QString &taken)
{
    QString escaped = caption;
    // Literal ampersands are doubled first, so Qt shows them instead of reading them as marks.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i].toLower();
        // Only a–z after lowering can become keys, so accented letters such as 'ç', digits and
        // spaces never do.
        if (c < QLatin1Char('a') || c > QLatin1Char('z') || taken.contains(c))
            continue;
        // A letter directly after an '&' from a doubled ampersand is passed over.
        if (i > 0 && escaped[i - 1] == QLatin1Char('&'))
            continue;
        // For example, with taken "a", "Arquivo" skips 'A', takes 'r' and returns "A&rquivo",
        // leaving taken as "ar".
        taken += c;
        return escaped.insert(i, QLatin1Char('&'));
    }
    return escaped; // every letter taken: no access key
}

QStringList withAccessKeys(const QStringList &captions)
{
    // Each caption's letters in the order they appear; the first free one is taken. A caption
    // whose letters are all taken gets one by moving another caption to a later letter of its
    // own (an augmenting path), so that every caption of a menu can have a key.
    const qsizetype n = captions.size();
    // Holds each caption's distinct lowercase a–z letters in order of first appearance. A caption
    // with none gets an empty list and never gets a key.
    QList<QList<QChar>> letters(n);
    for (qsizetype i = 0; i < n; ++i)
        for (QChar c : captions[i]) {
            c = c.toLower();
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z') && !letters[i].contains(c))
                letters[i] << c;
        }
    // owner maps a letter to the caption index holding it. chosen holds each caption's letter, and
    // a null QChar means none.
    QHash<QChar, qsizetype> owner;
    QList<QChar> chosen(n);
    // std::function lets the lambda call itself. It tries caption i's letters in order and takes a
    // held letter only if its owner can move to another letter, found recursively. The shared seen
    // set stops any letter from being tried twice in one search, so the recursion ends.
    const std::function<bool(qsizetype, QSet<QChar> &)> assign = [&](qsizetype i, QSet<QChar> &seen) {
        for (QChar c : std::as_const(letters[i])) {
            if (seen.contains(c))
                continue;
            seen.insert(c);
            if (!owner.contains(c) || assign(owner.value(c), seen)) {
                owner.insert(c, i);
                chosen[i] = c;
                return true;
            }
        }
        return false;
    };
    // The first pass is greedy: each caption takes its first unowned letter, and captions with
    // none wait for the second pass.
    QList<qsizetype> waiting;
    for (qsizetype i = 0; i < n; ++i) {
        const auto free = std::find_if(letters[i].cbegin(), letters[i].cend(), [&](QChar c) { return !owner.contains(c); });
        if (free == letters[i].cend()) {
            waiting << i;
            continue;
        }
        owner.insert(*free, i);
        chosen[i] = *free;
    }
    // Example: for captions "Ab" and "A", the greedy pass gives 'a' to "Ab", so "A" waits. assign
    // for "A" tries 'a', whose owner moves to 'b', giving "A&b" and "&A". A caption with no such
    // path keeps a null letter and stays unmarked.
    for (qsizetype i : std::as_const(waiting)) {
        QSet<QChar> seen;
        assign(i, seen);
    }
    QStringList keyed;
    for (qsizetype i = 0; i < n; ++i) {
        QString escaped = captions[i];
        escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The mark goes before the first occurrence, in either case, of the chosen letter that
        // does not follow an '&'. This matches how withAccessKey places it.
        for (qsizetype at = 0; !chosen[i].isNull() && at < escaped.size(); ++at)
            if (escaped[at].toLower() == chosen[i] && (at == 0 || escaped[at - 1] != QLatin1Char('&'))) {
                escaped.insert(at, QLatin1Char('&'));
                break;
            }
        keyed << escaped;
    }
    return keyed;
}

// Each '&' is dropped and the character after it is kept, so "&Arquivo" gives "Arquivo" and "A &&
// B" gives "A & B".
QString withoutAccessKey(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('&'))
            text.remove(i, 1); // "&&" leaves one "&", which the next step skips
    return text;
}

} // namespace quelvara
