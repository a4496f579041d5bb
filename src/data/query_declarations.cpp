/*
 * Builds the named query objects, each a fixed SELECT described by a list of field names with
 * their SQL expressions, a FROM text with its joins, and an optional GROUP BY and ORDER BY. The
 * fixed lambda makes these objects, and the general lambda makes ones that get only a name and the
 * runner. Every object receives the same SqlRunner. Entries with true as their third value are the
 * condition-only names.
 */
#include "data/query_declarations.h"

#include "data/schema/catalog.h"

namespace quelvara {

namespace {

using Columns = QList<QueryObject::Column>;

// Maps every column of a catalog table to its own name, quoted with its table. For example, column
// Nome of especialistas maps to `especialistas`.`Nome`. The table has to be in the catalog.
Columns everyColumnOf(const QString &table)
{
    Columns out;
    for (const schema::Column &c : schema::findTable(table)->columns)
        out.append({c.name, QStringLiteral("`%1`.`%2`").arg(table, c.name)});
    return out;
}

// All seven agenda objects share this list. Convenio and Especialista give the joined names, so
// conditions on the agenda's own codes use the qualified condition-only names at the end.
// EspecialistaCodigo gives the code through the join.
Columns agendaListing()
{
    return {{"Retorno", "agenda.`Retorno`"},
            {"Sala", "agenda.`Sala`"},
            {"Matricula", "agenda.`Matricula`"},
            {"Codigo", "agenda.`Codigo`"},
            {"Data", "agenda.`Data`"},
            {"Hora", "agenda.`Hora`"},
            {"Paciente", "agenda.`Paciente`"},
            {"Status", "agenda.`Status`"},
            {"Convenio", "convenios.`Nome`"},
            {"Especialista", "especialistas.`Nome`"},
            {"EspecialistaCodigo", "especialistas.`Codigo`"},
            // Condition-only names for the agenda's own codes.
            {"agenda.Especialista", "agenda.`Especialista`", true},
            {"agenda.Convenio", "agenda.`Convenio`", true}};
}

} // namespace

std::vector<std::unique_ptr<QueryObject>> createQueryObjects(const SqlRunner &runner)
{
    std::vector<std::unique_ptr<QueryObject>> q;
    // The fifth argument is always nullptr here, and groupBy and order default to empty strings.
    const auto fixed = [&](const QString &name, Columns columns, const QString &from, const QString &groupBy = {},
                           const QString &order = {}) {
        q.push_back(std::make_unique<QueryObject>(name, std::move(columns), from, runner, nullptr, groupBy, order));
    };
    // A general object is given no columns or FROM text here.
    const auto general = [&](const QString &name) { q.push_back(std::make_unique<QueryObject>(name, runner)); };

    fixed("SqlEspecialistas", everyColumnOf("especialistas"), "`especialistas`");
    // These are inner joins, so an agenda row whose Convenio or Especialista code has no matching
    // row is left out of these listings.
    const QString agendaFrom = QStringLiteral("`agenda` INNER JOIN `convenios` ON convenios.`Codigo` = agenda.`Convenio` "
                                              "INNER JOIN `especialistas` ON especialistas.`Codigo` = agenda.`Especialista`");
    // Seven separately named objects are built from the same columns and FROM text, each ordered
    // by date and then by time.
    for (const char *name : {"SqlAgenda", "SqlAgenda1", "SqlAgenda2", "SqlAgenda3", "SqlAgenda4", "SqlAgenda5", "SqlAgenda6"})
        fixed(QString::fromLatin1(name), agendaListing(), agendaFrom, {}, QStringLiteral("agenda.`Data`, agenda.`Hora`"));
    // Codigo here is the convenios code and codpacconv is pac_conv's own code. The condition-only
    // pac_conv.Paciente selects by patient.
    fixed("SqlPacConv",
          {{"Convenio", "convenios.`Nome`"},
           {"Matricula", "pac_conv.`Matricula`"},
           {"Codigo", "convenios.`Codigo`"},
           {"codpacconv", "pac_conv.`Codigo`"},
           {"pac_conv.Paciente", "pac_conv.`Paciente`", true}},
          "`pac_conv` INNER JOIN `convenios` ON convenios.`Codigo` = pac_conv.`Convenio`");
    fixed("SqlPacEsp",
          {{"Codigo", "pac_esp.`Codigo`"},
           {"Especialista", "especialistas.`Nome`"},
           {"pac_esp.Paciente", "pac_esp.`Paciente`", true}},
          "`pac_esp` INNER JOIN `especialistas` ON especialistas.`Codigo` = pac_esp.`Especialista`");
    fixed("SqlAgendaInd", {{"Indice", "indices.`Indice`"}, {"agenda_ind.Agenda", "agenda_ind.`Agenda`", true}},
          "`agenda_ind` INNER JOIN `indices` ON indices.`Codigo` = agenda_ind.`Indice`");
    fixed("SqlTratamentoServicos",
          {{"Servico", "servicos_geral.`Servico`"},
           {"Cod", "tratamento_servicos.`Codigo`"},
           {"Quantidade", "tratamento_servicos.`Quantidade`"},
           {"Unidade", "tratamento_servicos.`Unidade`"},
           {"Total", "tratamento_servicos.`Total`"},
           {"Realizado", "tratamento_servicos.`Realizado`"},
           {"tratamento_servicos.Tratamento", "tratamento_servicos.`Tratamento`", true}},
          "`tratamento_servicos` INNER JOIN `servicos_geral` ON servicos_geral.`Codigo` = tratamento_servicos.`Servico`");
    // The field Quantidade reads the column Qtde, and CodServ gives the raw service code beside
    // the joined Servico text.
    fixed("SqlOrcamento_itens",
          {{"Codigo", "orcamento_itens.`Codigo`"},
           {"Servico", "servicos_geral.`Servico`"},
           {"Valor", "orcamento_itens.`Valor`"},
           {"Quantidade", "orcamento_itens.`Qtde`"},
           {"CodServ", "orcamento_itens.`Servico`"},
           {"Total", "orcamento_itens.`Total`"},
           {"Orcamento", "orcamento_itens.`Orcamento`"}},
          "`orcamento_itens` INNER JOIN `servicos_geral` ON servicos_geral.`Codigo` = orcamento_itens.`Servico`");
    fixed("SqlCid", everyColumnOf("cid"), "`cid`");
    // The rows are ordered by fornecedor_pagamentos.Vencimento, and
    // fornecedor_pagamentos.Fornecedor is the raw code for conditions.
    fixed("SqlFornecedores",
          {{"Fornecedor", "fornecedores.`Nome`"},
           {"Descricao", "fornecedor_pagamentos.`Descricao`"},
           {"Valor", "fornecedor_pagamentos.`Valor`"},
           {"Parcela", "fornecedor_pagamentos.`Parcela`"},
           {"Pago", "fornecedor_pagamentos.`Pago`"},
           {"Vencimento", "fornecedor_pagamentos.`Vencimento`"},
           {"Data", "fornecedor_pagamentos.`Data`"},
           {"Aviso", "fornecedor_pagamentos.`Aviso`"},
           {"Codigo", "fornecedor_pagamentos.`Codigo`"},
           {"fornecedor_pagamentos.Fornecedor", "fornecedor_pagamentos.`Fornecedor`", true}},
          "`fornecedor_pagamentos` INNER JOIN `fornecedores` ON fornecedores.`Codigo` = fornecedor_pagamentos.`Fornecedor`", {},
          QStringLiteral("fornecedor_pagamentos.`Vencimento`"));
    // Valor is a SUM, so rows are grouped by Descricao and Entrada. For example, two rows with the
    // same Descricao and Entrada and values 10 and 15 give one row with Valor 25. Conditions on
    // the condition-only Data, Caixa and Especialista go into the WHERE clause, so they act before
    // the grouping.
    fixed("SqlRelFinanceiro",
          {{"Descricao", "financeiro.`Descricao`"},
           {"Valor", "SUM(financeiro.`Valor`)"},
           {"Entrada", "financeiro.`Entrada`"},
           {"financeiro.Data", "financeiro.`Data`", true},
           {"financeiro.Caixa", "financeiro.`Caixa`", true},
           {"financeiro.Especialista", "financeiro.`Especialista`", true}},
          "`financeiro`", QStringLiteral("financeiro.`Descricao`, financeiro.`Entrada`"));
    // Comissao is computed for each row; for example, Valor 200 with a Comissao of 10 gives 200 *
    // 10 / 100 = 20.
    fixed("SqlRelComissoes",
          {{"Especialista", "especialistas.`Nome`"},
           {"Descricao", "financeiro.`Descricao`"},
           {"Valor", "financeiro.`Valor`"},
           {"Entrada", "financeiro.`Entrada`"},
           {"Paciente", "financeiro.`Paciente`"},
           {"Porcentagem", "especialistas.`Comissao`"},
           {"Comissao", "financeiro.`Valor` * especialistas.`Comissao` / 100"},
           {"Data", "financeiro.`Data`"},
           {"financeiro.Especialista", "financeiro.`Especialista`", true}},
          "`financeiro` INNER JOIN `especialistas` ON especialistas.`Codigo` = financeiro.`Especialista`");
    // There is no join here, so Especialista is the raw code rather than a name.
    fixed("SqlBloqueioAgenda",
          {{"Codigo", "bloqueio_agenda.`Codigo`"},
           {"Especialista", "bloqueio_agenda.`Especialista`"},
           {"Data", "bloqueio_agenda.`Data`"}},
          "`bloqueio_agenda`");
    // The patients of a mail merge: the selection writes its own text (its conditions reach into
    // pac_esp and pac_conv), always over the columns of pacientes.
    general("SqlCartas");
    general("SqlGeral");
    general("SqlCep");
    general("SqlGrafico");
    // The caller receives ownership of every object through the unique pointers.
    return q;
}

} // namespace quelvara
