// The patient selection of the mail merge: each control of the "Filtro" group adds its condition,
// typed values travel as bound values, and the patients come in name order or as stored.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "mailing/patient_filter_box.h"
#include "mailing/patient_selection.h"
#include "scripted_dialogs.h"
#include "test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// Registering both types lets the data-driven test carry them in QTest columns, since addColumn
// and QFETCH need a known metatype for each column type.
Q_DECLARE_METATYPE(quelvara::PatientCriteria)
Q_DECLARE_METATYPE(quelvara::SelectionBase)

class TstPatientSelection : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    ScriptedDialogs m_dialogs;
    // Any TDmDados call that asks this clock sees 3 March 2015 at 9:00, so no result depends on
    // when the test runs.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    // Codes of the seeded specialists and plans are read back in initTestCase because the server
    // assigns them; they stay zero until then.
    qlonglong m_ana = 0;
    qlonglong m_bruno = 0;
    qlonglong m_unimed = 0;
    qlonglong m_amil = 0;

    // Looks a row up by its exact Nome and returns its Codigo, so each seeded name must be unique
    // within its table.
    qlonglong code(const QString &table, const QString &name)
    {
        return m_db->scalar(QStringLiteral("SELECT Codigo FROM %1 WHERE Nome = '%2'").arg(table, name)).toLongLong();
    }
    // Runs the selection on the SqlCartas query and returns each row's Nome in the query's order.
    // On failure it logs the error and returns the single marker "<falhou>", so a broken statement
    // can't pass a row that expects nobody, such as "December to January".
    QStringList selected(const PatientCriteria &criteria, SelectionBase base = SelectionBase::EveryPatient,
                         SelectionOrder order = SelectionOrder::ByName)
    {
        QueryObject &q = m_dados->SqlCartas();
        if (!selecaopacientes(q, criteria, base, order)) {
            qWarning("%s", qPrintable(q.lastError()));
            return {QStringLiteral("<falhou>")};
        }
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.value(QStringLiteral("Nome")).toString();
        return names;
    }

