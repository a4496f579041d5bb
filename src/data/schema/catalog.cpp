// The tables of the clinic database, in the order the data module opens their table objects.
// Column types are MySQL types; every table is InnoDB with utf8mb4.
#include "data/schema/catalog.h"

#include <algorithm>

namespace quelvara::schema {

namespace {

// Files and pictures (attachments, photos, logos) routinely pass the 64 KB a plain BLOB holds,
// so binary columns are LONGBLOB.
constexpr const char *Blob = "LONGBLOB";

// One text per tooth position (four quadrants of eight: x1..x8, x1_1..x8_1, x1_2..x8_2,
// x1_3..x8_3), then one flag per position (A1..A8, B1..B8, C1..C8, D1..D8).
QList<Column> odontoColumns()
{
    // Codigo and Paciente come first, then 32 TEXT columns named x<tooth><suffix> and 32 SMALLINT
    // columns named <row letter><tooth>: 66 columns in all.
    QList<Column> c{{"Codigo", "BIGINT"}, {"Paciente", "DOUBLE"}};
    // The suffix is the outer loop: x1..x8 come first, then x1_1..x8_1, so the columns run
    // quadrant by quadrant. Example: suffix "_2" with tooth 5 gives x5_2.
    for (const QString suffix : {"", "_1", "_2", "_3"})
        for (int tooth = 1; tooth <= 8; ++tooth)
            c.append({QStringLiteral("x%1%2").arg(tooth).arg(suffix), "TEXT"});
    // Example: row C with tooth 3 gives C3. Rows run A to D, and each runs teeth 1 to 8.
    for (const QChar row : {u'A', u'B', u'C', u'D'})
        for (int tooth = 1; tooth <= 8; ++tooth)
            c.append({QStringLiteral("%1%2").arg(row).arg(tooth), "SMALLINT"});
    return c;
}

QList<Table> buildTables()
{
    // Each entry holds five values. The catalog name; the table object name; a column name (Codigo
    // in most tables, Codinterno in planocontas, empty in the four tables without a Codigo
    // column); a list, possibly empty, of some of the table's column names; and the columns with
    // their MySQL types. The order of appends is the order tables() returns.
    QList<Table> t;

    // Sizes belong to each table and differ for the same kind of data: Telefone is VARCHAR(30)
    // here, VARCHAR(20) in pacientes and VARCHAR(50) in dados. textLength reports each table's
    // own.
    t.append({"convenios",
              "TblConvenios",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(200)"},
                  {"Endereco", "VARCHAR(240)"},
                  {"Numero", "VARCHAR(20)"},
                  {"Complemento", "VARCHAR(80)"},
                  {"Cep", "VARCHAR(10)"},
                  {"Cidade", "VARCHAR(80)"},
                  {"Uf", "VARCHAR(2)"},
                  {"Telefone", "VARCHAR(30)"},
                  {"Fax", "VARCHAR(30)"},
                  {"Ramal", "VARCHAR(10)"},
                  {"Cnpj", "VARCHAR(40)"},
                  {"Ie", "VARCHAR(40)"},
                  {"Ans", "VARCHAR(255)"},
              }});
    // Foto is LONGBLOB and Caminho_Foto a VARCHAR(255). Ativo and Pendente are SMALLINT columns
    // that ix_pacientes_ativo_nome and ix_pacientes_pendente_nome put before Nome.
    t.append({"pacientes",
              "TblPacientes",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(200)"},
                  {"Endereco", "VARCHAR(200)"},
                  {"Numero", "VARCHAR(40)"},
                  {"Bairro", "VARCHAR(80)"},
                  {"Complemento", "VARCHAR(80)"},
                  {"Cep", "VARCHAR(20)"},
                  {"Cidade", "VARCHAR(200)"},
                  {"Uf", "VARCHAR(2)"},
                  {"Telefone", "VARCHAR(20)"},
                  {"Celular", "VARCHAR(20)"},
                  {"Comercial", "VARCHAR(20)"},
                  {"Recado", "VARCHAR(20)"},
                  {"Email", "VARCHAR(200)"},
                  {"Retorno", "DATE"},
                  {"DtNasc", "DATE"},
                  {"Sexo", "VARCHAR(1)"},
                  {"Indicacao", "VARCHAR(200)"},
                  {"Cadastro", "DATE"},
                  {"Alterado", "DATE"},
                  {"Usuario", "VARCHAR(40)"},
                  {"Ativo", "SMALLINT"},
                  {"Rg", "VARCHAR(40)"},
                  {"Cpf", "VARCHAR(40)"},
                  {"Prontuario", "TEXT"},
                  {"Foto", Blob},
                  {"Pendente", "SMALLINT"},
                  {"Creditos", "DOUBLE"},
                  {"Profissao", "VARCHAR(255)"},
                  {"EstadoCivil", "VARCHAR(255)"},
                  {"CartaoSus", "VARCHAR(255)"},
                  {"Mae", "VARCHAR(255)"},
                  {"CodigoBarras", "VARCHAR(255)"},
                  {"Caminho_Foto", "VARCHAR(255)"},
              }});
    // Paciente and Especialista are DOUBLE here, as in most tables of the catalog, while the first
    // column, Codigo, is BIGINT.
    t.append({"prontuario",
              "TblProntuario",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Prontuario", "TEXT"},
              }});
    t.append({"indices",
              "TblIndices",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Convenio", "DOUBLE"},
                  {"Indice", "VARCHAR(50)"},
                  {"Valor", "DOUBLE"},
              }});
    // The record exchange treats Usuario, Senha and Nivel as a person's login. Usuario holds up to
    // 20 characters, and two indexes serve this table, by Nome and by Usuario.
    t.append({"especialistas",
              "TblEspecialistas",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(250)"},
                  {"Registro", "VARCHAR(250)"},
                  {"Especialidade", "VARCHAR(250)"},
                  {"Telefone", "VARCHAR(100)"},
                  {"Email", "VARCHAR(255)"},
                  {"Usuario", "VARCHAR(20)"},
                  {"Senha", "VARCHAR(255)"}, // password hashes need more than the 8 characters of a scrambled password
                  {"Nivel", "DOUBLE"},
                  {"Saude", "SMALLINT"},
                  {"Restrito", "SMALLINT"},
                  {"Cpf", "VARCHAR(40)"},
                  {"AgendaFixa", "SMALLINT"},
                  {"Inicio", "TIME"},
                  {"Termino", "TIME"},
                  {"Intervalo", "VARCHAR(40)"},
                  {"Excessao", "VARCHAR(252)"},
                  {"Comissao", "DOUBLE"},
                  {"Conselho", "VARCHAR(255)"},
                  {"NumeroConselho", "VARCHAR(255)"},
                  {"UFConselho", "VARCHAR(255)"},
                  {"CBOS", "VARCHAR(255)"},
              }});
    // Columns come from odontoColumns, which runs once, when tables() first builds the list.
    t.append({"odonto", "TblOdonto", "Codigo", {}, odontoColumns()});
    // servicos and servicos_geral have the same three columns with the same types.
    t.append({"servicos",
              "TblServicos",
              "Codigo",
              {"Servico"},
              {
                  {"Codigo", "BIGINT"},
                  {"Servico", "VARCHAR(200)"},
                  {"Valor", "DOUBLE"},
              }});
    // Cid and Doenca each have an index of their own; the list value names Doenca.
    t.append({"cid",
              "TblCid",
              "Codigo",
              {"Doenca"},
              {
                  {"Codigo", "BIGINT"},
                  {"Cid", "VARCHAR(200)"},
                  {"Doenca", "VARCHAR(255)"},
                  {"Tipo", "VARCHAR(200)"},
              }});
    // There is no key column, so the third value is empty. config is one of the names
    // singleRowTables lists.
    t.append({"config",
              "TblConfig",
              "",
              {},
              {
                  {"Retorno", "INT"},
                  {"Inativos", "INT"},
                  {"Pendentes", "INT"},
              }});
    // Every text column is VARCHAR(255), with five telephone columns numbered 1 to 5.
    // ix_agendatelefonica_nome indexes Nome.
    t.append({"agendatelefonica",
              "TblAgendaTelefonica",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(255)"},
                  {"Endereco", "VARCHAR(255)"},
                  {"Bairro", "VARCHAR(255)"},
                  {"Cep", "VARCHAR(255)"},
                  {"Cidade", "VARCHAR(255)"},
                  {"Complemento", "VARCHAR(255)"},
                  {"Telefone1", "VARCHAR(255)"},
                  {"Telefone2", "VARCHAR(255)"},
                  {"Telefone3", "VARCHAR(255)"},
                  {"Telefone4", "VARCHAR(255)"},
                  {"Telefone5", "VARCHAR(255)"},
                  {"Email", "VARCHAR(255)"},
              }});
    // textLength gives 255 for Periodo and 0 for Motivo, which is TEXT.
    t.append({"comparecimento",
              "TblComparecimento",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Periodo", "VARCHAR(255)"},
                  {"Motivo", "TEXT"},
              }});
    // Especialista is INT here and in bloqueio_agenda, while prontuario, agenda and financeiro
    // hold it as DOUBLE.
    t.append({"receber",
              "TblReceber",
              "Codigo",
              {"Vencimento"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(255)"},
                  {"Data", "DATE"},
                  {"Vencimento", "DATE"},
                  {"Valor", "DOUBLE"},
                  {"Parcela", "VARCHAR(255)"},
                  {"Pago", "SMALLINT"},
                  {"Especie", "VARCHAR(255)"},
                  {"Aviso", "SMALLINT"},
                  {"Descricao", "VARCHAR(255)"},
                  {"Conta", "VARCHAR(255)"},
                  {"NumeroCheque", "VARCHAR(255)"},
                  {"Agencia", "VARCHAR(255)"},
                  {"NomeCorrentista", "VARCHAR(255)"},
                  {"Banco", "VARCHAR(255)"},
                  {"Especialista", "INT"},
              }});
    // The object name TblNivel is singular where the catalog name is plural, so findObject and
    // findTable can't be derived from one another.
    t.append({"niveis",
              "TblNivel",
              "Codigo",
              {"Modulo"},
              {
                  {"Codigo", "BIGINT"},
                  {"Modulo", "VARCHAR(200)"},
                  {"Nivel", "INT"},
              }});
    // Paciente is INT here. ix_sessoes_paciente covers Paciente, then Data.
    t.append({"sessoes",
              "TblSessoes",
              "Codigo",
              {"Data", "Paciente"},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "INT"},
                  {"Sessao", "VARCHAR(255)"},
                  {"Data", "DATE"},
                  {"Finalizada", "SMALLINT"},
              }});
    // ix_bloqueio_especialista_data indexes Especialista and Data, in that order.
    t.append({"bloqueio_agenda",
              "TblBloqueioAgenda",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Especialista", "INT"},
                  {"Data", "DATE"},
              }});
    // Six DOUBLE columns per row. impresso keeps a Codigo column, yet it is listed by
    // singleRowTables.
    t.append({"impresso",
              "TblImpresso",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Largura", "DOUBLE"},
                  {"Altura", "DOUBLE"},
                  {"MargemSuperior", "DOUBLE"},
                  {"MargemInferior", "DOUBLE"},
                  {"MargemDireita", "DOUBLE"},
                  {"MargemEsquerda", "DOUBLE"},
              }});
    // Paciente and Convenio are DOUBLE, with Matricula beside them. ix_pac_conv_paciente indexes
    // only Paciente.
    t.append({"pac_conv",
              "TblPacConv",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Convenio", "DOUBLE"},
                  {"Matricula", "VARCHAR(200)"},
              }});
    // ix_pac_esp_paciente starts with Paciente and ix_pac_esp_especialista_paciente with
    // Especialista, so both sides of the link have an index to start from.
    t.append({"pac_esp",
              "TblPacEsp",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
              }});
    // Paciente is text, VARCHAR(255), in the agenda, not a number as in most tables.
    // ix_agenda_ordem_paciente puts it after Data, Hora and Codigo.
    t.append({"agenda",
              "TblAgenda",
              "Codigo",
              {"Data", "Hora"},
              {
                  {"Codigo", "BIGINT"},
                  {"Especialista", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Hora", "TIME"},
                  {"Convenio", "DOUBLE"},
                  {"Paciente", "VARCHAR(255)"},
                  {"Sala", "VARCHAR(30)"},
                  {"Retorno", "SMALLINT"},
                  {"RetornoData", "DATE"},
                  {"Status", "VARCHAR(100)"},
                  {"Matricula", "VARCHAR(200)"},
                  {"Telefone", "VARCHAR(255)"},
              }});
    // Indice and Agenda are DOUBLE, and only Agenda is indexed.
    t.append({"agenda_ind",
              "TblAgendaInd",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Indice", "DOUBLE"},
                  {"Agenda", "DOUBLE"},
              }});
    // The columns are declared three to a row. Logo is LONGBLOB, and dados is listed by
    // singleRowTables.
    t.append({"dados",
              "TblDados",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},       {"Nome", "VARCHAR(240)"},       {"Endereco", "VARCHAR(240)"},
                  {"Bairro", "VARCHAR(80)"},  {"Complemento", "VARCHAR(80)"}, {"Cep", "VARCHAR(30)"},
                  {"Cidade", "VARCHAR(100)"}, {"Uf", "VARCHAR(2)"},           {"Telefone", "VARCHAR(50)"},
                  {"Fax", "VARCHAR(15)"},     {"Cnpj", "VARCHAR(100)"},       {"Ie", "VARCHAR(100)"},
                  {"Site", "VARCHAR(255)"},   {"Email", "VARCHAR(255)"},      {"Logo", Blob},
                  {"MunIbge", "VARCHAR(40)"}, {"Ans", "VARCHAR(40)"},         {"IBGE", "VARCHAR(255)"},
                  {"CNES", "VARCHAR(255)"},
              }});
    // Dente, X and Y are DOUBLE, Cor is VARCHAR(80), and ix_odontograma_paciente indexes Paciente.
    t.append({"odontograma",
              "TblOdontograma",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Cor", "VARCHAR(80)"},
                  {"Dente", "DOUBLE"},
                  {"X", "DOUBLE"},
                  {"Y", "DOUBLE"},
              }});
    // Caixa is INT and comes first in ix_financeiro_caixa_data_saldos, ahead of Data, Entrada,
    // Especialista and Valor.
    t.append({"financeiro",
              "TblFinanceiro",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Descricao", "VARCHAR(200)"},
                  {"Valor", "DOUBLE"},
                  {"Entrada", "SMALLINT"},
                  {"Data", "DATE"},
                  {"Especialista", "DOUBLE"},
                  {"Paciente", "DOUBLE"},
                  {"Comissao", "DOUBLE"},
                  {"Credito", "SMALLINT"},
                  {"Hora", "TIME"},
                  {"FormaPagamento", "VARCHAR(255)"},
                  {"Usuario", "VARCHAR(255)"},
                  {"Caixa", "INT"},
              }});
    // The object name is TblAtestado, singular.
    t.append({"atestados",
              "TblAtestado",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Cid", "VARCHAR(255)"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Hora", "TIME"},
                  {"Ate", "DATE"},
                  {"Prescricao", "TEXT"},
                  {"Dias", "INT"},
              }});
    // Two indexes, one starting with Vencimento and one with Fornecedor.
    t.append({"fornecedor_pagamentos",
              "TblFornecedor_Pagamentos",
              "Codigo",
              {"Vencimento"},
              {
                  {"Codigo", "BIGINT"},
                  {"Fornecedor", "DOUBLE"},
                  {"Descricao", "VARCHAR(255)"},
                  {"Valor", "DOUBLE"},
                  {"Parcela", "VARCHAR(20)"},
                  {"Pago", "SMALLINT"},
                  {"Vencimento", "DATE"},
                  {"Data", "DATE"},
                  {"Aviso", "SMALLINT"},
              }});
    // No key column. configemail and configuracoes both carry Host, Porta, Usuario, Senha, Ssl and
    // Autenticacao, with the same types.
    t.append({"configemail",
              "TblConfigEmail",
              "",
              {},
              {
                  {"Host", "VARCHAR(255)"},
                  {"Porta", "DOUBLE"},
                  {"Usuario", "VARCHAR(200)"},
                  {"Senha", "VARCHAR(200)"},
                  {"Ssl", "SMALLINT"},
                  {"Autenticacao", "SMALLINT"},
                  // Reminders of the next day's appointments (0 or empty: off), their subject and text.
                  {"Lembrete", "SMALLINT"},
                  {"LembreteAssunto", "VARCHAR(255)"},
                  {"LembreteTexto", "TEXT"},
              }});
    // Paciente is VARCHAR(200) here, text as in the agenda.
    t.append({"campanhas",
              "TblCampanhas",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Campanha", "VARCHAR(200)"},
                  {"Paciente", "VARCHAR(200)"},
                  {"De", "DATE"},
                  {"Ate", "DATE"},
                  {"Finalizada", "SMALLINT"},
              }});
    // Favorecido and QuemFavorecido are INT; Descricao is TEXT, so textLength gives 0 for it.
    t.append({"promissoria",
              "TblPromissoria",
              "Codigo",
              {"Vencimento"},
              {
                  {"Codigo", "BIGINT"},
                  {"Vencimento", "DATE"},
                  {"Valor", "DOUBLE"},
                  {"DataExtenso", "VARCHAR(200)"},
                  {"ValorExtenso", "VARCHAR(200)"},
                  {"Emitente", "VARCHAR(200)"},
                  {"Cpf", "VARCHAR(50)"},
                  {"Endereco", "VARCHAR(200)"},
                  {"Data", "DATE"},
                  {"Numero", "VARCHAR(100)"},
                  {"Reajuste", "VARCHAR(100)"},
                  {"Pago", "SMALLINT"},
                  {"Descricao", "TEXT"},
                  {"Rg", "VARCHAR(100)"},
                  {"Favorecido", "INT"},
                  {"QuemFavorecido", "INT"},
                  {"Bairro", "VARCHAR(200)"},
              }});
    // The third value is Codinterno, the first and BIGINT column. Codigo here is a plain INT
    // column.
    t.append({"planocontas",
              "TblPlanoContas",
              "Codinterno",
              {"Conta"},
              {
                  {"Codinterno", "BIGINT"},
                  {"Codigo", "INT"},
                  {"Conta", "VARCHAR(200)"},
                  {"Tipo", "VARCHAR(200)"},
              }});
    // Material is INT and is indexed together with Data by ix_estoque_material.
    t.append({"estoque",
              "TblEstoque",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Material", "INT"},
                  {"Quantidade", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Hora", "TIME"},
                  {"Usuario", "VARCHAR(255)"},
              }});
    t.append({"resultados_modelos",
              "TblResultados_Modelos",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(255)"},
                  {"Conteudo", "TEXT"},
              }});
    // Estoque and Minimo are DOUBLE, and Fornecedor is INT.
    t.append({"materiais",
              "TblMateriais",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(255)"},
                  {"Estoque", "DOUBLE"},
                  {"Minimo", "DOUBLE"},
                  {"Fornecedor", "INT"},
              }});
    // No key column, and listed by singleRowTables.
    t.append({"configuracoes",
              "TblConfiguracoes",
              "",
              {},
              {
                  {"Papel", "VARCHAR(255)"},
                  {"Retorno", "INT"},
                  {"Host", "VARCHAR(255)"},
                  {"Porta", "DOUBLE"},
                  {"Usuario", "VARCHAR(200)"},
                  {"Senha", "VARCHAR(200)"},
                  {"Ssl", "SMALLINT"},
                  {"Autenticacao", "SMALLINT"},
                  {"TelaCheia", "SMALLINT"},
                  {"ManipulaInativos", "SMALLINT"},
                  {"basico", "SMALLINT"},
                  {"Caminho_Foto", "VARCHAR(255)"},
                  {"AcaoPaciente", "VARCHAR(255)"},
                  {"AgendaDiaria", "SMALLINT"},
              }});
    // Categoria is DOUBLE. ix_fornecedores_nome indexes Nome.
    t.append({"fornecedores",
              "TblFornecedores",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(255)"},
                  {"Endereco", "VARCHAR(255)"},
                  {"Bairro", "VARCHAR(100)"},
                  {"Complemento", "VARCHAR(100)"},
                  {"Cep", "VARCHAR(20)"},
                  {"Cidade", "VARCHAR(150)"},
                  {"Uf", "VARCHAR(2)"},
                  {"Telefone", "VARCHAR(20)"},
                  {"Fax", "VARCHAR(20)"},
                  {"Email", "VARCHAR(255)"},
                  {"Contato", "VARCHAR(100)"},
                  {"Cnpj", "VARCHAR(100)"},
                  {"Ie", "VARCHAR(100)"},
                  {"Categoria", "DOUBLE"},
              }});
    t.append({"fornecedor_categorias",
              "TblFornecedor_Categorias",
              "Codigo",
              {"Categoria"},
              {
                  {"Codigo", "BIGINT"},
                  {"Categoria", "VARCHAR(200)"},
              }});
    // Inicio and Termino are DATE here, while especialistas keeps columns of the same names as
    // TIME.
    t.append({"tratamentos",
              "TblTratamentos",
              "Codigo",
              {"Inicio"},
              {
                  {"Codigo", "BIGINT"},
                  {"Tratamento", "VARCHAR(200)"},
                  {"Inicio", "DATE"},
                  {"Termino", "DATE"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Valor", "DOUBLE"},
                  {"Desconto", "DOUBLE"},
                  {"Total", "DOUBLE"},
                  {"Finalizado", "SMALLINT"},
              }});
    // Tratamento is DOUBLE and is indexed by ix_tratamento_servicos_tratamento.
    t.append({"tratamento_servicos",
              "TblTratamento_servicos",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Tratamento", "DOUBLE"},
                  {"Servico", "DOUBLE"},
                  {"Quantidade", "DOUBLE"},
                  {"Unidade", "DOUBLE"},
                  {"Total", "DOUBLE"},
                  {"Realizado", "SMALLINT"},
              }});
    // Four indexes: one by Barras, one by Tratamento, one by Tratamento then Vencimento, and one
    // by Vencimento then Pago.
    t.append({"parcelas",
              "TblParcelas",
              "Codigo",
              {"Vencimento"},
              {
                  {"Codigo", "BIGINT"},
                  {"Vencimento", "DATE"},
                  {"Valor", "DOUBLE"},
                  {"Parcela", "VARCHAR(30)"},
                  {"Barras", "VARCHAR(255)"},
                  {"Pago", "SMALLINT"},
                  {"Tratamento", "DOUBLE"},
              }});
    // The object name TblServicosGerais does not follow the catalog name servicos_geral.
    t.append({"servicos_geral",
              "TblServicosGerais",
              "Codigo",
              {"Servico"},
              {
                  {"Codigo", "BIGINT"},
                  {"Servico", "VARCHAR(200)"},
                  {"Valor", "DOUBLE"},
              }});
    // Usuario is DOUBLE here, while log, status and estoque hold Usuario as text.
    t.append({"compromissos",
              "TblCompromissos",
              "Codigo",
              {"Data", "Hora"},
              {
                  {"Codigo", "BIGINT"},
                  {"Data", "DATE"},
                  {"Hora", "TIME"},
                  {"Usuario", "DOUBLE"},
                  {"Compromisso", "VARCHAR(255)"},
                  {"Lembrete", "SMALLINT"},
                  {"Finalizado", "SMALLINT"},
              }});
    t.append({"exames",
              "TblExames",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Convenio", "DOUBLE"},
                  {"Guia", "VARCHAR(200)"},
                  {"Procedimento_Exame", "VARCHAR(255)"},
                  {"Data", "DATE"},
                  {"Valor", "DOUBLE"},
                  {"Resultado", "TEXT"},
                  {"Realizado", "SMALLINT"},
                  {"Paciente", "DOUBLE"},
              }});
    t.append({"status",
              "TblStatus",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Usuario", "VARCHAR(200)"},
                  {"Data", "DATE"},
              }});
    t.append({"operadoras",
              "TblOperadoras",
              "Codigo",
              {"Operadora"},
              {
                  {"Codigo", "BIGINT"},
                  {"Operadora", "VARCHAR(200)"},
                  {"Cnpj", "VARCHAR(40)"},
                  {"RegistroANS", "VARCHAR(20)"},
                  {"Cnes", "VARCHAR(30)"},
                  {"Ibge", "VARCHAR(30)"},
              }});
    // Five indexes: Data with Hora, Usuario, Campo1, Campo2, and Tabela with Referencia.
    t.append({"log",
              "TblLog",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Usuario", "VARCHAR(255)"},
                  {"Data", "DATE"},
                  {"Hora", "TIME"},
                  {"Tabela", "VARCHAR(255)"},
                  {"Operacao", "VARCHAR(255)"},
                  {"Referencia", "VARCHAR(255)"},
                  {"Campo1", "VARCHAR(255)"},
                  {"Campo2", "VARCHAR(255)"},
              }});
    // The object name is TblAnexoArquivo. The table has no binary column, only the file's name,
    // extension and size, plus Indice and Start as INT.
    t.append({"arquivos_anexos",
              "TblAnexoArquivo",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "INT"},
                  {"ArquivoNome", "VARCHAR(255)"},
                  {"ArquivoExtensao", "VARCHAR(15)"},
                  {"ArquivoTamanho", "INT"},
                  {"Indice", "INT"},
                  {"Start", "INT"},
              }});
    t.append({"carne_cfg",
              "TblCarneCfg",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Carne", "TEXT"},
              }});
    // The object name is TblOrcamento, singular; orcamento_itens refers to a budget through its
    // DOUBLE column Orcamento.
    t.append({"orcamentos",
              "TblOrcamento",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Tratamento", "VARCHAR(200)"},
                  {"Tempo", "VARCHAR(200)"},
                  {"Valor", "DOUBLE"},
                  {"Parcelas", "DOUBLE"},
                  {"ValorParcela", "DOUBLE"},
                  {"Desconto", "DOUBLE"},
                  {"Total", "DOUBLE"},
                  {"Entrada", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Validade", "DATE"},
                  {"Aprovado", "SMALLINT"},
              }});
    t.append({"orcamento_itens",
              "TblOrcamento_itens",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Orcamento", "DOUBLE"},
                  {"Servico", "DOUBLE"},
                  {"Valor", "DOUBLE"},
                  {"Qtde", "DOUBLE"},
                  {"Total", "DOUBLE"},
              }});
    // No key column: a DATE and a text, listed by singleRowTables.
    t.append({"atualiza",
              "TblAtualiza",
              "",
              {},
              {
                  {"Compilacao", "DATE"},
                  {"Versao", "VARCHAR(255)"},
              }});
    // The object name is TblRecibo, singular.
    t.append({"recibos",
              "TblRecibo",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Favorecido", "VARCHAR(200)"},
                  {"Referente", "VARCHAR(255)"},
                  {"Valor", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
              }});
    // Vencimento is DOUBLE here, while receber, promissoria, parcelas and fornecedor_pagamentos
    // keep Vencimento as DATE.
    t.append({"contrato",
              "TblContrato",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Inicio", "DATE"},
                  {"Termino", "DATE"},
                  {"Valor", "DOUBLE"},
                  {"Vencimento", "DOUBLE"},
                  {"Desconto", "DOUBLE"},
                  {"Total", "DOUBLE"},
                  {"Parcelas", "DOUBLE"},
                  {"ValorParcela", "DOUBLE"},
                  {"Clausulas", "TEXT"},
                  {"Responsavel", "VARCHAR(200)"},
                  {"CpfResp", "VARCHAR(50)"},
                  {"RgResp", "VARCHAR(50)"},
                  {"Entrada", "DOUBLE"},
              }});
    t.append({"modelos",
              "TblModelos",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(200)"},
                  {"Modelo", "TEXT"},
              }});
    // The object name is TblReceita, singular.
    t.append({"receitas",
              "TblReceita",
              "Codigo",
              {"Data"},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "DOUBLE"},
                  {"Especialista", "DOUBLE"},
                  {"Data", "DATE"},
                  {"Prescricao", "TEXT"},
              }});
    t.append({"atalhos",
              "TblAtalhos",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Modulo", "VARCHAR(200)"},
                  {"Janela", "VARCHAR(200)"},
                  {"X", "DOUBLE"},
                  {"Y", "DOUBLE"},
                  {"Ativo", "SMALLINT"},
                  {"Versao", "VARCHAR(200)"},
                  {"Caminho", "VARCHAR(255)"},
              }});
    // De and Para are VARCHAR(200). ix_batepapo_para indexes Para.
    t.append({"batepapo",
              "TblBatePapo",
              "Codigo",
              {"Data", "Hora"},
              {
                  {"Codigo", "BIGINT"},
                  {"De", "VARCHAR(200)"},
                  {"Para", "VARCHAR(200)"},
                  {"Data", "DATE"},
                  {"Hora", "TIME"},
                  {"Msg", "TEXT"},
                  {"Recebido", "SMALLINT"},
                  {"Conexoes", "DOUBLE"},
              }});
    t.append({"tiss",
              "TblTiss",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Xml", "TEXT"},
                  {"Hash", "VARCHAR(254)"},
              }});
    t.append({"caixas",
              "TblCaixas",
              "Codigo",
              {"Nome"},
              {
                  {"Codigo", "BIGINT"},
                  {"Nome", "VARCHAR(30)"},
              }});
    // Anexo is LONGBLOB and Paciente is INT; ix_anexos_paciente indexes Paciente.
    t.append({"anexos",
              "TblAnexos",
              "Codigo",
              {},
              {
                  {"Codigo", "BIGINT"},
                  {"Paciente", "INT"},
                  {"Arquivo", "VARCHAR(255)"},
                  {"Anexo", Blob},
                  {"Nome", "VARCHAR(255)"},
              }});
    return t;
}

} // namespace

