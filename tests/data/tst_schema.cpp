// The clinic database as created and as upgraded: every table and column with its type, keys,
// first rows, access levels, character set, and an older database brought forward intact.
#include "data/schema/catalog.h"
#include "data/schema/schema_manager.h"
#include "test_database.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace quelvara;
using quelvara::test::TestDatabase;

class TstSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Returns the type SHOW COLUMNS gives for the column, lowercased. It gives an empty string
    // when the table has no such column, and the driver's error text when the statement fails, so
    // that a failed comparison shows the reason.
    QString columnType(const QString &table, const QString &column)
    {
        // The table's own column list: information_schema is shared with the other tests' databases,
        // which are being created and dropped meanwhile.
        QSqlQuery q(m_db->connection());
        if (!q.exec(QStringLiteral("SHOW COLUMNS FROM `%1`").arg(table)))
            return QStringLiteral("error: ") + q.lastError().text();
        // SHOW COLUMNS gives one row per column with the name first and the type second. The empty
        // loop stops on the matching row, or runs past the last row, which leaves the query
        // invalid.
        while (q.next() && q.value(0).toString() != column) {
        }
        if (!q.isValid())
            return {};
        // MariaDB shows display widths of integer types ("bigint(20)"); MySQL 8 does not.
        QString type = q.value(1).toString().toLower();
        // Only these three integer types lose their width, and anything after it: "bigint(20)"
        // becomes "bigint" and "int(11) unsigned" becomes "int". Types such as "varchar(255)" or
        // "decimal(10,2)" keep their lengths, which the expected types spell out.
        for (const char *integer : {"bigint", "smallint", "int"})
            if (type.startsWith(QLatin1String(integer) + QLatin1Char('(')))
                return QString::fromLatin1(integer);
        return type;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One database shared by every slot that does not build its own; tablesAreInnoDbUtf8mb4
        // adds a patient row to it.
        m_db = std::make_unique<TestDatabase>(QStringLiteral("schema"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    }
    // Destroys the shared TestDatabase once all slots have run.
    void cleanupTestCase() { m_db.reset(); }

    // Reads the expected columns from a tab-separated file in the source tree, found through
    // QUELVARA_SOURCE_DIR. Each line holds a table, a column and a declared type; blank lines and
    // lines starting with # are skipped. The declared type is lowercased to match what columnType
    // returns.
    void everyColumnHasItsType_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("declared");
        QFile file(qEnvironmentVariable("QUELVARA_SOURCE_DIR") + QStringLiteral("/tests/data/expected_columns.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int rows = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList f = line.split(QLatin1Char('\t'));
            // Each row is named table.column, so a failure names the column it concerns.
            QTest::addRow("%s.%s", qPrintable(f[0]), qPrintable(f[1])) << f[0] << f[1] << f[2].toLower();
            ++rows;
        }
        // The exact row count makes a shortened or lengthened file fail here, instead of quietly
        // testing a different set of columns.
        QCOMPARE(rows, 513);
    }
    void everyColumnHasItsType()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, declared);
        // Widened where the stored data needs more room: password hashes, files and pictures.
        if (table == QLatin1String("especialistas") && column == QLatin1String("Senha"))
            declared = QStringLiteral("varchar(255)");
        if (declared == QLatin1String("blob"))
            declared = QStringLiteral("longblob");
        // Apart from the two adjustments above, the column must match the file exactly, lengths
        // included.
        QCOMPARE(columnType(table, column), declared);
    }

    // Looks up the primary key columns of each catalog table. Four tables must have none at all.
    // For every other table, the first key column reported must be Codigo (Codinterno for
    // planocontas) and carry auto_increment, so the server assigns new keys.
    void keysAreNumberedByTheServer()
    {
        QSqlQuery q(m_db->connection());
        for (const schema::Table &table : schema::tables()) {
            // TABLE_SCHEMA = DATABASE() keeps the look-up to this test's database, because other
            // tests' databases share the server. The statement is prepared again on each pass with
            // one bound table name.
            q.prepare(QStringLiteral("SELECT COLUMN_NAME, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                     "AND TABLE_NAME = ? AND COLUMN_KEY = 'PRI'"));
            q.addBindValue(table.name);
            QVERIFY(q.exec());
            if (table.name == QLatin1String("config") || table.name == QLatin1String("configemail") ||
                table.name == QLatin1String("configuracoes") || table.name == QLatin1String("atualiza")) {
                QVERIFY2(!q.next(), qPrintable(table.name));
                continue;
            }
            QVERIFY2(q.next(), qPrintable(table.name));
            QCOMPARE(q.value(0).toString(),
                     table.name == QLatin1String("planocontas") ? QStringLiteral("Codinterno") : QStringLiteral("Codigo"));
            QVERIFY(q.value(1).toString().contains(QLatin1String("auto_increment")));
        }
        // The catalog's size and its first and last objectName fix both the table list and its
        // order.
        QCOMPARE(schema::tables().size(), 58);
        QCOMPARE(schema::tables().first().objectName, QStringLiteral("TblConvenios"));
        QCOMPARE(schema::tables().last().objectName, QStringLiteral("TblAnexos"));
    }

    void tablesAreInnoDbUtf8mb4()
    {
        // The count of tables that are not InnoDB or lack a utf8mb4 collation must be zero.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                             "AND (ENGINE <> 'InnoDB' OR TABLE_COLLATION NOT LIKE 'utf8mb4%')"))
                     .toInt(),
                 0);
        // Accents and characters outside the basic plane come back as typed.
        QSqlQuery q(m_db->connection());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO pacientes (Nome) VALUES (?)")));
        // Besides the accents and a character that takes four bytes in UTF-8, the quote, backslash
        // and percent sign check that a bound value reaches the column without any escaping
        // changing it.
        const QString name = QStringLiteral("João Conceição 🦷 O'Brien \\ 100%");
        q.addBindValue(name);
        QVERIFY(q.exec());
        // The newest row by Codigo is the one just inserted, because auto_increment hands out keys
        // in increasing order.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Nome FROM pacientes ORDER BY Codigo DESC LIMIT 1")).toString(), name);
    }

    // Upgrading a database that is already current must succeed and report no changes. It runs
    // twice, so a second run must change nothing either. Afterwards each single-row table holds
    // exactly one row, check finds nothing and the stored version equals the current one.
    void singleRowTablesHoldOneRowAfterRepeatedUpgrades()
    {
        QSqlDatabase db = m_db->connection();
        for (int run = 0; run < 2; ++run) {
            const schema::Outcome again = schema::upgrade(db);
            QVERIFY2(again.ok, qPrintable(again.error));
            QVERIFY2(again.changes.isEmpty(), qPrintable(again.changes.join(QLatin1Char('\n'))));
        }
        for (const QString &table : schema::singleRowTables())
            QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), 1);
        QVERIFY(schema::check(db).isEmpty());
        QCOMPARE(schema::storedVersion(db), schema::currentVersion());
    }

    void accessLevelsCoverEveryModule()
    {
        // The names that the access level rows must carry, compared exactly; all are lower case
        // except Serviços Odontograma.
        const QStringList modules{"agenda de compromissos",
                                  "agenda de consultas",
                                  "atestado",
                                  "atualizações",
                                  "cadastro de cid",
                                  "cadastro de convênios",
                                  "cadastro de fornecedores",
                                  "cartas",
                                  "configuração de e-mail",
                                  "configurações",
                                  "configurações agenda de consultas",
                                  "contas a receber",
                                  "contrato",
                                  "dados da clínica",
                                  "e-mail",
                                  "envelopes",
                                  "financeiro",
                                  "gerar backup",
                                  "gráficos",
                                  "importação/exportação",
                                  "log",
                                  "materiais",
                                  "modelos de contrato",
                                  "nota promissória",
                                  "orçamento",
                                  "pacientes",
                                  "pagamento de fornecedores",
                                  "parcelamento/carnês",
                                  "plano de contas",
                                  "prontuário",
                                  "receita",
                                  "recibo",
                                  "relatório estoque",
                                  "restaurar backup",
                                  "retiradas",
                                  "serviços tratamentos",
                                  "Serviços Odontograma",
                                  "tratamentos",
                                  "usuários e especialistas"};
        QSqlQuery q(m_db->connection());
        // Casting to BINARY returns the stored bytes, decoded here as UTF-8. The comparison below
        // therefore sees the exact case and accents, not what the column's collation would treat
        // as equal. Each level must lie between 1 and 10.
        QVERIFY(q.exec(QStringLiteral("SELECT CAST(Modulo AS BINARY), Nivel FROM niveis")));
        QStringList stored;
        while (q.next()) {
            stored << QString::fromUtf8(q.value(0).toByteArray());
            QVERIFY(q.value(1).toInt() >= 1 && q.value(1).toInt() <= 10);
        }
        // The 39 names are distinct, so equal counts plus every name being present means that
        // nothing is missing and no row is extra.
        QCOMPARE(stored.size(), modules.size());
        for (const QString &module : modules)
            QVERIFY2(stored.contains(module), qPrintable(module));
    }

    // A database of an older installation: fewer tables, a missing column, the short password
    // column and a plain BLOB, with rows in them. The upgrade keeps every row.
    void upgradeBringsAnOlderDatabaseForward()
    {
        // The database starts with only the tables built by hand below, in their older shape:
        // especialistas in latin1, config without a key, and niveis holding a single level whose
        // module is spelt Pacientes.
        TestDatabase old(QStringLiteral("old"), TestDatabase::Contents::Empty);
        QVERIFY2(old.ok(), qPrintable(old.error()));
        QVERIFY(old.exec(QStringLiteral("CREATE TABLE especialistas (Codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                        "Nome VARCHAR(250), Usuario VARCHAR(20), Senha VARCHAR(8), Nivel DOUBLE) "
                                        "ENGINE=InnoDB DEFAULT CHARSET=latin1")));
        QVERIFY(old.exec(QStringLiteral("CREATE TABLE pacientes (Codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                        "Nome VARCHAR(200), Foto BLOB, Ativo SMALLINT)")));
        QVERIFY(old.exec(QStringLiteral("CREATE TABLE config (Retorno INT, Inativos INT, Pendentes INT)")));
        QVERIFY(old.exec(QStringLiteral("CREATE TABLE niveis (Codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                        "Modulo VARCHAR(200), Nivel INT)")));
        QVERIFY(old.exec(
            QStringLiteral("INSERT INTO especialistas (Nome, Usuario, Senha, Nivel) VALUES ('Dra. Ana', 'ana', 'x#1Z', 10)")));
        QVERIFY(old.exec(
            QStringLiteral("INSERT INTO pacientes (Nome, Foto, Ativo) VALUES ('Maria', 'JPEGDATA', 1), ('José', NULL, 0)")));
        QVERIFY(old.exec(QStringLiteral("INSERT INTO config VALUES (15, 120, 3)")));
        QVERIFY(old.exec(QStringLiteral("INSERT INTO niveis (Modulo, Nivel) VALUES ('Pacientes', 4)")));

        QSqlDatabase db = old.connection();
        // Before the upgrade, check reports differences and the stored version reads 0. After it,
        // check is empty and the version is current.
        QVERIFY(!schema::check(db).isEmpty());
        QCOMPARE(schema::storedVersion(db), 0);
        const schema::Outcome upgraded = schema::upgrade(db);
        QVERIFY2(upgraded.ok, qPrintable(upgraded.error));
        QVERIFY2(schema::check(db).isEmpty(), qPrintable(schema::check(db).join(QLatin1Char('\n'))));
        QCOMPARE(schema::storedVersion(db), schema::currentVersion());

        // Both patient rows survive, and the picture bytes and the password value come through the
        // change of column type unchanged.
        QCOMPARE(old.scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes")).toInt(), 2);
        QCOMPARE(old.scalar(QStringLiteral("SELECT Foto FROM pacientes WHERE Nome = 'Maria'")).toByteArray(),
                 QByteArray("JPEGDATA"));
        QCOMPARE(old.scalar(QStringLiteral("SELECT Senha FROM especialistas WHERE Usuario = 'ana'")).toString(),
                 QStringLiteral("x#1Z"));
        // The clinic's own settings and levels stay as they were; only missing modules are added.
        QCOMPARE(old.scalar(QStringLiteral("SELECT CONCAT(Retorno, '/', Inativos, '/', Pendentes) FROM config")).toString(),
                 QStringLiteral("15/120/3"));
        // The existing config row is kept and no second row is added.
        QCOMPARE(old.scalar(QStringLiteral("SELECT COUNT(*) FROM config")).toInt(), 1);
        // The old row reads Pacientes; the lookup for pacientes finds it because utf8mb4
        // collations ignore case, and its level 4 stays. That row stands for one of the 39
        // modules, so 38 rows are added and the count is 39, with no duplicate.
        QCOMPARE(old.scalar(QStringLiteral("SELECT Nivel FROM niveis WHERE Modulo = 'pacientes'")).toInt(), 4);
        QCOMPARE(old.scalar(QStringLiteral("SELECT COUNT(*) FROM niveis")).toInt(), 39);
        // Widened where the new passwords need room; pictures no longer limited to 64 KB.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
                    "SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                    "AND TABLE_NAME = 'especialistas' AND COLUMN_NAME = 'Senha'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 255);
        QCOMPARE(old.scalar(QStringLiteral("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                           "AND TABLE_NAME = 'pacientes' AND COLUMN_NAME = 'Foto'"))
                     .toString(),
                 QStringLiteral("longblob"));
    }

    // Accounts of an earlier demonstration clinic, of kinds the cash book does not know, take the
    // kinds they stood for; the others stay as they are.
    void upgradeNamesAccountKindsTheCashBookKnows()
    {
        // Built with the default contents, which hold planocontas and versao_esquema, as the
        // statements below rely on.
        TestDatabase demo(QStringLiteral("demo_accounts"));
        QVERIFY2(demo.ok(), qPrintable(demo.error()));
        QVERIFY(demo.exec(QStringLiteral("INSERT INTO planocontas (Codigo, Conta, Tipo) VALUES (1100, 'CONSULTAS', 'Receita'), "
                                         "(2100, 'ALUGUEL', 'Despesa'), (2200, 'ENERGIA', 'Saída'), "
                                         "(3000, 'SALDO', 'Composição de Saldo')")));
        // The stored version is set back to 7 before the upgrade. Traced by Codigo: 1100 Receita
        // becomes Entrada and 2100 Despesa becomes Saída, while 2200 Saída and 3000 Composição de
        // Saldo stay as they are.
        QVERIFY(demo.exec(QStringLiteral("UPDATE versao_esquema SET Versao = 7")));
        QSqlDatabase db = demo.connection();
        const schema::Outcome upgraded = schema::upgrade(db);
        QVERIFY2(upgraded.ok, qPrintable(upgraded.error));
        QCOMPARE(
            demo.scalar(QStringLiteral("SELECT GROUP_CONCAT(Tipo ORDER BY Codigo SEPARATOR '|') FROM planocontas")).toString(),
            QStringLiteral("Entrada|Saída|Saída|Composição de Saldo"));
    }

    // check returns readable lines in a fixed order, compared as whole lists: the missing column
    // and table first, then an emptied one-row table and a missing index together with its
    // columns. A single upgrade repairs all four, leaving the list empty.
    void checkListsWhatIsMissing()
    {
        TestDatabase partial(QStringLiteral("partial"));
        QVERIFY2(partial.ok(), qPrintable(partial.error()));
        QVERIFY(partial.exec(QStringLiteral("DROP TABLE tiss")));
        QVERIFY(partial.exec(QStringLiteral("ALTER TABLE pacientes DROP COLUMN Caminho_Foto")));
        QSqlDatabase db = partial.connection();
        QCOMPARE(schema::check(db),
                 (QStringList{QStringLiteral("missing column pacientes.Caminho_Foto"), QStringLiteral("missing table tiss")}));
        // An emptied one-row table and a dropped index are listed too.
        QVERIFY(partial.exec(QStringLiteral("DELETE FROM config")));
        QVERIFY(partial.exec(QStringLiteral("DROP INDEX ix_agenda_data ON agenda")));
        QCOMPARE(schema::check(db),
                 (QStringList{QStringLiteral("missing column pacientes.Caminho_Foto"), QStringLiteral("missing table tiss"),
                              QStringLiteral("table config holds 0 rows instead of one"),
                              QStringLiteral("missing index ix_agenda_data on agenda (Data, Hora)")}));
        QVERIFY(schema::upgrade(db).ok);
        QCOMPARE(schema::check(db), QStringList());
    }

    // A column of an older installation widened to what the program needs keeps what it was
    // declared with: NOT NULL, its default, its character set.
    void wideningKeepsNotNullAndTheDefault()
    {
        TestDatabase old(QStringLiteral("widen"), TestDatabase::Contents::Empty);
        QVERIFY2(old.ok(), qPrintable(old.error()));
        QVERIFY(old.exec(QStringLiteral("CREATE TABLE especialistas (Codigo BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                        "Nome VARCHAR(250), Senha VARCHAR(8) CHARACTER SET latin1 NOT NULL DEFAULT 'x', "
                                        "Especialidade VARCHAR(50) NOT NULL)")));
        QVERIFY(old.exec(QStringLiteral("INSERT INTO especialistas (Nome, Senha, Especialidade) VALUES ('Ana', 'abc', 'Orto')")));
        QSqlDatabase db = old.connection();
        const schema::Outcome upgraded = schema::upgrade(db);
        QVERIFY2(upgraded.ok, qPrintable(upgraded.error));
        QSqlQuery q(db);
        // COALESCE turns a missing default into the text NULL and a missing character set into an
        // empty string. MariaDB reports literal defaults in quotes, so the quotes are removed to
        // compare alike on either server. Ordering by name puts Especialidade first.
        QVERIFY(q.exec(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, 'NULL'), "
                                      "COALESCE(CHARACTER_SET_NAME, '') FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                      "DATABASE() AND TABLE_NAME = 'especialistas' AND COLUMN_NAME IN ('Senha', "
                                      "'Especialidade') ORDER BY COLUMN_NAME")));
        QStringList columns;
        while (q.next())
            columns << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString().remove(QLatin1Char('\'')), q.value(4).toString());
        // Traced: Especialidade goes from varchar(50) to varchar(250), still NOT NULL with no
        // default, in utf8mb4. Senha goes from varchar(8) to varchar(255) and keeps NOT NULL,
        // default x and latin1.
        QCOMPARE(columns, (QStringList{QStringLiteral("Especialidade varchar(250) NO NULL utf8mb4"),
                                       QStringLiteral("Senha varchar(255) NO x latin1")}));
        // The stored row's values survive the widening.
        QCOMPARE(old.scalar(QStringLiteral("SELECT CONCAT(Senha, '/', Especialidade) FROM especialistas")).toString(),
                 QStringLiteral("abc/Orto"));
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
