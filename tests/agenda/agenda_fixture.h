#pragma once
// What the appointment book's tests share: a small clinic (two plans, specialists with and
// without a fixed agenda, a few patients), a view standing in for a window, and reading rows back.
#include "agenda/agenda_book.h"
#include "data/dm_dados.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QTest>

namespace quelvara::test {

// The window of an operation, as plain values: what the selector, the calendar and the data
// panel would show.
struct FakeView : AgendaView {
    qlonglong especialista = 0;
    QDate data;
    bool semConvenio = false;
    QString hora;
    QString paciente;
    QString retorno;
    bool dadosHabilitados = true;
    int recargas = 0;
    std::function<void()> onReload;

    qlonglong selectedSpecialist() const override { return especialista; }
    QDate calendarDate() const override { return data; }
    void setCalendarDate(const QDate &d) override { data = d; }
    void reloadShown() override
    {
        ++recargas;
        if (onReload)
            onReload();
    }
    void habilitadados(bool on) override { dadosHabilitados = on; }
    bool insurancePlanEmpty() const override { return semConvenio; }
    QString typedTime() const override { return hora; }
    QString typedPatient() const override { return paciente; }
    QString typedReturnDate() const override { return retorno; }
};

struct SmallClinic {
    qlonglong ana = 0;   // fixed agenda 08:00 to 12:00 every 30 minutes, 10:00 and 10:30 kept free
    qlonglong bruno = 0; // no fixed agenda
    qlonglong carla = 0; // fixed agenda, a restricted user
    qlonglong particular = 1;
    qlonglong unimed = 2;
};

inline qlonglong scalarCode(TestDatabase &db, const QString &sql)
{
    return db.scalar(sql).toLongLong();
}

inline SmallClinic fillSmallClinic(TestDatabase &db)
{
    SmallClinic c;
    db.exec(QStringLiteral("INSERT INTO convenios (Codigo, Nome) VALUES (1, 'Particular'), (2, 'Unimed')"));
    db.exec(QStringLiteral(
        "INSERT INTO especialistas (Nome, Saude, Restrito, AgendaFixa, Inicio, Termino, Intervalo, Excessao, Nivel) VALUES "
        "('Dra. Ana', 1, 0, 1, '08:00', '12:00', '00:30', '10:00;10:30', 10), "
        "('Dr. Bruno', 1, 0, 0, NULL, NULL, NULL, NULL, 10), "
        "('Dra. Carla', 1, 1, 1, '14:00', '15:00', '00:30', '', 5)"));
    c.ana = scalarCode(db, QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = 'Dra. Ana'"));
    c.bruno = scalarCode(db, QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = 'Dr. Bruno'"));
    c.carla = scalarCode(db, QStringLiteral("SELECT Codigo FROM especialistas WHERE Nome = 'Dra. Carla'"));
    db.exec(QStringLiteral("INSERT INTO pacientes (Nome, Telefone, Ativo, Pendente) VALUES "
                           "('MARIA DA SILVA SAURO', '(11)3333-4444', 0, 0), ('JOSE PENDENTE', '(11)2222-1111', 1, 1), "
                           "('PEDRO SEM PLANO', NULL, 1, 0)"));
    db.exec(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) SELECT Codigo, 2, 'U-123' FROM pacientes "
                           "WHERE Nome = 'MARIA DA SILVA SAURO'"));
    db.exec(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) SELECT Codigo, 1, '' FROM pacientes "
                           "WHERE Nome = 'JOSE PENDENTE'"));
    db.exec(QStringLiteral("UPDATE config SET Retorno = 30"));
    return c;
}

// The times of a specialist's day, "hh:mm" (free slots and bookings alike).
inline QStringList dayTimes(TestDatabase &db, qlonglong especialista, const QDate &day)
{
    QStringList times;
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("SELECT Hora FROM agenda WHERE Especialista = ? AND Data = ? ORDER BY Hora, Codigo"));
    q.addBindValue(especialista);
    q.addBindValue(day);
    q.exec();
    while (q.next())
        times << q.value(0).toTime().toString(QStringLiteral("hh:mm"));
    return times;
}

// The patients booked at one time of a day.
inline QStringList bookedAt(TestDatabase &db, qlonglong especialista, const QDate &day, const QTime &time)
{
    QStringList patients;
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("SELECT Paciente FROM agenda WHERE Especialista = ? AND Data = ? AND Hora = ? AND Paciente <> '' "
                             "ORDER BY Paciente"));
    q.addBindValue(especialista);
    q.addBindValue(day);
    q.addBindValue(time);
    q.exec();
    while (q.next())
        patients << q.value(0).toString();
    return patients;
}

} // namespace quelvara::test
