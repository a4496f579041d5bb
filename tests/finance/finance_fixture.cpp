/*
 * Builds a small clinic for the finance tests and opens a data module on it. setUp creates a test
 * database, inserts two cash registers, three specialists, three patients and the clinic's own
 * data, reads each new row's code back into the public fields, links Maria to Ana, then opens the
 * data module and logs in as the receptionist. Every other member dereferences db or dados, so
 * setUp has to have run first. Entries are booked through the test database's connection rather
 * than through the data module, and clearMoney empties the entry and log tables between tests.
 */
#include "finance_fixture.h"

#include <QSqlQuery>

namespace quelvara::test {

bool FinanceClinic::setUp(const QString &purpose)
{
    db = std::make_unique<TestDatabase>(purpose);
    if (!db->ok())
        return false;
    // The four statements are chained with &&, so the first one that fails stops the rest and
    // setUp returns false; the header's error() then reads the reason from db.
    const bool filled =
        db->exec(QStringLiteral("INSERT INTO caixas (Nome) VALUES ('Caixa Recepção'), ('Banco')")) &&
        db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Usuario, Nivel, Saude, Restrito, Comissao, Cpf) VALUES "
                                "('Dra. Ana Lima', 'ana', 10, 1, 1, 10, '111.222.333-44'), "
                                "('Dr. Bruno Reis', 'bruno', 10, 1, 0, 30, '555.666.777-88'), "
                                "('Carla Recepção', 'carla', 10, 0, 0, 0, '')")) &&
        db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo) VALUES ('MARIA DA SILVA', 1), ('JOSÉ DE SOUZA', 1), "
                                "('ANTÔNIO PEREIRA', 0)")) &&
        db->exec(QStringLiteral("UPDATE dados SET Nome = 'Clínica Sorriso', Endereco = 'Rua das Flores, 10', "
                                "Bairro = 'Centro', Cep = '01000-000', Cidade = 'São Paulo', Uf = 'SP', "
                                "Telefone = '(11)3333-4444', Fax = '(11)3333-4445', Email = 'contato@sorriso.com.br', "
                                "Site = 'www.sorriso.com.br', Cnpj = '12.345.678/0001-90', Ie = '111.222.333'"));
    if (!filled)
        return false;
    // Codes are looked up by name instead of being assumed, since auto-increment values depend on
    // the database; a row that is not found gives a null variant and so 0.
    reception = scalar(QStringLiteral("SELECT Codigo FROM caixas WHERE Nome = 'Caixa Recepção'")).toLongLong();
    bank = scalar(QStringLiteral("SELECT Codigo FROM caixas WHERE Nome = 'Banco'")).toLongLong();
    ana = scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Usuario = 'ana'")).toLongLong();
    bruno = scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Usuario = 'bruno'")).toLongLong();
    maria = scalar(QStringLiteral("SELECT Codigo FROM pacientes WHERE Nome = 'MARIA DA SILVA'")).toLongLong();
    jose = scalar(QStringLiteral("SELECT Codigo FROM pacientes WHERE Nome = 'JOSÉ DE SOUZA'")).toLongLong();
    antonio = scalar(QStringLiteral("SELECT Codigo FROM pacientes WHERE Nome = 'ANTÔNIO PEREIRA'")).toLongLong();
    // Only Maria is linked to a specialist, and that specialist is Ana, the restricted one.
    if (!db->exec(QStringLiteral("INSERT INTO pac_esp (Paciente, Especialista) VALUES (%1, %2)").arg(maria).arg(ana)))
        return false;
    // The data module is created only after the rows exist, and it shares the fixture's scripted
    // dialogs and fixed clock.
    dados = std::make_unique<TDmDados>(InstallationSettings::load(), dialogs, clock);
    dados->openWith(db->settings());
    loginAsReceptionist();
    // Success is judged by no table having failed to open.
    return dados->failedTables().isEmpty();
}

void FinanceClinic::loginAsReceptionist()
{
    Session &s = dados->session();
    // Carla's code is read from the database on each call, since no field holds it.
    s.CurrentUserCode = qint32(scalar(QStringLiteral("SELECT Codigo FROM especialistas WHERE Usuario = 'carla'")).toInt());
    s.CurrentUserLevel = 10;
    s.CurrentUserName = QStringLiteral("Carla Recepção");
    s.CurrentUserRestricted = false;
}

void FinanceClinic::loginAsAna()
{
    Session &s = dados->session();
    s.CurrentUserCode = qint32(ana);
    s.CurrentUserLevel = 10;
    s.CurrentUserName = QStringLiteral("Dra. Ana Lima");
    // Unlike the receptionist, Ana is restricted.
    s.CurrentUserRestricted = true;
}

qlonglong FinanceClinic::addEntry(qlonglong cashRegister, const QDate &date, bool income, const QString &value,
                                  qlonglong specialist, const QString &description)
{
    QSqlQuery q(db->connection());
    // Hora and Usuario are fixed, so only the bound columns vary between entries.
    q.prepare(QStringLiteral("INSERT INTO financeiro (Descricao, Valor, Entrada, Data, Caixa, Especialista, Hora, Usuario) "
                             "VALUES (?, ?, ?, ?, ?, ?, '09:00:00', 'Carla Recepção')"));
    q.addBindValue(description);
    q.addBindValue(value.toDouble());
    q.addBindValue(income ? 1 : 0);
    q.addBindValue(date);
    q.addBindValue(cashRegister);
    // A specialist of 0 or less is stored as NULL, through a null Double variant, instead of as a
    // code.
    q.addBindValue(specialist > 0 ? QVariant(specialist) : QVariant(QMetaType(QMetaType::Double)));
    // 0 signals failure, since auto-increment codes start above it.
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

qlonglong FinanceClinic::lastId()
{
    return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
}

bool FinanceClinic::clearMoney()
{
    // The log table is emptied only if deleting the entries succeeded.
    return db->exec(QStringLiteral("DELETE FROM financeiro")) && db->exec(QStringLiteral("DELETE FROM log"));
}

} // namespace quelvara::test
