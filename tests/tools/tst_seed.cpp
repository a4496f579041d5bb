// quelvara-admin seed as the administrator runs it: the demonstration clinic is consistent, a
// generated clinic is the same for the same seed and size, and a clinic that already has
// patients (or no tables) is refused.
#include "test_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <variant>

using namespace quelvara;
using quelvara::test::TestDatabase;

namespace {

const QString Today = QStringLiteral("2026-03-02");

// Accepts a CPF only in its dotted mask, with both check digits right. A check digit comes from a
// weighted sum modulo 11: a remainder of 0 or 1 gives 0, and any other remainder r gives 11 - r.
// For example, a sum of 295 leaves 9, so the check digit must be 2.
bool validCpf(const QString &text)
{
    // Bare digits with no dots or dash are refused, so the generator must write every CPF in this
    // form.
    static const QRegularExpression mask(QStringLiteral("^(\\d{3})\\.(\\d{3})\\.(\\d{3})-(\\d{2})$"));
    const auto match = mask.match(text);
    if (!match.hasMatch())
        return false;
    const QString digits = match.captured(1) + match.captured(2) + match.captured(3) + match.captured(4);
    // The first pass weighs the first nine digits 10 down to 2 and checks the tenth. The second
    // weighs the first ten digits 11 down to 2 and checks the eleventh.
    for (int length : {9, 10}) {
        int sum = 0;
        for (int i = 0; i < length; ++i)
            sum += digits[i].digitValue() * (length + 1 - i);
        const int check = sum % 11 < 2 ? 0 : 11 - sum % 11;
        if (digits[length].digitValue() != check)
            return false;
    }
    // A number made of one repeated digit, such as all zeros, passes both checks but is still
    // refused.
    return digits.count(digits[0]) != 11;
}

// The number a counting query gives, or the server's message when the query fails.
std::variant<qint64, QString> count(QSqlDatabase db, const QString &sql)
{
    // A failed query and a query with no row both give the error text, so the caller never
    // mistakes a failure for a count of 0.
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return q.lastError().text();
    return q.value(0).toLongLong();
}

} // namespace

// Runs quelvara-admin as a separate process against databases set up by TestDatabase, then
// inspects the tables it filled.
class TstSeed : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the owner-only file holding the users' password; it is written in initTestCase and
    // passed to every seed run.
    QString m_passwordFile;

    // What one run of the tool left behind. A run that times out reports exit code -1 and "timed
    // out" as its error text.
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };

    // The binary is found through QUELVARA_BINARY_DIR and runs in the temporary folder against the
    // loopback host. Standard input is the null device, so any prompt meets end of input instead
    // of waiting.
    Run admin(const QString &database, const QStringList &arguments)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(qEnvironmentVariable("QUELVARA_BINARY_DIR") + QStringLiteral("/quelvara-admin"),
                QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--database"), database} +
                    arguments);
        // Allows five minutes per run; both output streams are read only after the process has
        // ended.
        if (!p.waitForFinished(300000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Every seed run gets the same fixed day and the password file after the caller's arguments,
    // so runs compare against the same day and never print or ask for a password.
    Run seed(const QString &database, const QStringList &arguments)
    {
        return admin(database,
                     QStringList{QStringLiteral("seed")} + arguments +
                         QStringList{QStringLiteral("--today"), Today, QStringLiteral("--users-password-file"), m_passwordFile});
    }

    // Table -> "rows:checksum" of every table the generator fills; logins' password hashes are
    // salted, so they are blanked first.
    QHash<QString, QString> contents(TestDatabase &db)
    {
        // This changes the database itself, so call it only once the seeding and every other check
        // on that database are done.
        db.exec(QStringLiteral("UPDATE especialistas SET Senha = ''"));
        QHash<QString, QString> result;
        for (const char *table : {"agenda",
                                  "bloqueio_agenda",
                                  "caixas",
                                  "convenios",
                                  "dados",
                                  "especialistas",
                                  "estoque",
                                  "financeiro",
                                  "fornecedor_pagamentos",
                                  "fornecedores",
                                  "indices",
                                  "log",
                                  "materiais",
                                  "orcamento_itens",
                                  "orcamentos",
                                  "pac_conv",
                                  "pac_esp",
                                  "pacientes",
                                  "parcelas",
                                  "planocontas",
                                  "receber",
                                  "servicos_geral",
                                  "tratamento_servicos",
                                  "tratamentos"}) {
            QSqlQuery q(db.connection());
            // CHECKSUM TABLE gives one row of table name and checksum, so column 1 is the
            // checksum. The result is not checked; a failure leaves an empty checksum in the
            // entry.
            q.exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(QLatin1String(table)));
            q.next();
            // Each entry reads "rows:checksum", so two databases match only when both the row
            // count and the checksum agree.
            result.insert(QLatin1String(table),
                          db.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table))).toString() + u':' +
                              q.value(1).toString());
        }
        return result;
    }

