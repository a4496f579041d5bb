/*
 * Builds the list of table declarations once, one per schema table in the catalog's order. Each
 * declaration points at its catalog table and takes the display fields and audit rule listed here
 * under that table's name. A table missing from either lookup gets no display fields and logs
 * neither saves nor deletes. findDeclaration searches that list by object name and returns
 * pointers into it.
 */
#include "data/table_declaration.h"

#include <QHash>

namespace quelvara {

namespace {

// Builds a correlated subquery that reads the referenced row's Nome by Codigo:
// nameOf("PacienteNome", "pacientes", "Paciente") gives (SELECT x.`Nome` FROM `pacientes` x WHERE
// x.`Codigo` = t.`Paciente` LIMIT 1). If no row matches, the value is NULL.
DisplayField nameOf(const QString &field, const QString &table, const QString &reference)
{
    return {field, QStringLiteral("(SELECT x.`Nome` FROM `%1` x WHERE x.`Codigo` = t.`%2` LIMIT 1)").arg(table, reference)};
}

// Display-only fields: the name of the referenced patient, specialist or material beside its
// code. (Instalments reach their patient through their treatment.)
QHash<QString, QList<DisplayField>> displayFields()
{
    // Built on each call, but tableDeclarations calls it only once, inside its static initializer.
    // Keys are schema table names; a name with no entry gets an empty list from QHash::value.
    return {
        {"comparecimento",
         {nameOf("EspecialistaNome", "especialistas", "Especialista"), nameOf("PacienteNome", "pacientes", "Paciente")}},
        {"agenda", {nameOf("EspecialistaNome", "especialistas", "Especialista")}},
        {"parcelas",
         {{"TratamentoPaciente", "(SELECT x.`Paciente` FROM `tratamentos` x WHERE x.`Codigo` = t.`Tratamento` LIMIT 1)"},
          {"PacienteNome", "(SELECT p.`Nome` FROM `tratamentos` x JOIN `pacientes` p ON p.`Codigo` = x.`Paciente` "
                           "WHERE x.`Codigo` = t.`Tratamento` LIMIT 1)"}}},
        {"financeiro", {nameOf("PacienteNome", "pacientes", "Paciente")}},
        {"receber", {nameOf("EspecialistaNome", "especialistas", "Especialista")}},
        {"estoque", {nameOf("Material_Nome", "materiais", "Material")}},
    };
}

// Which saves and deletes leave a line in the audit log. Tables not listed log neither.
struct AuditRule {
    // Whether a save writes a line.
    bool save;
    // Whether a delete writes a line.
    bool remove;
};
const QHash<QString, AuditRule> &auditRules()
{
    // Filled by the lambda on the first call; every later call returns the same hash.
    static const QHash<QString, AuditRule> rules = [] {
        QHash<QString, AuditRule> r;
        for (const char *both : {"convenios",        "pacientes",
                                 "prontuario",       "indices",
                                 "especialistas",    "odonto",
                                 "servicos",         "cid",
                                 "agendatelefonica", "comparecimento",
                                 "niveis",           "pac_conv",
                                 "pac_esp",          "agenda",
                                 "agenda_ind",       "dados",
                                 "odontograma",      "financeiro",
                                 "atestados",        "fornecedor_pagamentos",
                                 "campanhas",        "promissoria",
                                 "planocontas",      "estoque",
                                 "fornecedores",     "fornecedor_categorias",
                                 "tratamentos",      "tratamento_servicos",
                                 "parcelas",         "servicos_geral",
                                 "compromissos",     "exames",
                                 "status",           "operadoras",
                                 "arquivos_anexos",  "carne_cfg",
                                 "orcamentos",       "orcamento_itens",
                                 "recibos",          "contrato",
                                 "modelos",          "receitas",
                                 "batepapo",         "tiss",
                                 "caixas",           "anexos"})
            r.insert(QString::fromLatin1(both), {true, true});
        // These three log saves only; insert would replace an earlier entry of the same name.
        for (const char *saveOnly : {"receber", "sessoes", "materiais"})
            r.insert(QString::fromLatin1(saveOnly), {true, false});
        // The one table whose deletes are logged but whose saves are not.
        r.insert(QStringLiteral("atalhos"), {false, true});
        return r;
    }();
    return rules;
}

} // namespace

const QList<TableDeclaration> &tableDeclarations()
{
    // Filled on the first call and returned to every caller afterwards. Because the list is never
    // rebuilt, findDeclaration can hand out pointers into it. Each entry keeps a pointer into
    // schema::tables().
    static const QList<TableDeclaration> all = [] {
        QList<TableDeclaration> out;
        const auto display = displayFields();
        for (const schema::Table &table : schema::tables()) {
            TableDeclaration d;
            // objectName() dereferences this pointer, so a declaration is only usable with a table
            // set.
            d.table = &table;
            d.displayFields = display.value(table.name);
            // Tables missing from auditRules fall back to logging neither saves nor deletes.
            const AuditRule rule = auditRules().value(table.name, {false, false});
            d.logSave = rule.save;
            d.logDelete = rule.remove;
            out << d;
        }
        return out;
    }();
    return all;
}

const TableDeclaration *findDeclaration(const QString &objectName)
{
    // A linear search by exact, case-sensitive object name; it returns null when no declaration
    // has that name.
    for (const TableDeclaration &d : tableDeclarations())
        if (d.objectName() == objectName)
            return &d;
    return nullptr;
}

} // namespace quelvara