const QList<Table> &tables()
{
    // Built on the first call and kept for the program's lifetime; the static's initialisation
    // runs once, even across threads. The pointers that column(), findTable() and findObject()
    // return therefore stay valid.
    static const QList<Table> all = buildTables();
    return all;
}

int Column::textLength() const
{
    // Only VARCHAR(n) has a length, matched in any case. TEXT, LONGBLOB, numbers and dates give 0.
    if (!type.startsWith(QLatin1String("VARCHAR("), Qt::CaseInsensitive) || !type.endsWith(QLatin1Char(')')))
        return 0;
    // mid(8) drops "VARCHAR(" and chopped(1) drops the ")", so "VARCHAR(200)" gives "200" and thus
    // 200. A length that is not a number gives 0 from toInt.
    return type.mid(8).chopped(1).toInt();
}

const Column *Table::column(const QString &columnName) const
{
    // A linear, case-insensitive search where the first match wins; null means there is no such
    // column. Example: "nome" finds Nome.
    for (const Column &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const Table *findTable(const QString &name)
{
    // Searches by catalog name in any case: "PACIENTES" finds pacientes.
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const Table *findObject(const QString &objectName)
{
    // Searches by exact, case-sensitive object name: "TblPacientes" matches, "tblpacientes" does
    // not. Object names are not always Tbl plus the catalog name (TblNivel, TblAnexoArquivo), so
    // lookups go through the list.
    for (const Table &t : tables())
        if (t.objectName == objectName)
            return &t;
    return nullptr;
}

const QStringList &singleRowTables()
{
    // Catalog names. The four tables with an empty third value are here, together with impresso
    // and dados.
    static const QStringList names{"config", "configuracoes", "configemail", "impresso", "dados", "atualiza"};
    return names;
}

const QList<Index> &indexes()
{
    // Each entry holds the catalog table name, the index name and the columns in index order. The
    // list is built on the first call.
    static const QList<Index> all{
        {"agenda", "ix_agenda_especialista_data", {"Especialista", "Data", "Hora"}},
        {"agenda", "ix_agenda_data", {"Data", "Hora"}},
        {"agenda", "ix_agenda_paciente", {"Paciente"}},
        // The agenda's own order with the patient's name beside it: a search for a name inside
        // the agenda reads a page from this index alone, and the start-of-day routine the
        // names of a period's appointments.
        {"agenda", "ix_agenda_ordem_paciente", {"Data", "Hora", "Codigo", "Paciente"}},
        {"agenda_ind", "ix_agenda_ind_agenda", {"Agenda"}},
        {"agendatelefonica", "ix_agendatelefonica_nome", {"Nome"}}, // the phone book in name order
        {"anexos", "ix_anexos_paciente", {"Paciente"}},
        {"arquivos_anexos", "ix_arquivos_anexos_paciente", {"Paciente"}},
        {"atestados", "ix_atestados_paciente", {"Paciente"}},
        {"batepapo", "ix_batepapo_para", {"Para"}},
        {"bloqueio_agenda", "ix_bloqueio_especialista_data", {"Especialista", "Data"}},
        {"cid", "ix_cid_cid", {"Cid"}},
        {"cid", "ix_cid_doenca", {"Doenca"}},
        {"comparecimento", "ix_comparecimento_paciente", {"Paciente"}},
        {"compromissos", "ix_compromissos_usuario_data", {"Usuario", "Data", "Hora"}},
        {"contrato", "ix_contrato_paciente", {"Paciente"}},
        {"convenios", "ix_convenios_nome", {"Nome"}},
        {"especialistas", "ix_especialistas_nome", {"Nome"}},
        {"especialistas", "ix_especialistas_usuario", {"Usuario"}},
        {"estoque", "ix_estoque_material", {"Material", "Data"}},
        {"exames", "ix_exames_paciente", {"Paciente", "Data"}},
        // The register, the day and every column the balances add up: the day, month and
        // previous-period sums of the cash book are read from the index alone.
        {"financeiro", "ix_financeiro_caixa_data_saldos", {"Caixa", "Data", "Entrada", "Especialista", "Valor"}},
        {"financeiro", "ix_financeiro_data", {"Data"}},
        {"financeiro", "ix_financeiro_especialista_data", {"Especialista", "Data"}},
        {"financeiro", "ix_financeiro_paciente", {"Paciente"}},
        {"fornecedor_pagamentos", "ix_fornecedor_pagamentos_vencimento", {"Vencimento"}},
        {"fornecedor_pagamentos", "ix_fornecedor_pagamentos_fornecedor", {"Fornecedor"}},
        {"fornecedores", "ix_fornecedores_nome", {"Nome"}},
        {"indices", "ix_indices_convenio", {"Convenio"}},
        {"log", "ix_log_data_hora", {"Data", "Hora"}},
        {"log", "ix_log_usuario", {"Usuario"}},
        {"log", "ix_log_campo1", {"Campo1"}},
        {"log", "ix_log_campo2", {"Campo2"}},
        {"log", "ix_log_tabela_referencia", {"Tabela", "Referencia"}}, // the log viewer sorted by module
        {"materiais", "ix_materiais_nome", {"Nome"}},
        {"niveis", "ix_niveis_modulo", {"Modulo"}},
        {"odonto", "ix_odonto_paciente", {"Paciente"}},
        {"odontograma", "ix_odontograma_paciente", {"Paciente"}},
        {"orcamento_itens", "ix_orcamento_itens_orcamento", {"Orcamento"}},
        {"orcamentos", "ix_orcamentos_paciente", {"Paciente"}},
        {"pac_conv", "ix_pac_conv_paciente", {"Paciente"}},
        {"pac_esp", "ix_pac_esp_paciente", {"Paciente"}},
        // a restricted user's patients: the user's links, then each patient by its key
        {"pac_esp", "ix_pac_esp_especialista_paciente", {"Especialista", "Paciente"}},
        {"pacientes", "ix_pacientes_nome", {"Nome"}},
        // the patient lists, in name order: active and inactive, pending; the registration-date filter
        {"pacientes", "ix_pacientes_ativo_nome", {"Ativo", "Nome"}},
        {"pacientes", "ix_pacientes_pendente_nome", {"Pendente", "Nome"}},
        {"pacientes", "ix_pacientes_cadastro", {"Cadastro"}},
        {"pacientes", "ix_pacientes_codigobarras", {"CodigoBarras"}},
        {"pacientes", "ix_pacientes_dtnasc", {"DtNasc"}},
        {"pacientes", "ix_pacientes_retorno", {"Retorno"}}, // mail merge by return date, the return-date chart
        {"parcelas", "ix_parcelas_barras", {"Barras"}},
        {"parcelas", "ix_parcelas_tratamento", {"Tratamento"}},
        {"parcelas", "ix_parcelas_tratamento_vencimento", {"Tratamento", "Vencimento"}}, // treatments with overdue instalments
        {"parcelas", "ix_parcelas_vencimento", {"Vencimento", "Pago"}},
        {"planocontas", "ix_planocontas_conta", {"Conta"}},
        {"promissoria", "ix_promissoria_vencimento", {"Vencimento"}},
        {"prontuario", "ix_prontuario_paciente", {"Paciente"}},
        {"receber", "ix_receber_vencimento", {"Vencimento", "Pago"}},
        {"receber", "ix_receber_nome", {"Nome", "Vencimento"}}, // the filter by name, in due-date order
        {"receitas", "ix_receitas_paciente", {"Paciente"}},
        {"recibos", "ix_recibos_paciente", {"Paciente"}},
        {"sessoes", "ix_sessoes_paciente", {"Paciente", "Data"}},
        {"servicos_geral", "ix_servicos_geral_servico", {"Servico"}},
        {"status", "ix_status_usuario", {"Usuario"}},
        {"tratamento_servicos", "ix_tratamento_servicos_tratamento", {"Tratamento"}},
        {"tratamentos", "ix_tratamentos_paciente", {"Paciente"}},
    };
    return all;
}

// Returns the first index of table, in the list's order, that begins with the columns of order,
// then has key next or ends there, and covers every column of needed; null when none does.
// Example: agenda, order Data and Hora, key Codigo, needed Paciente. ix_agenda_especialista_data
// starts with Especialista and ix_agenda_data lacks Paciente, so ix_agenda_ordem_paciente is
// returned.
const Index *orderedIndex(const QString &table, const QStringList &order, const QString &key, const QStringList &needed)
{
    // Table and column names compare in any case.
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (const Index &index : indexes()) {
        // An index shorter than order can't give that order.
        if (!same(index.table, table) || index.columns.size() < order.size())
            continue;
        bool inOrder = true;
        // Each order column must sit at the same position in the index. An empty order passes this
        // test, and the index's first column must then be key.
        for (int i = 0; i < order.size() && inOrder; ++i)
            inOrder = same(index.columns[i], order[i]);
        // After the order columns comes the key: written there, or added by the server at the
        // end of every secondary index.
        if (!inOrder || (index.columns.size() > order.size() && !same(index.columns[order.size()], key)))
            continue;
        bool holds = true;
        // key always counts as covered, since the server keeps it in every secondary index. Any
        // other needed column may be anywhere in the index, even among the order columns.
        for (const QString &column : needed)
            holds = holds && (same(column, key) || std::any_of(index.columns.begin(), index.columns.end(),
                                                               [&](const QString &c) { return same(c, column); }));
        if (holds)
            return &index;
    }
    // No index of the table gives the order with all the needed columns.
    return nullptr;
}

} // namespace quelvara::schema