private Q_SLOTS:
    // Six patients cover each filter's edges: Diego is the only inactive one, Pendente is 0, 1 or
    // NULL, Elisa has no birth or return date, and the e-mail is an address, empty or NULL.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("selection"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude) VALUES ('Dra. Ana', 1), ('Dr. Bruno', 1)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Unimed'), ('Amil')")));
        // Name, active, pending, birth, return, sex, e-mail.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Pendente, DtNasc, Retorno, Sexo, Email) VALUES "
                                          "('Carla Souza', 1, 0, '1980-03-15', '2015-04-10', 'F', 'carla@exemplo.com.br'),"
                                          "('Bruno Lima', 1, 1, '1975-03-02', NULL, 'M', ''),"
                                          "('Ana Prado', 1, NULL, '1990-12-30', '2015-05-01', 'F', NULL),"
                                          "('Diego Alves', 0, 0, '1985-01-20', '2015-04-20', 'M', 'diego@exemplo.com.br'),"
                                          "('Elisa Rocha', 1, 0, NULL, NULL, 'F', 'elisa@exemplo.com.br'),"
                                          "('Fábio O''Neil', 1, 0, '1970-07-07', '2015-04-30', 'M', 'fabio@exemplo.com.br')")));
        m_ana = code(QStringLiteral("especialistas"), QStringLiteral("Dra. Ana"));
        m_bruno = code(QStringLiteral("especialistas"), QStringLiteral("Dr. Bruno"));
        m_unimed = code(QStringLiteral("convenios"), QStringLiteral("Unimed"));
        m_amil = code(QStringLiteral("convenios"), QStringLiteral("Amil"));
        // Links a patient to a specialist or a plan by copying the patient's Codigo in an INSERT
        // ... SELECT. Each arg() fills the lowest marker still left, so the two-string call takes
        // %1 and %2, then other fills %3 and patient fills %4; swapping the calls would swap the
        // values.
        const auto link = [&](const QString &table, const QString &column, const QString &patient, qlonglong other) {
            return m_db->exec(QStringLiteral("INSERT INTO %1 (Paciente, %2) SELECT Codigo, %3 FROM pacientes WHERE Nome = '%4'")
                                  .arg(table, column)
                                  .arg(other)
                                  .arg(patient));
        };
        // Elisa gets both specialists and Carla and Bruno Lima share Unimed, so a specialist
        // filter can reach one patient through either link and a plan filter can return two
        // people.
        QVERIFY(link(QStringLiteral("pac_esp"), QStringLiteral("Especialista"), QStringLiteral("Carla Souza"), m_ana));
        QVERIFY(link(QStringLiteral("pac_esp"), QStringLiteral("Especialista"), QStringLiteral("Elisa Rocha"), m_ana));
        QVERIFY(link(QStringLiteral("pac_esp"), QStringLiteral("Especialista"), QStringLiteral("Elisa Rocha"), m_bruno));
        QVERIFY(link(QStringLiteral("pac_esp"), QStringLiteral("Especialista"), QStringLiteral("Bruno Lima"), m_bruno));
        QVERIFY(link(QStringLiteral("pac_conv"), QStringLiteral("Convenio"), QStringLiteral("Carla Souza"), m_unimed));
        QVERIFY(link(QStringLiteral("pac_conv"), QStringLiteral("Convenio"), QStringLiteral("Bruno Lima"), m_unimed));
        QVERIFY(link(QStringLiteral("pac_conv"), QStringLiteral("Convenio"), QStringLiteral("Elisa Rocha"), m_amil));
        // The data module is opened only after seeding, on the test database's settings; an empty
        // failedTables list means every table it opens was reached.
        m_dados = std::make_unique<TDmDados>(InstallationSettings::load(), m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        QVERIFY(m_dados->failedTables().isEmpty());
    }
    // The data module goes before the database it was opened on.
    void cleanupTestCase()
    {
        m_dados.reset();
        m_db.reset();
    }

    void eachControlAddsItsCondition_data()
    {
        QTest::addColumn<PatientCriteria>("criteria");
        QTest::addColumn<SelectionBase>("base");
        QTest::addColumn<QStringList>("expected");
        // Each row starts from default criteria and changes only what the lambda sets, so it tests
        // one or two controls against the defaults.
        const auto with = [](const std::function<void(PatientCriteria &)> &set) {
            PatientCriteria c;
            set(c);
            return c;
        };
        const SelectionBase every = SelectionBase::EveryPatient;
        // Only Diego has Ativo 0, so the defaults give the other five in name order, with Bruno
        // Lima (Pendente 1) among them.
        QTest::newRow("defaults: every active patient, pending ones included")
            << PatientCriteria() << every << QStringList{"Ana Prado", "Bruno Lima", "Carla Souza", "Elisa Rocha", "Fábio O'Neil"};
        // Clearing ativos selects the inactive patients, Diego alone, instead of dropping the
        // condition.
        QTest::newRow("inactive") << with([](auto &c) { c.ativos = false; }) << every << QStringList{"Diego Alves"};
        // With pending patients not ignored, Bruno Lima (Pendente 1) and Ana Prado (Pendente NULL)
        // both drop out, which leaves three.
        QTest::newRow("pending \"Não\": Pendente not 0, or empty, left out")
            << with([](auto &c) { c.ignorarPendentes = false; }) << every
            << QStringList{"Carla Souza", "Elisa Rocha", "Fábio O'Neil"};
        QTest::newRow("born in March of any year") << with([](auto &c) {
            c.mesDe = 3;
            c.mesAte = 3;
        }) << every << QStringList{"Bruno Lima", "Carla Souza"};
        // The month range does not wrap around the year: 12 to 1 matches no month, so even Ana
        // Prado, born 30 December, is not found.
        QTest::newRow("December to January: nobody") << with([](auto &c) {
            c.mesDe = 12;
            c.mesAte = 1;
        }) << every << QStringList();
        // With no end month, months from 7 on match: Ana (December) and Fábio (July); Elisa has no
        // birth date and is left out.
        QTest::newRow("from July on, without a date of birth left out")
            << with([](auto &c) { c.mesDe = 7; }) << every << QStringList{"Ana Prado", "Fábio O'Neil"};
        // Diego's return on 20/04 is left out because he is inactive. Fábio's on 30/04 shows that
        // the end date counts, and Ana's on 01/05 falls just past it.
        QTest::newRow("return from 20/04 to 30/04/2015, both included") << with([](auto &c) {
            c.retornoDe = QDate(2015, 4, 20);
            c.retornoAte = QDate(2015, 4, 30);
        }) << every << QStringList{"Fábio O'Neil"};
        QTest::newRow("return until 10/04/2015")
            << with([](auto &c) { c.retornoAte = QDate(2015, 4, 10); }) << every << QStringList{"Carla Souza"};
        QTest::newRow("a specialist's patients")
            << with([this](auto &c) { c.especialista = m_ana; }) << every << QStringList{"Carla Souza", "Elisa Rocha"};
        QTest::newRow("a plan's patients") << with([this](auto &c) { c.convenio = m_unimed; }) << every
                                           << QStringList{"Bruno Lima", "Carla Souza"};
        // The conditions join with AND: Dr. Bruno has Elisa and Bruno Lima, Amil has only Elisa,
        // so Elisa alone is left.
        QTest::newRow("a specialist and a plan") << with([this](auto &c) {
            c.especialista = m_bruno;
            c.convenio = m_amil;
        }) << every << QStringList{"Elisa Rocha"};
        QTest::newRow("sex") << with([](auto &c) { c.sexo = QStringLiteral("M"); }) << every
                             << QStringList{"Bruno Lima", "Fábio O'Neil"};
        // An empty list, not "<falhou>", shows that the quote reached the server as a bound value
        // and not as part of the statement.
        QTest::newRow("a quote typed is only a character")
            << with([](auto &c) { c.sexo = QStringLiteral("'"); }) << every << QStringList();
        // Bruno Lima's empty string and Ana Prado's NULL both count as having no address.
        QTest::newRow("only patients with an e-mail address")
            << PatientCriteria() << SelectionBase::WithEmail << QStringList{"Carla Souza", "Elisa Rocha", "Fábio O'Neil"};
    }
    void eachControlAddsItsCondition()
    {
        QFETCH(PatientCriteria, criteria);
        QFETCH(SelectionBase, base);
        QFETCH(QStringList, expected);
        QCOMPARE(selected(criteria, base), expected);
    }

    // This relies on the codes being given one apart in insertion order, so carla + 2 is Ana
    // Prado. A reversed range is not swapped and finds nobody.
    void aCodeRangeIncludesBothEnds()
    {
        const qlonglong carla = code(QStringLiteral("pacientes"), QStringLiteral("Carla Souza"));
        PatientCriteria c;
        c.codigoDe = carla;
        c.codigoAte = carla + 2; // Carla, Bruno (pending) and Ana, as inserted
        QCOMPARE(selected(c), (QStringList{"Ana Prado", "Bruno Lima", "Carla Souza"}));
        c.codigoDe = carla + 2;
        c.codigoAte = carla;
        QCOMPARE(selected(c), QStringList());
    }

    // Without ORDER BY the server's order isn't fixed, so the test checks the statement text and,
    // after sorting, that the same five names come back as with ByName.
    void asStoredKeepsTheServersOrder()
    {
        QStringList names = selected(PatientCriteria(), SelectionBase::EveryPatient, SelectionOrder::AsStored);
        QCOMPARE(names.size(), 5);
        QVERIFY(!selectionStatement(PatientCriteria(), SelectionBase::EveryPatient, SelectionOrder::AsStored)
                     .sql.contains(QLatin1String("ORDER BY")));
        names.sort();
        QCOMPARE(names, selected(PatientCriteria()));
    }

    // Drives the box as a user would and checks what criteria() makes of each control: "04"
    // becomes month 4, "01042015" becomes 1 April 2015, "f" becomes "F" and "12x" becomes code 12.
    // A return-until box left untouched stays unset.
    void theFilterBoxReadsItsControls()
    {
        PatientFilterBox box;
        // Both specialists and one plan are offered, so chooseSpecialist and choosePlan pick from
        // these codes.
        box.setChoices({{m_ana, QStringLiteral("Dra. Ana")}, {m_bruno, QStringLiteral("Dr. Bruno")}},
                       {{m_unimed, QStringLiteral("Unimed")}});
        std::optional<PatientCriteria> c = box.criteria();
        QVERIFY(c);
        QVERIFY(c->ativos && c->ignorarPendentes && !c->mesDe && !c->retornoDe && !c->especialista && !c->convenio);
        QVERIFY(c->sexo.isEmpty() && !c->codigoDe && !c->codigoAte);

        box.inactiveButton()->setChecked(true);
        box.pendingNoButton()->setChecked(true);
        QTest::keyClicks(box.monthFromBox(), QStringLiteral("3"));
        QTest::keyClicks(box.monthToBox(), QStringLiteral("04"));
        QTest::keyClicks(box.returnFromBox(), QStringLiteral("01042015"));
        QTest::keyClicks(box.sexBox(), QStringLiteral("f"));
        QTest::keyClicks(box.codeFromBox(), QStringLiteral("12x"));
        QVERIFY(box.chooseSpecialist(m_bruno));
        QVERIFY(box.choosePlan(m_unimed));
        c = box.criteria();
        QVERIFY(c);
        QVERIFY(!c->ativos && !c->ignorarPendentes);
        QCOMPARE(c->mesDe, std::optional<int>(3));
        QCOMPARE(c->mesAte, std::optional<int>(4));
        QCOMPARE(c->retornoDe, std::optional<QDate>(QDate(2015, 4, 1)));
        QVERIFY(!c->retornoAte);
        QCOMPARE(c->sexo, QStringLiteral("F"));
        QCOMPARE(c->codigoDe, std::optional<qlonglong>(12));
        QCOMPARE(c->especialista, std::optional<qlonglong>(m_bruno));
        QCOMPARE(c->convenio, std::optional<qlonglong>(m_unimed));

        // "X" clears a choice; a date that is no day makes the selection fail.
        box.clearSpecialistButton()->click();
        QCOMPARE(box.specialistBox()->currentIndex(), -1);
        box.returnToBox()->setFocus();
        // 31/02/2015 is not a real day, so criteria() gives no criteria at all instead of only
        // losing that field.
        QTest::keyClicks(box.returnToBox(), QStringLiteral("31022015"));
        QVERIFY(!box.criteria());
    }
};

QTEST_MAIN(TstPatientSelection)
#include "tst_patient_selection.moc"
