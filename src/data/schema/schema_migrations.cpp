/*
 * Holds the ordered, numbered structure steps, the default minimum access level of each module,
 * and the default first row of each one-row table. fillMissingRows writes those defaults: it
 * inserts a first row into each listed table that is empty and adds a niveis row for each module
 * that lacks one. upgrade calls it after the tables exist and before running the steps of
 * migrations() above the stored version. Each step's apply receives the connection and an error
 * string to fill.
 */
#include "data/schema/schema_migrations.h"

#include "data/build_info.h"
#include "data/connection.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvara::schema {

namespace {

// Appointment reminders by e-mail: one row per appointment and patient reminded. The unique key
// is the claim: the station whose insert of the row succeeds sends the reminder, so two stations
// never send the same one; the row then keeps what became of it.
bool createReminderTable(QSqlDatabase &db, QString &error)
{
    QSqlQuery q(db);
    // IF NOT EXISTS lets the step succeed without changes when an earlier, interrupted upgrade
    // already created the table.
    if (q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `lembretes_email` (\n"
                              "  `Codigo` BIGINT NOT NULL AUTO_INCREMENT,\n"
                              "  `Agenda` BIGINT NOT NULL,\n"
                              "  `Paciente` VARCHAR(255) NOT NULL,\n"
                              "  `Data` DATE NULL,\n"
                              "  `Hora` TIME NULL,\n"
                              "  `Email` VARCHAR(200) NULL,\n"
                              "  `Estacao` VARCHAR(255) NULL,\n"
                              "  `Reservado` DATETIME NULL,\n"
                              "  `Enviado` DATETIME NULL,\n"
                              "  `Tentativas` INT NOT NULL DEFAULT 0,\n"
                              "  `Resultado` VARCHAR(255) NULL,\n"
                              "  PRIMARY KEY (`Codigo`),\n"
                              "  UNIQUE KEY `ux_lembretes_email_agenda_paciente` (`Agenda`, `Paciente`),\n"
                              "  KEY `ix_lembretes_email_data` (`Data`)\n"
                              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci")))
        return true;
    error = q.lastError().text();
    return false;
}

// The record of the backups made (menu, quelvara-admin, the nightly timer): what the login says
// about the last one.
bool createBackupRecordTable(QSqlDatabase &db, QString &error)
{
    QSqlQuery q(db);
    // As with the reminders table, IF NOT EXISTS makes a repeated step a no-op.
    if (q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `registro_backup` (\n"
                              "  `Codigo` BIGINT NOT NULL AUTO_INCREMENT,\n"
                              "  `Data` DATETIME NOT NULL,\n"
                              "  `Arquivo` VARCHAR(1000) NULL,\n"
                              "  `Ok` SMALLINT NOT NULL DEFAULT 0,\n"
                              "  `Mensagem` TEXT NULL,\n"
                              "  `Estacao` VARCHAR(255) NULL,\n"
                              "  PRIMARY KEY (`Codigo`),\n"
                              "  KEY `ix_registro_backup_data` (`Data`)\n"
                              ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci")))
        return true;
    error = q.lastError().text();
    return false;
}

// The cash book's (Caixa, Data) index is the start of the balances index that replaces it.
bool dropIndexIfPresent(QSqlDatabase &db, QString &error)
{
    QSqlQuery present(db);
    present.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME = 'financeiro' AND INDEX_NAME = 'ix_financeiro_caixa_data'"));
    // Existence is checked first because MySQL's DROP INDEX fails on an absent index. A database
    // that never had the index passes step 4 without a change.
    if (!present.exec() || !present.next()) {
        error = present.lastError().text();
        return false;
    }
    // The index is absent, so there is nothing to drop and the step succeeds.
    if (present.value(0).toInt() == 0)
        return true;
    QSqlQuery drop(db);
    if (!drop.exec(QStringLiteral("DROP INDEX `ix_financeiro_caixa_data` ON `financeiro`"))) {
        error = drop.lastError().text();
        return false;
    }
    return true;
}

// Accounts an earlier demonstration clinic was given with kinds the cash book does not know: they
// take the kinds they stood for, so that an entry completed from them goes the right way.
bool nameAccountKinds(QSqlDatabase &db, QString &error)
{
    QSqlQuery q(db);
    // Receita maps to Entrada, and anything else the WHERE clause admits (Despesa) maps to Saída.
    // After one run no row matches, so running it again changes nothing.
    if (q.exec(QStringLiteral("UPDATE `planocontas` SET `Tipo` = CASE `Tipo` WHEN 'Receita' THEN 'Entrada' ELSE 'Saída' END "
                              "WHERE `Tipo` IN ('Receita', 'Despesa')")))
        return true;
    error = q.lastError().text();
    return false;
}

} // namespace

const QList<Migration> &migrations()
{
    // Steps are in ascending version order: currentVersion takes the last one, and upgrade skips
    // those at or below the stored version. A new step is appended with the next number, and a
    // nullptr apply only advances the recorded version.
    static const QList<Migration> all{
        {1, QStringLiteral("tables, columns and indexes of the clinic database"), nullptr},
        {2, QStringLiteral("index of the audit log by module and record, for sorting the log viewer"), nullptr},
        {3, QStringLiteral("indexes of the patient lists in name order, of the registration date and of a specialist's patients"),
         nullptr},
        {4, QStringLiteral("cash-book balances read from one index; price list searched by name"), dropIndexIfPresent},
        {5, QStringLiteral("index of the phone book by name, the order it is shown in"), nullptr},
        {6,
         QStringLiteral("e-mail reminders of appointments (settings and the table of reminders sent); patients by return date"),
         createReminderTable},
        {7, QStringLiteral("the record of the backups made, shown at login; access levels of the backup and the restore"),
         createBackupRecordTable},
        {8,
         QStringLiteral("index of the receivables by name, the filter of the receivables window; accounts of the kinds "
                        "\"Receita\" and \"Despesa\" take the kinds \"Entrada\" and \"Saída\""),
         nameAccountKinds},
    };
    return all;
}

const QList<QPair<QString, int>> &defaultAccessLevels()
{
    // Every window of the clinic's daily work is open from level 1; money from 5 to 7;
    // the administration of the installation is level 10.
    static const QList<QPair<QString, int>> levels{
        {QStringLiteral("agenda de compromissos"), 1},
        {QStringLiteral("agenda de consultas"), 1},
        {QStringLiteral("atestado"), 3},
        {QStringLiteral("atualizações"), 10},
        {QStringLiteral("cadastro de cid"), 3},
        {QStringLiteral("cadastro de convênios"), 5},
        {QStringLiteral("cadastro de fornecedores"), 7},
        {QStringLiteral("cartas"), 3},
        {QStringLiteral("configuração de e-mail"), 10},
        {QStringLiteral("configurações"), 10},
        {QStringLiteral("configurações agenda de consultas"), 8},
        {QStringLiteral("contas a receber"), 7},
        {QStringLiteral("contrato"), 5},
        {QStringLiteral("dados da clínica"), 10},
        {QStringLiteral("e-mail"), 3},
        {QStringLiteral("envelopes"), 3},
        {QStringLiteral("financeiro"), 7},
        // A backup holds every patient; a restore replaces the clinic's data: the most powerful
        // act of the program.
        {QStringLiteral("gerar backup"), 10},
        {QStringLiteral("gráficos"), 7},
        {QStringLiteral("importação/exportação"), 10},
        {QStringLiteral("log"), 10},
        {QStringLiteral("materiais"), 5},
        {QStringLiteral("modelos de contrato"), 7},
        {QStringLiteral("nota promissória"), 5},
        {QStringLiteral("orçamento"), 3},
        {QStringLiteral("pacientes"), 1},
        {QStringLiteral("pagamento de fornecedores"), 7},
        {QStringLiteral("parcelamento/carnês"), 5},
        {QStringLiteral("plano de contas"), 7},
        {QStringLiteral("prontuário"), 3},
        {QStringLiteral("receita"), 3},
        {QStringLiteral("recibo"), 5},
        {QStringLiteral("relatório estoque"), 5},
        {QStringLiteral("restaurar backup"), 10},
        {QStringLiteral("retiradas"), 3},
        {QStringLiteral("serviços tratamentos"), 5},
        {QStringLiteral("Serviços Odontograma"), 5},
        {QStringLiteral("tratamentos"), 5},
        {QStringLiteral("usuários e especialistas"), 10},
    };
    return levels;
}

namespace {

// One default row for a table: columns and values pair by position, so both lists must stay the
// same length.
struct FirstRow {
    QString table;
    QStringList columns;
    QVariantList values;
};

QList<FirstRow> firstRows()
{
    // Columns not listed are left to their defaults. The values follow the order of their column
    // lists, for example port 587 for Porta in configemail.
    return {
        // Return visits within 30 days; inactive after 90 days without an appointment; an
        // instalment 5 days overdue makes a patient pending.
        {"config", {"Retorno", "Inativos", "Pendentes"}, {30, 90, 5}},
        {"configuracoes",
         {"Papel", "ManipulaInativos", "basico", "Caminho_Foto", "AcaoPaciente", "AgendaDiaria", "TelaCheia"},
         {QString(), 1, 0, QString(), QStringLiteral("ACAO_DEBITO_SESSAO_SIMPLES"), 0, 0}},
        {"configemail",
         {"Host", "Porta", "Usuario", "Senha", "Ssl", "Autenticacao", "Lembrete"},
         {QString(), 587, QString(), QString(), 1, 1, 0}},
        {"impresso",
         {"Largura", "Altura", "MargemSuperior", "MargemInferior", "MargemDireita", "MargemEsquerda"},
         {0, 0, 0, 0, 0, 0}},
        {"dados", {"Nome"}, {QString()}},
        {"atualiza", {"Compilacao", "Versao"}, {buildDate(), versionText()}},
    };
}

// Runs a prepared query and copies the server's error text into error on failure.
bool exec(QSqlQuery &q, QString &error)
{
    if (q.exec())
        return true;
    error = q.lastError().text();
    return false;
}

} // namespace

bool fillMissingRows(QSqlDatabase &db, QStringList &changes, QString &error)
{
    // A row is inserted only when the table is empty. An existing row is never touched, and a
    // table holding several rows is left alone for check to report.
    for (const FirstRow &row : firstRows()) {
        QSqlQuery count(db);
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(row.table)));
        if (!exec(count, error) || !count.next())
            return false;
        if (count.value(0).toInt() > 0)
            continue;
        QStringList names, marks;
        for (const QString &c : row.columns) {
            names << quoteIdentifier(c);
            marks << QStringLiteral("?");
        }
        QSqlQuery insert(db);
        // Table and column names are quoted into the statement text; the values are bound through
        // the placeholders.
        insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoteIdentifier(row.table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QVariant &v : row.values)
            insert.addBindValue(v);
        if (!exec(insert, error))
            return false;
        changes << QStringLiteral("filled the first row of %1").arg(row.table);
    }

    QStringList present;
    QSqlQuery modules(db);
    modules.prepare(QStringLiteral("SELECT `Modulo` FROM `niveis`"));
    if (!exec(modules, error))
        return false;
    // Module names are lowercased to match the case-insensitive test below.
    while (modules.next())
        present << modules.value(0).toString().toLower();
    // Only modules without a row are inserted; the level of a module already present is kept, so a
    // level the clinic has changed survives upgrades.
    for (const auto &[module, level] : defaultAccessLevels()) {
        if (present.contains(module.toLower()))
            continue;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO `niveis` (`Modulo`, `Nivel`) VALUES (?, ?)"));
        insert.addBindValue(module);
        insert.addBindValue(level);
        // The first failed insert returns at once; rows inserted earlier in this call remain.
        if (!exec(insert, error))
            return false;
        changes << QStringLiteral("access level %1 for module \"%2\"").arg(level).arg(module);
    }
    return true;
}

} // namespace quelvara::schema