private Q_SLOTS:
    // Writes the password file before any test method runs; its text is the one the demo test
    // later makes sure never appears in the output.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile f(m_dir.filePath(QStringLiteral("users.pass")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Demonstracao-2026\n");
        f.close();
        // Set after writing so the file ends up readable and writable by its owner alone, as the
        // tool expects of a password file.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_passwordFile = f.fileName();
    }

    void demoIsAConsistentClinic()
    {
        TestDatabase db(QStringLiteral("seed_demo"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Demo mode fills the clinic with its fixed demonstration data; the --today and password
        // file arguments are added by seed.
        const Run run = seed(db.name(), {QStringLiteral("--demo")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err + run.out));
        QVERIFY2(!run.out.contains(QLatin1String("Demonstracao-2026")), "a password from a file is never printed");

        // Demo mode makes exactly 100 patients.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes")).toInt(), 100);
        QVERIFY(db.scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM especialistas WHERE Saude = 1 AND AgendaFixa = 1 AND Inicio IS NOT NULL "
                              "AND Termino IS NOT NULL AND Intervalo <> '' AND Comissao > 0"))
                    .toInt() >= 3);
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM especialistas WHERE Saude = 0 AND Usuario <> ''")).toInt() >= 2);
        // These tables each hold one row of settings, not a list.
        for (const char *table : {"config", "configuracoes", "configemail", "impresso", "dados", "atualiza"})
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 1);
        QVERIFY(!db.scalar(QStringLiteral("SELECT Nome FROM dados")).toString().isEmpty());
        // Each of these must have at least one row; the table name is the failure message.
        for (const char *table :
             {"convenios", "indices", "pac_conv", "pac_esp", "servicos_geral", "tratamentos", "tratamento_servicos", "parcelas",
              "orcamentos", "caixas", "planocontas", "financeiro", "receber", "fornecedores", "fornecedor_pagamentos",
              "materiais", "estoque", "log", "bloqueio_agenda"})
            QVERIFY2(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt() > 0, table);
        // The agenda has free slots and appointments, before and after today.
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Paciente = '' AND Data > '%1'").arg(Today)).toInt() >
                0);
        // Appointments must exist both before and after the fixed day.
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Paciente <> '' AND Data < '%1'").arg(Today)).toInt() >
                0);
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM agenda WHERE Paciente <> '' AND Data > '%1'").arg(Today)).toInt() >
                0);

        // Each query counts rows that break a rule of the clinic's data; every count must be 0.
        const QList<QPair<const char *, const char *>> broken{
            {"appointment of an unknown patient", "SELECT COUNT(*) FROM agenda a WHERE a.Paciente <> '' AND NOT EXISTS (SELECT 1 "
                                                  "FROM pacientes p WHERE p.Nome = a.Paciente)"},
            {"agenda row outside the listing (plan or specialist unknown)",
             "SELECT COUNT(*) FROM agenda a WHERE NOT EXISTS (SELECT 1 FROM convenios c WHERE c.Codigo = a.Convenio) "
             "OR NOT EXISTS (SELECT 1 FROM especialistas e WHERE e.Codigo = a.Especialista AND e.Saude = 1)"},
            {"appointment status outside the vocabulary",
             "SELECT COUNT(*) FROM agenda WHERE Paciente <> '' AND Status NOT IN "
             "('Aguardando chegada', 'Atendendo', 'Atendido', 'Desistente', 'Faltou')"},
            {"two rows for one specialist's time",
             "SELECT COUNT(*) FROM (SELECT 1 FROM agenda GROUP BY Especialista, Data, Hora HAVING COUNT(*) > 1) d"},
            {"appointment on a blocked day",
             "SELECT COUNT(*) FROM agenda a JOIN bloqueio_agenda b ON b.Especialista = a.Especialista AND b.Data = a.Data"},
            {"instalment of an unknown treatment",
             "SELECT COUNT(*) FROM parcelas p WHERE NOT EXISTS (SELECT 1 FROM tratamentos t WHERE t.Codigo = p.Tratamento)"},
            {"instalment barcode other than code, k and due date as yyyyddmm",
             "SELECT COUNT(*) FROM parcelas WHERE Barras <> CONCAT(CAST(Tratamento AS UNSIGNED), SUBSTRING_INDEX(Parcela, '/', "
             "1), "
             "DATE_FORMAT(Vencimento, '%Y%d%m'))"},
            {"series label k/N with N other than the series' size",
             "SELECT COUNT(*) FROM parcelas p WHERE SUBSTRING_INDEX(p.Parcela, '/', -1) <> "
             "(SELECT COUNT(*) FROM parcelas q WHERE q.Tratamento = p.Tratamento)"},
            {"treatment total other than value minus discount",
             "SELECT COUNT(*) FROM tratamentos WHERE ABS(Total - (Valor - Desconto)) > 0.00001"},
            {"cash-book entry without an existing register",
             "SELECT COUNT(*) FROM financeiro f WHERE f.Caixa IS NULL OR f.Caixa = 0 OR NOT EXISTS (SELECT 1 FROM caixas c WHERE "
             "c.Codigo = f.Caixa)"},
            {"cash-book payment form outside the three",
             "SELECT COUNT(*) FROM financeiro WHERE FormaPagamento NOT IN ('Cartão de Crédito', 'Cheque', 'Dinheiro')"},
            {"cash-book entry by someone who is not a user",
             "SELECT COUNT(*) FROM financeiro f WHERE NOT EXISTS (SELECT 1 FROM especialistas e WHERE e.Nome = f.Usuario)"},
            {"cash-book entry after today", "SELECT COUNT(*) FROM financeiro WHERE Data > '2026-03-02'"},
            {"account of a kind the cash book does not know",
             "SELECT COUNT(*) FROM planocontas WHERE Tipo IS NULL OR Tipo NOT IN ('Entrada', 'Saída', 'Composição de Saldo')"},
            {"patient plan or specialist link to nothing",
             "SELECT (SELECT COUNT(*) FROM pac_conv x WHERE NOT EXISTS (SELECT 1 FROM pacientes p WHERE p.Codigo = x.Paciente) "
             "OR NOT EXISTS (SELECT 1 FROM convenios c WHERE c.Codigo = x.Convenio)) + (SELECT COUNT(*) FROM pac_esp x WHERE "
             "NOT EXISTS (SELECT 1 FROM pacientes p WHERE p.Codigo = x.Paciente) OR NOT EXISTS (SELECT 1 FROM especialistas e "
             "WHERE e.Codigo = x.Especialista))"},
            {"patient without name, registration day or registering user",
             "SELECT COUNT(*) FROM pacientes WHERE Nome = '' OR Cadastro IS NULL OR Cadastro > '2026-03-02' OR Usuario = '' OR "
             "Ativo IS NULL"},
            {"two patients with one name", "SELECT COUNT(*) - COUNT(DISTINCT Nome) FROM pacientes"},
            {"log line of an unknown user or operation",
             "SELECT COUNT(*) FROM log l WHERE l.Operacao NOT IN ('salvar', 'exclusão') OR l.Tabela NOT LIKE 'Tbl%' "
             "OR NOT EXISTS (SELECT 1 FROM especialistas e WHERE e.Nome = l.Usuario)"},
        };
        // A rule whose query fails stops the test with the server's message, instead of passing as
        // if it had counted 0.
        for (const auto &[rule, sql] : broken) {
            const auto n = count(db.connection(), QString::fromUtf8(sql));
            if (const QString *error = std::get_if<QString>(&n))
                QFAIL(qPrintable(QLatin1String(rule) + QStringLiteral(": ") + *error));
            QVERIFY2(std::get<qint64>(n) == 0,
                     qPrintable(QLatin1String(rule) + QStringLiteral(": %1 rows").arg(std::get<qint64>(n))));
        }

        // The NULL filter applies only to specialists, so every patient must have a valid CPF,
        // while a specialist may have none.
        QSqlQuery cpfs(db.connection());
        QVERIFY(
            cpfs.exec(QStringLiteral("SELECT Cpf FROM pacientes UNION ALL SELECT Cpf FROM especialistas WHERE Cpf IS NOT NULL")));
        while (cpfs.next())
            QVERIFY2(validCpf(cpfs.value(0).toString()), qPrintable(cpfs.value(0).toString()));
        QSqlQuery phones(db.connection());
        // The mask expects a form such as (11)98765-4321: two area digits, five digits, a dash,
        // four digits.
        QVERIFY(phones.exec(QStringLiteral("SELECT Celular FROM pacientes WHERE Celular IS NOT NULL")));
        while (phones.next())
            QVERIFY(
                QRegularExpression(QStringLiteral("^\\(\\d{2}\\)\\d{5}-\\d{4}$")).match(phones.value(0).toString()).hasMatch());

        // What the documents start from: disease codes, a contract template in RTF, result templates.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Doenca FROM cid WHERE Cid = 'K02.1'")).toString(),
                 QStringLiteral("Cáries da dentina"));
        // The contract template is RTF text; the accented letter of the clause heading is stored
        // as the RTF escape \'c1.
        const QString model = db.scalar(QStringLiteral("SELECT Modelo FROM modelos LIMIT 1")).toString();
        QVERIFY2(model.startsWith(QLatin1String("{\\rtf1")) && model.contains(QLatin1String("CL\\'c1USULA PRIMEIRA")),
                 qPrintable(model));
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM resultados_modelos")).toInt() >= 2);
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM servicos")).toInt() >= 3); // the chart's services
    }

    // Two databases get the same seed and size, and a third gets another seed, to show the output
    // depends only on these.
    void sameSeedAndSizeGiveTheSameClinic()
    {
        TestDatabase first(QStringLiteral("seed_same_a")), second(QStringLiteral("seed_same_b")),
            other(QStringLiteral("seed_other"));
        QVERIFY2(first.ok() && second.ok() && other.ok(), qPrintable(first.error() + second.error() + other.error()));
        const QStringList size{QStringLiteral("--size"), QStringLiteral("0.002")};
        // Pairs each database with the seed number it gets.
        for (auto [db, seedNumber] : {std::pair{&first, "7"}, std::pair{&second, "7"}, std::pair{&other, "8"}}) {
            const Run run = seed(db->name(), size + QStringList{QStringLiteral("--seed"), QLatin1String(seedNumber)});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err + run.out));
        }
        // The contents are taken after all three runs, because contents blanks the password
        // hashes.
        const auto a = contents(first), b = contents(second), c = contents(other);
        // Goes through every table of the first database and compares it with the second; any
        // difference names the table and both "rows:checksum" values.
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            QVERIFY2(b.value(it.key()) == it.value(),
                     qPrintable(it.key() + u' ' + it.value() + QStringLiteral(" vs ") + b.value(it.key())));
        // A different seed must change at least the patients and the log.
        QVERIFY(c.value(QStringLiteral("pacientes")) != a.value(QStringLiteral("pacientes")));
        QVERIFY(c.value(QStringLiteral("log")) != a.value(QStringLiteral("log")));

        // Size 0.002 of a clinic of 50,000 patients, 1,000,000 agenda rows and cash-book entries,
        // 200,000 instalments and 3,000,000 log lines.
        QCOMPARE(first.scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes")).toInt(), 100);
        QCOMPARE(first.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 2000);
        QCOMPARE(first.scalar(QStringLiteral("SELECT COUNT(*) FROM log")).toInt(), 6000);
        const int agenda = first.scalar(QStringLiteral("SELECT COUNT(*) FROM agenda")).toInt();
        // 0.002 of 1,000,000 agenda rows is 2,000. Up to 99 more are allowed, so this count is
        // only bounded, not exact.
        QVERIFY2(agenda >= 2000 && agenda < 2100, qPrintable(QString::number(agenda)));
        const int instalments = first.scalar(QStringLiteral("SELECT COUNT(*) FROM parcelas")).toInt();
        // 0.002 of 200,000 instalments is 400; the test accepts anything strictly between 300 and
        // 500.
        QVERIFY2(instalments > 300 && instalments < 500, qPrintable(QString::number(instalments)));
    }

    void refusesWhatIsNotAnEmptyClinic()
    {
        TestDatabase withPatients(QStringLiteral("seed_taken"));
        QVERIFY2(withPatients.ok(), qPrintable(withPatients.error()));
        withPatients.exec(QStringLiteral("INSERT INTO pacientes (Nome) VALUES ('Paciente Verdadeiro')"));
        Run run = seed(withPatients.name(), {QStringLiteral("--demo")});
        QVERIFY(run.exitCode != 0);
        // The refusal must report the patient count and point to --force, and it must leave the
        // tables as they were.
        QVERIFY2(run.err.contains(QLatin1String("already holds 1 patients")) && run.err.contains(QLatin1String("--force")),
                 qPrintable(run.err));
        QCOMPARE(withPatients.scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes")).toInt(), 1);
        QCOMPARE(withPatients.scalar(QStringLiteral("SELECT COUNT(*) FROM agenda")).toInt(), 0);

        // --force adds the clinic after what is there, without touching it.
        run = seed(withPatients.name(), {QStringLiteral("--demo"), QStringLiteral("--force")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The one existing patient plus the demo's 100.
        QCOMPARE(withPatients.scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes")).toInt(), 101);
        QCOMPARE(withPatients.scalar(QStringLiteral("SELECT Nome FROM pacientes WHERE Codigo = 1")).toString(),
                 QStringLiteral("Paciente Verdadeiro"));

        // A database with no tables, and a database name that does not exist, must both give a
        // single-line error pointing to db create.
        TestDatabase noTables(QStringLiteral("seed_no_tables"), TestDatabase::Contents::Empty);
        QVERIFY2(noTables.ok(), qPrintable(noTables.error()));
        for (const QString &database : QStringList{noTables.name(), noTables.name() + QStringLiteral("_missing")}) {
            run = seed(database, {QStringLiteral("--demo")});
            QVERIFY(run.exitCode != 0);
            // Exactly one newline, so the error is one line with no trace or extra notes.
            QVERIFY2(run.err.contains(QLatin1String("quelvara-admin db create")) && run.err.count(u'\n') == 1,
                     qPrintable(run.err));
        }

        // Called through admin, not seed, so neither --demo nor --size is given; the tool must
        // exit with code 2 and name both options.
        run = admin(withPatients.name(), {QStringLiteral("seed")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QLatin1String("--demo or --size")));
    }
};

// Builds a main with no GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TstSeed)
#include "tst_seed.moc"
