// The patient window on a real database: the three lists (and a restricted user's narrowing),
// what follows the current patient (age, next appointment, plans), the registration-date filter,
// transfers and the pending flag, links to plans and specialists and membership numbers, the
// postal-code look-up, the photo, bad input, the searches, printing and the doors to later windows.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/frm_pacientes.h"
#include "scripted_dialogs.h"
#include "test_database.h"
#include "widgets/dm_dialogos.h"
#include "widgets/lookup_box.h"
#include "widgets/record_toolbar.h"
#include "widgets/relabelling.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

// One window, data module and dialog module serve every test. init empties the per-patient tables,
// reinserts the same six patients with their links and appointments, and resets the dialog script
// and the window's state. Tests that open the window modally go through whileOpen. The others use
// showOn and hide the window at the end.
class TstPatients : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Temporary installation folder. The relabelling test writes campos.properties into it.
    QTemporaryDir m_folder;
    ScriptedDialogs m_dialogs;
    // Today is 10 March 2015 at 09:00. Ana, born 10 March 1980, turns 35 that day. Daniela, born
    // 11 March 2014, is one day short of her first birthday, so her age is 0.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 10), QTime(9, 0))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TDmDialogos> m_dialogos;
    std::unique_ptr<TFrmPacientes> m_window;

    QVariant scalar(const QString &sql) { return m_db->scalar(sql); }
    // Looks a row's code up by exact name. When no row matches, the invalid variant converts to 0.
    qlonglong code(const QString &table, const QString &name)
    {
        return scalar(QStringLiteral("SELECT Codigo FROM %1 WHERE Nome = '%2'").arg(table, name)).toLongLong();
    }
    qlonglong patient(const QString &name) { return code(QStringLiteral("pacientes"), name); }
    // Collects only notice-type dialogs (message, information, warning, error) and leaves
    // questions out, so tests can compare messages apart from confirmations.
    QStringList boxes() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown &s : m_dialogs.shown)
            if (QStringList{"message", "information", "warning", "error"}.contains(s.kind))
                texts << s.text;
        return texts;
    }
    // The names of the patients the window's list holds, in list order.
    QStringList listed()
    {
        // The walk below moves the table's cursor. The current patient's key is saved first, and
        // the patient is relocated afterwards, so the window stays on the patient it stood on.
        // With no current row, the cursor is left wherever the walk stopped.
        QStringList names;
        TableObject &patients = m_dados->TblPacientes();
        const qlonglong current = patients.hasCurrentRow() ? patients.key() : 0;
        for (patients.first(); !patients.eof() && patients.hasCurrentRow(); patients.next())
            names << patients.text(QStringLiteral("Nome"));
        if (current > 0)
            patients.locate(Filter::equals(QStringLiteral("Codigo"), current));
        return names;
    }
    // Reads one column of a grid's model as text, top row first.
    QStringList gridColumn(QTableView *grid, int column = 0)
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
    // Opens the window as a menu item does, runs inspect while it is shown, and closes it.
    void whileOpen(PatientList list, const std::function<void()> &inspect)
    {
        // The zero-delay timer is queued before exec, so it only fires once the modal loop is
        // running. accept() then ends exec. `ran` confirms the inspection actually ran before the
        // window closed.
        bool ran = false;
        QTimer::singleShot(0, m_window.get(), [&] {
            inspect();
            ran = true;
            m_window->accept();
        });
        // Choosing the list before exec decides the filter, caption and button texts the window
        // opens with.
        m_window->chooseList(list);
        m_window->exec();
        QVERIFY(ran);
    }
    // Shows the window on the active list, without a modal loop, positioned on a patient.
    void showOn(const QString &name)
    {
        // Uses the caption the active list gives the window, as eachListShowsItsPatients checks.
        m_window->setWindowTitle(QStringLiteral("pacientes ativos"));
        m_window->show();
        // The window must be active for keyboard input and for the focusWidget comparisons in
        // later tests.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Clearing the filter lets any patient be located, including inactive ones such as
        // Daniela.
        m_dados->TblPacientes().clearFilter();
        QVERIFY(m_window->registry().locateCode(patient(name)));
        // seleciona refreshes what follows the current patient: age, next appointment and plan
        // grid.
        m_window->seleciona();
    }
    void click(const QString &button)
    {
        QPushButton *b = m_window->button(button);
        QVERIFY2(b, qPrintable(button));
        b->click();
    }
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Replaces the queue of answers. Each question the window asks takes the next answer, in
    // order.
    void answer(std::initializer_list<bool> answers)
    {
        m_dialogs.answers.clear();
        for (bool a : answers)
            m_dialogs.answers.enqueue(a);
    }
    // The session user's code is taken from the specialists table by name, so "Recepção" must
    // exist there too.
    void setRestricted(bool restricted, const QString &user)
    {
        m_dados->session().CurrentUserRestricted = restricted;
        m_dados->session().CurrentUserCode = qint32(code(QStringLiteral("especialistas"), user));
        m_dados->session().CurrentUserName = user;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("patients"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        InstallationSettings settings = InstallationSettings::load();
        // Points the installation folder into the temporary directory, so relabelling files
        // written by tests stay out of any real installation.
        settings.installationFolder = m_folder.filePath(QStringLiteral("instalacao"));
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        // Every table the data module needs must have opened against the test schema.
        QVERIFY(m_dados->failedTables().isEmpty());
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
        // Dra. Ana and Dr. Bruno are health professionals. Dra. Carla is one too but has Restrito
        // set. "Recepção" is not a health professional and serves as the unrestricted default
        // user.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO especialistas (Nome, Saude, Restrito) VALUES ('Dra. Ana', 1, 0), "
                                          "('Dr. Bruno', 1, 0), ('Dra. Carla', 1, 1), ('Recepção', 0, 0)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Unimed'), ('Amil'), ('Bradesco Saúde')")));
        // Filtering specialists to Saude = 1 before the window is built is why "Recepção" is
        // missing from the specialist chooser.
        m_dados->TblEspecialistas().setFilter(Filter::equals(QStringLiteral("Saude"), 1));
        m_window = std::make_unique<TFrmPacientes>(*m_dados, *m_dialogos, m_dialogs);
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }
    void init()
    {
        // Clears the record of shown dialogs and all scripted answers, inputs and file choices, so
        // each test starts with empty queues.
        m_dialogs.clear();
        m_dialogs.answers.clear();
        m_dialogs.inputs.clear();
        m_dialogs.files.clear();
        m_window->hide();
        m_window->setWindowTitle(QStringLiteral("Pacientes"));
        // With no openers plugged in, the doors to later windows only show the not-yet-available
        // message.
        m_window->openers() = {};
        setRestricted(false, QStringLiteral("Recepção"));
        // log is emptied too, so tests can count the log rows written by a single save or
        // deletion.
        for (const char *table : {"pacientes", "pac_conv", "pac_esp", "agenda", "log"})
            QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        // The six patients cover every list. The active list is Ana, Bruno (whose Pendente NULL is
        // not pending) and Fabio. Carlos is active but pending. The inactive list is Daniela and
        // Eduardo, and Eduardo is also pending. The pending list is Carlos and Eduardo. Ana,
        // Carlos and Daniela have birth dates; Bruno and Eduardo do not.
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO pacientes (Nome, Ativo, Pendente, DtNasc, Cadastro, Endereco, Cpf) VALUES "
                                      "('ANA SOUZA', 1, 0, '1980-03-10', '2015-01-05', 'Rua das Flores, 10', '111.222.333-44'), "
                                      "('BRUNO LIMA', 1, NULL, NULL, '2015-01-05', NULL, NULL), "
                                      "('CARLOS DIAS', 1, 1, '1975-11-30', '2014-06-01', NULL, NULL), "
                                      "('DANIELA REIS', 0, 0, '2014-03-11', '2014-06-01', NULL, NULL), "
                                      "('EDUARDO MELO', 0, 1, NULL, '2014-06-01', NULL, NULL), "
                                      "('FABIO NUNES', 1, 0, NULL, '2015-02-20', NULL, NULL)")));
        const qlonglong ana = patient(QStringLiteral("ANA SOUZA"));
        const qlonglong bruno = patient(QStringLiteral("BRUNO LIMA"));
        const qlonglong daniela = patient(QStringLiteral("DANIELA REIS"));
        const qlonglong unimed = code(QStringLiteral("convenios"), QStringLiteral("Unimed"));
        const qlonglong amil = code(QStringLiteral("convenios"), QStringLiteral("Amil"));
        const qlonglong draAna = code(QStringLiteral("especialistas"), QStringLiteral("Dra. Ana"));
        // Ana holds Unimed (U-1) and Amil (A-1). Bruno holds Unimed (U-2). Fabio holds none.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) VALUES (%1, %2, 'U-1'), "
                                          "(%1, %3, 'A-1'), (%4, %2, 'U-2')")
                               .arg(ana)
                               .arg(unimed)
                               .arg(amil)
                               .arg(bruno)));
        // Dra. Ana is linked to Ana and to the inactive Daniela. These two are all a restricted
        // Dra. Ana may see.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pac_esp (Paciente, Especialista) VALUES (%1, %3), (%2, %3)")
                               .arg(ana)
                               .arg(daniela)
                               .arg(draAna)));
        // Appointments name the patient as text. Ana has one past appointment and three future
        // ones, the earliest being 12/03 at 09:00. "ANA SOUZA FILHO" on 11/03 must not count for
        // Ana. Bruno has only a past appointment.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES "
                           "(1, '2015-03-01', '10:00', 1, 'ANA SOUZA'), (1, '2015-03-20', '10:00', 1, 'ANA SOUZA'), "
                           "(1, '2015-03-12', '15:00', 1, 'ANA SOUZA'), (1, '2015-03-12', '09:00', 1, 'ANA SOUZA'), "
                           "(1, '2015-03-11', '09:00', 1, 'ANA SOUZA FILHO'), (1, '2015-02-01', '09:00', 1, 'BRUNO LIMA')")));
        // Drops any edit a previous test left open and removes every filter, so each test starts
        // from the full tables.
        m_dados->TblPacientes().cancel();
        m_dados->TblPacientes().clearFilter();
        m_dados->TblPacConv().clearFilter();
        m_dados->TblPacEsp().clearFilter();
    }

    // The lists ------------------------------------------------------------------------------------
    void eachListShowsItsPatients_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("inactive");
        QTest::addColumn<QStringList>("pending");
        const QStringList pending{"CARLOS DIAS", "EDUARDO MELO"};
        // An unrestricted user sees every list in full. A restricted user sees only linked
        // patients in the active and inactive lists, but every pending patient. A restricted user
        // with no links sees empty active and inactive lists.
        QTest::newRow("every patient") << "Recepção" << false << QStringList{"ANA SOUZA", "BRUNO LIMA", "FABIO NUNES"}
                                       << QStringList{"DANIELA REIS", "EDUARDO MELO"} << pending;
        QTest::newRow("restricted: own patients")
            << "Dra. Ana" << true << QStringList{"ANA SOUZA"} << QStringList{"DANIELA REIS"} << pending;
        QTest::newRow("restricted without links") << "Dra. Carla" << true << QStringList{} << QStringList{} << pending;
    }
    void eachListShowsItsPatients()
    {
        QFETCH(QString, user);
        QFETCH(bool, restricted);
        QFETCH(QStringList, active);
        QFETCH(QStringList, inactive);
        QFETCH(QStringList, pending);
        setRestricted(restricted, user);
        // The lists are opened in this order, so the pending list inherits the inactive list's
        // transfer direction, "transferir para pacientes ativos".
        const struct {
            PatientList item;
            QStringList expected;
            QString caption;
            QString transfer;
            QString pendingButton;
        } lists[] = {
            {PatientList::Active, active, "pacientes ativos", "transferir para pacientes inativos",
             "Incluir em pacientes pendentes"},
            {PatientList::Inactive, inactive, "pacientes inativos", "transferir para pacientes ativos",
             "Incluir em pacientes pendentes"},
            // The pending list keeps the transfer direction it finds.
            {PatientList::Pending, pending, "pacientes com pendências", "transferir para pacientes ativos",
             "remover dos pacientes pendentes"},
        };
        for (const auto &list : lists) {
            whileOpen(list.item, [&] {
                QCOMPARE(m_window->windowTitle(), list.caption);
                QCOMPARE(listed(), list.expected);
                QCOMPARE(m_window->transferButton()->text(), list.transfer);
                QCOMPARE(m_window->pendingButton()->text(), list.pendingButton);
            });
            // After each modal run the window hands the patients table back with no filter.
            QVERIFY(m_dados->TblPacientes().filter().isAll()); // given back unfiltered
        }
    }

    void aRestrictedListIsOneSubQuery()
    {
        setRestricted(true, QStringLiteral("Dra. Ana"));
        QStringList statements;
        // The observer records every SQL statement the runner executes while the list is shown.
        m_dados->runner().setObserver([&](const QString &sql, const QVariantList &) { statements << sql; });
        QVERIFY(m_window->registry().showList(PatientList::Active));
        m_dados->runner().setObserver({});
        // A restricted list costs a single statement that narrows through a subquery on pac_esp,
        // not a separate query per link.
        QCOMPARE(statements.size(), 1);
        QVERIFY2(statements[0].contains(QLatin1String("IN (SELECT sq.`Paciente` FROM `pac_esp` sq WHERE")),
                 qPrintable(statements[0]));
    }

    void theWindowStartsOnTheActiveList()
    {
        // init reset the title, and nothing has chosen a list since.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Pacientes"));
        // A freshly built window uses capitalised button texts and reports no filter until a list
        // is chosen.
        TFrmPacientes fresh(*m_dados, *m_dialogos, m_dialogs);
        QCOMPARE(fresh.transferButton()->text(), QStringLiteral("Transferir para pacientes inativos"));
        QCOMPARE(fresh.pendingButton()->text(), QStringLiteral("Incluir em pacientes pendentes"));
        QCOMPARE(fresh.filterStatus()->text(), QStringLiteral("sem filtro."));
        // Showing the window sets the registration-date box to the clock's today and puts the
        // table on the active list.
        fresh.show();
        QCOMPARE(fresh.registrationDate()->date(), QDate(2015, 3, 10));
        QCOMPARE(listed(), (QStringList{"ANA SOUZA", "BRUNO LIMA", "FABIO NUNES"}));
        fresh.hide();
    }

    // What follows the current patient -----------------------------------------------------------------
    void selecionaFollowsThePatient_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("plans");
        // Plans are expected by name, Amil before Unimed. Bruno has no birth date, so his age is
        // "0". He has only a past appointment, so the next-appointment box is empty.
        QTest::newRow("birthday today, earliest of several appointments") << "ANA SOUZA"
                                                                          << "35"
                                                                          << "12/03/2015" << QStringList{"Amil", "Unimed"};
        QTest::newRow("no birth date, only past appointments") << "BRUNO LIMA"
                                                               << "0"
                                                               << "" << QStringList{"Unimed"};
        QTest::newRow("a day short of a year") << "DANIELA REIS"
                                               << "0"
                                               << "" << QStringList{};
    }
    void selecionaFollowsThePatient()
    {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, next);
        QFETCH(QStringList, plans);
        showOn(name);
        QCOMPARE(m_window->ageBox()->text(), age);
        QCOMPARE(m_window->nextAppointmentBox()->text(), next);
        QCOMPARE(gridColumn(m_window->planGrid()), plans);
        m_window->hide();
    }

    // The clock stands at 09:00, yet an 08:00 appointment today still counts as the next one.
    void anAppointmentTodayIsTheNextOne()
    {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO agenda (Especialista, Data, Hora, Convenio, Paciente) VALUES (1, "
                                          "'2015-03-10', '08:00', 1, 'ANA SOUZA')")));
        showOn(QStringLiteral("ANA SOUZA"));
        QCOMPARE(m_window->nextAppointmentBox()->text(), QStringLiteral("10/03/2015"));
        m_window->hide();
    }

    void anImpossibleBirthDateShowsAgeZeroAndIsNotSaved()
    {
        showOn(QStringLiteral("ANA SOUZA"));
        QLineEdit *birth = m_window->edit(QStringLiteral("DtNasc"));
        // The digits pass through the date mask as 31/02/2000, a date that does not exist. The age
        // falls back to "0" at once.
        type(birth, QStringLiteral("31022000"));
        QCOMPARE(m_window->ageBox()->text(), QStringLiteral("0"));
        // The save is refused with the typed date in the message. The record stays in edit mode
        // and the stored birth date is untouched.
        QVERIFY(!m_window->salvar());
        QCOMPARE(boxes(), QStringList{QStringLiteral("data de nascimento inválida: 31/02/2000")});
        QVERIFY(m_dados->TblPacientes().isEditing());
        QCOMPARE(scalar(QStringLiteral("SELECT DtNasc FROM pacientes WHERE Nome = 'ANA SOUZA'")).toDate(), QDate(1980, 3, 10));
        // 1 February 2000 gives 15 on 10 March 2015. Saving stores it and stamps Alterado with the
        // clock's date.
        type(birth, QStringLiteral("01022000"));
        QCOMPARE(m_window->ageBox()->text(), QStringLiteral("15"));
        QVERIFY(m_window->salvar());
        QCOMPARE(scalar(QStringLiteral("SELECT DtNasc FROM pacientes WHERE Nome = 'ANA SOUZA'")).toDate(), QDate(2000, 2, 1));
        QCOMPARE(scalar(QStringLiteral("SELECT Alterado FROM pacientes WHERE Nome = 'ANA SOUZA'")).toDate(), QDate(2015, 3, 10));
        m_window->hide();
    }

    // Saving ----------------------------------------------------------------------------------------
    void aNewPatientIsActiveAndStamped()
    {
        showOn(QStringLiteral("ANA SOUZA"));
        // A user name longer than the Usuario column. The stored value is cut to the column's 40
        // characters.
        m_dados->session().CurrentUserName = QStringLiteral("Recepção da Clínica Odontológica Sorriso Perfeito Ltda");
        // A new record puts focus on the name box and empties the plan grid.
        click(QStringLiteral("BtNovo"));
        QCOMPARE(QApplication::focusWidget(), m_window->edit(QStringLiteral("Nome")));
        QVERIFY(m_window->planGrid()->model()->rowCount() == 0);
        // The name is typed in lower case and stored in upper case, as the query for 'GABRIELA
        // JOSE' below shows.
        QTest::keyClicks(m_window->edit(QStringLiteral("Nome")), QStringLiteral("gabriela jose"));
        // Ten digits typed into the phone mask are stored with the mask's literals,
        // "(11)3333-4444".
        type(m_window->edit(QStringLiteral("Telefone")), QStringLiteral("1133334444"));
        click(QStringLiteral("BtSalvar"));
        QCOMPARE(m_dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Ativo, Pendente, Cadastro, Usuario, Telefone, Celular FROM pacientes "
                                      "WHERE Nome = 'GABRIELA JOSE'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // A new patient is stored as active, not pending, and registered on the clock's date.
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toDate(), QDate(2015, 3, 10));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Recepção da Clínica Odontológica Sorriso")); // the column's 40
        QCOMPARE(q.value(4).toString(), QStringLiteral("(11)3333-4444"));
        QVERIFY(q.value(5).toString().isEmpty()); // an untouched masked box stores no literals
        // A successful save writes exactly one 'salvar' row to the log for the patients table.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblPacientes' AND Operacao = 'salvar'")).toInt(),
                 1);
        m_window->hide();
    }

    void halfTypedBoxesAreRefusedAndNothingIsLost_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("cpf") << "Cpf"
                             << "123456"
                             << "o campo Cpf está incompleto.  complete-o ou deixe-o em branco.";
        QTest::newRow("mobile") << "Celular"
                                << "119"
                                << "o campo Celular está incompleto.  complete-o ou deixe-o em branco.";
        QTest::newRow("postal code") << "Cep"
                                     << "0131"
                                     << "o campo Cep está incompleto.  complete-o ou deixe-o em branco.";
    }
    // For each masked box, a partially typed value refuses the save with a message naming the
    // field.
    void halfTypedBoxesAreRefusedAndNothingIsLost()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        showOn(QStringLiteral("ANA SOUZA"));
        type(m_window->edit(QStringLiteral("Endereco")), QStringLiteral("Rua Nova, 5"));
        type(m_window->edit(box), typed);
        // The refusal loses nothing. Focus returns to the incomplete box, the address typed
        // earlier stays in the record being edited, and the database keeps the old CPF. Cancelar
        // then discards the edit.
        QVERIFY(!m_window->salvar());
        QCOMPARE(boxes(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), m_window->edit(box));
        QVERIFY(m_dados->TblPacientes().isEditing());
        QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Endereco")), QStringLiteral("Rua Nova, 5"));
        QCOMPARE(scalar(QStringLiteral("SELECT Cpf FROM pacientes WHERE Nome = 'ANA SOUZA'")).toString(),
                 QStringLiteral("111.222.333-44"));
        click(QStringLiteral("BtCancelar"));
        m_window->hide();
    }

    void aNameAlreadyTakenIsAskedAbout()
    {
        showOn(QStringLiteral("BRUNO LIMA"));
        // Typed in lower case, the name matches the existing "ANA SOUZA", so saving asks first.
        type(m_window->edit(QStringLiteral("Nome")), QStringLiteral("ana souza"));
        answer({false});
        // Answering No keeps the record in edit mode and writes nothing.
        QVERIFY(!m_window->salvar());
        QCOMPARE(m_dialogs.questions(),
                 QStringList{QStringLiteral("já existe um paciente com o nome ANA SOUZA.  posso salvar assim mesmo?")});
        QVERIFY(m_dados->TblPacientes().isEditing());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes WHERE Nome = 'ANA SOUZA'")).toInt(), 1);
        // Answering Yes saves anyway, which leaves two patients with the same name.
        answer({true});
        QVERIFY(m_window->salvar());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pacientes WHERE Nome = 'ANA SOUZA'")).toInt(), 2);
        m_window->hide();
    }

    void closingWhileEditingAsksFirst()
    {
        showOn(QStringLiteral("ANA SOUZA"));
        type(m_window->edit(QStringLiteral("Rg")), QStringLiteral("12.345"));
        // Closing with unsaved changes asks, and Yes saves before the window closes. Alterado is
        // stamped with the clock's date.
        answer({true});
        m_window->close();
        QVERIFY(!m_window->isVisible());
        QCOMPARE(scalar(QStringLiteral("SELECT Rg FROM pacientes WHERE Nome = 'ANA SOUZA'")).toString(),
                 QStringLiteral("12.345"));
        QCOMPARE(scalar(QStringLiteral("SELECT Alterado FROM pacientes WHERE Nome = 'ANA SOUZA'")).toDate(), QDate(2015, 3, 10));
    }

    // The registration-date filter -----------------------------------------------------------------------
    void theDateFilterAndLimpar()
    {
        // The patient is located by code inside the modal run, since whileOpen's list decides what
        // is locatable.
        whileOpen(PatientList::Active, [&] {
            QVERIFY(m_window->registry().locateCode(patient(QStringLiteral("FABIO NUNES"))));
            m_window->registrationDate()->setDate(QDate(2015, 1, 6)); // nobody registered that day
            // No patient registered on 6 January 2015. The window reports it, stays unfiltered and
            // stays on Fabio.
            m_window->filtrarCadastro();
            QCOMPARE(boxes(), QStringList{QStringLiteral("nenhum paciente encontrado.")});
            QCOMPARE(m_window->filterStatus()->text(), QStringLiteral("sem filtro."));
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), QStringLiteral("FABIO NUNES"));
            // All six patients, across every list: after the failed filter the table has no filter
            // at all.
            QCOMPARE(listed().size(), 6); // unfiltered: every list

            m_window->registrationDate()->setDate(QDate(2014, 6, 1));
            // The date filter is not limited to the active list. Carlos, Daniela and Eduardo were
            // all registered on 1 June 2014.
            m_window->filtrarCadastro();
            QCOMPARE(m_window->filterStatus()->text(), QStringLiteral("filtro: data = '01/06/2014'"));
            QCOMPARE(listed(), (QStringList{"CARLOS DIAS", "DANIELA REIS", "EDUARDO MELO"}));

            // Clearing the filter shows every patient, not just the list the window was opened on.
            m_window->limparFiltro();
            QCOMPARE(m_window->filterStatus()->text(), QStringLiteral("sem filtro."));
            QCOMPARE(listed(),
                     (QStringList{"ANA SOUZA", "BRUNO LIMA", "CARLOS DIAS", "DANIELA REIS", "EDUARDO MELO", "FABIO NUNES"}));
        });
        // Opened again from the menu, the list is the menu's.
        whileOpen(PatientList::Active, [&] { QCOMPARE(listed(), (QStringList{"ANA SOUZA", "BRUNO LIMA", "FABIO NUNES"})); });
    }

    void aRestrictedUserKeepsToOwnPatientsWhenFiltersAreLifted()
    {
        setRestricted(true, QStringLiteral("Dra. Ana"));
        whileOpen(PatientList::Active, [&] {
            // A restricted user keeps the narrowing to linked patients even when the filters are
            // cleared. Ana is active and Daniela inactive, but both are shown.
            m_window->limparFiltro();
            QCOMPARE(listed(), (QStringList{"ANA SOUZA", "DANIELA REIS"}));
            m_window->registrationDate()->setDate(QDate(2014, 6, 1));
            // The date filter applies on top of the narrowing: of Dra. Ana's two patients, only
            // Daniela was registered on 1 June 2014.
            m_window->filtrarCadastro();
            QCOMPARE(listed(), QStringList{"DANIELA REIS"});
        });
    }

    // Transfers and the pending flag -----------------------------------------------------------------
    void transfersAndThePendingFlag_data()
    {
        QTest::addColumn<QString>("list"); // the menu item
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<int>("pendente");
        QTest::addColumn<QString>("message");
        // Transferring flips Ativo. Carlos, who is active and pending, ends inactive and loses the
        // pending flag. The pending button only flips Pendente: Ana stays active and Eduardo stays
        // inactive.
        QTest::newRow("active to inactive") << "ativos"
                                            << "BRUNO LIMA"
                                            << "BtTransferir" << 0 << 0 << "transferi o paciente com sucesso!";
        QTest::newRow("inactive to active") << "inativos"
                                            << "DANIELA REIS"
                                            << "BtTransferir" << 1 << 0 << "transferi o paciente com sucesso!";
        QTest::newRow("a transferred pending patient loses the flag")
            << "pendentes"
            << "CARLOS DIAS"
            << "BtTransferir" << 0 << 0 << "transferi o paciente com sucesso!";
        QTest::newRow("into the pending list") << "ativos"
                                               << "ANA SOUZA"
                                               << "BtPendencia" << 1 << 1 << "modifiquei o paciente com sucesso!";
        QTest::newRow("out of the pending list") << "pendentes"
                                                 << "EDUARDO MELO"
                                                 << "BtPendencia" << 0 << 0 << "modifiquei o paciente com sucesso!";
    }
    void transfersAndThePendingFlag()
    {
        QFETCH(QString, list);
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(int, ativo);
        QFETCH(int, pendente);
        QFETCH(QString, message);
        const PatientList item = list == QLatin1String("ativos")     ? PatientList::Active
                                 : list == QLatin1String("inativos") ? PatientList::Inactive
                                                                     : PatientList::Pending;
        // The pending list inherits the previous list's transfer direction. Opening the active
        // list first makes the transfer from the pending list go to inactive, so Carlos ends with
        // Ativo 0.
        if (item == PatientList::Pending) // which keeps the transfer direction of the list before
            whileOpen(PatientList::Active, [] {});
        whileOpen(item, [&] {
            QVERIFY(m_window->registry().locateCode(patient(name)));
            // The first confirmation is refused and changes nothing. The second is accepted. The
            // two questions are both recorded, but only one success message appears.
            answer({false});
            click(button); // No: nothing happens
            answer({true});
            click(button);
            QCOMPARE(m_dialogs.questions().size(), 2);
            QCOMPARE(m_dialogs.questions().first(), button == QLatin1String("BtTransferir")
                                                        ? QStringLiteral("posso tranferir este paciente?")
                                                        : QStringLiteral("posso modificar este paciente?"));
            QCOMPARE(boxes(), QStringList{message});
        });
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT Ativo, Pendente FROM pacientes WHERE Nome = '%1'").arg(name)) && q.next());
        QCOMPARE(q.value(0).toInt(), ativo);
        QCOMPARE(q.value(1).toInt(), pendente);
    }

    // Plans, specialists, membership numbers ------------------------------------------------------------
    void removingAPlanRemovesOnlyThatLink()
    {
        // Bruno holds a single Unimed link, U-2. Ana holds a link to the same plan.
        showOn(QStringLiteral("BRUNO LIMA"));
        QCOMPARE(gridColumn(m_window->planGrid()), QStringList{"Unimed"});
        m_window->planGrid()->setCurrentIndex(m_window->planGrid()->model()->index(0, 0));
        answer({true});
        click(QStringLiteral("BtExcluirConvenio"));
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("posso excluir este convênio?")});
        // Only Bruno's link is gone. Ana's two links remain, the table drops from 3 rows to 2, and
        // one deletion is logged.
        QVERIFY(gridColumn(m_window->planGrid()).isEmpty());
        // Ana's link to the same plan and her other link stay.
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM pac_conv WHERE Paciente = %1").arg(patient(QStringLiteral("ANA SOUZA"))))
                .toInt(),
            2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pac_conv")).toInt(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM log WHERE Tabela = 'TblPacConv' AND Operacao = 'exclusão'")).toInt(),
                 1);
        m_window->hide();
    }

    void aLinkOfAnotherPatientIsNeverRemoved()
    {
        // A-1 is Ana's Amil link. Asking to remove it as one of Bruno's plans must fail and delete
        // nothing.
        const qlonglong foreign = scalar(QStringLiteral("SELECT Codigo FROM pac_conv WHERE Matricula = 'A-1'")).toLongLong();
        QVERIFY(!m_window->registry().removePlan(patient(QStringLiteral("BRUNO LIMA")), foreign));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pac_conv")).toInt(), 3);
    }

    void aDeletedPlansLinksVanishFromTheGrid()
    {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO convenios (Nome) VALUES ('Plano Extinto')")));
        const qlonglong extinct = code(QStringLiteral("convenios"), QStringLiteral("Plano Extinto"));
        // Ana gets a third link, to a plan that is then deleted from convenios while the link row
        // stays.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO pac_conv (Paciente, Convenio, Matricula) VALUES (%1, %2, 'X-9')")
                               .arg(patient(QStringLiteral("ANA SOUZA")))
                               .arg(extinct)));
        showOn(QStringLiteral("ANA SOUZA"));
        QCOMPARE(gridColumn(m_window->planGrid()), (QStringList{"Amil", "Plano Extinto", "Unimed"}));
        m_window->hide();
        // With its plan gone, the link no longer appears in the grid. The remaining rows keep
        // their membership numbers in column 1.
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM convenios WHERE Codigo = %1").arg(extinct)));
        showOn(QStringLiteral("ANA SOUZA"));
        QCOMPARE(gridColumn(m_window->planGrid()), (QStringList{"Amil", "Unimed"}));
        QCOMPARE(gridColumn(m_window->planGrid(), 1), (QStringList{"A-1", "U-1"}));
        m_window->hide();
    }

    void addingLinksSavesTheEditedPatientFirst()
    {
        showOn(QStringLiteral("FABIO NUNES"));
        // Profissao is left unsaved before the links are added, to show that adding a link saves
        // the edited patient first.
        type(m_window->edit(QStringLiteral("Profissao")), QStringLiteral("Dentista"));
        m_window->planChooser()->setCurrentIndex(m_window->planChooser()->findText(QStringLiteral("Bradesco Saúde")));
        m_window->specialistChooser()->setCurrentIndex(m_window->specialistChooser()->findText(QStringLiteral("Dr. Bruno")));
        // The chooser only offers Saude = 1 specialists, because of the filter set in
        // initTestCase.
        QCOMPARE(m_window->specialistChooser()->findText(QStringLiteral("Recepção")), -1); // health professionals only
        // One Yes for each confirmation, in click order: the plan first, then the specialist.
        answer({true, true});
        click(QStringLiteral("BtIncluirConvenio"));
        click(QStringLiteral("BtIncluirEspecialista"));
        QCOMPARE(m_dialogs.questions(), (QStringList{"posso incluir este convênio?", "posso incluir este especialista?"}));
        QCOMPARE(scalar(QStringLiteral("SELECT Profissao FROM pacientes WHERE Nome = 'FABIO NUNES'")).toString(),
                 QStringLiteral("Dentista"));
        QCOMPARE(gridColumn(m_window->planGrid()), QStringList{"Bradesco Saúde"});
        QCOMPARE(gridColumn(m_window->specialistGrid()), QStringList{"Dr. Bruno"});
        // With nothing chosen, nothing is stored.
        m_window->planChooser()->setCurrentIndex(-1);
        answer({true});
        click(QStringLiteral("BtIncluirConvenio"));
        QCOMPARE(
            scalar(
                QStringLiteral("SELECT COUNT(*) FROM pac_conv WHERE Paciente = %1").arg(patient(QStringLiteral("FABIO NUNES"))))
                .toInt(),
            1);
        m_window->hide();
    }

    void theMembershipNumberIsEditedFromTheGridsMenu()
    {
        showOn(QStringLiteral("ANA SOUZA"));
        // Row 1 is Unimed, because the grid lists Amil first.
        m_window->planGrid()->setCurrentIndex(m_window->planGrid()->model()->index(1, 0)); // Unimed
        QAction *action = m_dialogos->PpMatricula.findChild<QAction *>(QStringLiteral("InserirAlterarMatricula"));
        QVERIFY(action);
        m_dialogs.inputs.clear();
        // A cancelled input (no value) leaves the membership number unchanged.
        m_dialogs.inputs.enqueue(std::nullopt); // cancelled: the number stays
        action->trigger();
        QCOMPARE(gridColumn(m_window->planGrid(), 1), (QStringList{"A-1", "U-1"}));
        // The row is selected again before the second trigger, so the edit applies to Unimed and
        // not to wherever the grid's current index ended up.
        m_window->planGrid()->setCurrentIndex(m_window->planGrid()->model()->index(1, 0));
        m_dialogs.inputs.enqueue(QStringLiteral("0042 7781 3"));
        action->trigger();
        // The prompt's caption and text are read from the last shown dialog.
        QCOMPARE(m_dialogs.shown.last().caption, QStringLiteral("matrícula"));
        QCOMPARE(m_dialogs.shown.last().text, QStringLiteral("informe a matrícula"));
        QCOMPARE(gridColumn(m_window->planGrid(), 1), (QStringList{"A-1", "0042 7781 3"}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM pac_conv WHERE Matricula = '0042 7781 3'")).toInt(), 1);
        m_window->hide();
    }

    // Postal code ------------------------------------------------------------------------------------
    void thePostalCodeFillsTheAddress_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<QStringList>("address"); // Endereco, Bairro, Cidade, Uf after leaving the box
        QTest::newRow("known") << "01310100" << true << QStringList{"Avenida Paulista", "Bela Vista", "São Paulo", "SP"};
        QTest::newRow("known street, district missing")
            << "20040020" << true << QStringList{"Rua da Assembleia", "Meu Bairro", "Rio de Janeiro", "RJ"};
        QTest::newRow("unknown: as typed") << "99999999" << true
                                           << QStringList{"Rua Digitada, 1", "Meu Bairro", "Minha Cidade", "MG"};
        QTest::newRow("no postal tables: as typed")
            << "01310100" << false << QStringList{"Rua Digitada, 1", "Meu Bairro", "Minha Cidade", "MG"};
    }
    void thePostalCodeFillsTheAddress()
    {
        QFETCH(QString, cep);
        QFETCH(bool, tables);
        QFETCH(QStringList, address);
        // The postal tables are dropped in every row and recreated only when the row wants them.
        // The last row therefore runs with no postal tables at all.
        for (const char *drop : {"tbllogradouros", "tblbairros", "tblcidades"})
            QVERIFY(m_db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromLatin1(drop))));
        if (tables) {
            QVERIFY(m_db->exec(QStringLiteral(
                "CREATE TABLE tbllogradouros (cep VARCHAR(8), descricao VARCHAR(120), codigobairro INT, codigocidade INT)")));
            QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE tblbairros (codigo INT, descricao VARCHAR(80))")));
            QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE tblcidades (codigo INT, descricao VARCHAR(80), uf VARCHAR(2))")));
            // Logradouros point at a district and a city by code. The Rio street points at
            // district 99, which does not exist, so the typed district is kept while street, city
            // and state come from the tables.
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tbllogradouros VALUES ('01310100', 'Avenida Paulista', 7, 1), "
                                              "('20040020', 'Rua da Assembleia', 99, 2)")));
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tblbairros VALUES (7, 'Bela Vista')")));
            QVERIFY(
                m_db->exec(QStringLiteral("INSERT INTO tblcidades VALUES (1, 'São Paulo', 'SP'), (2, 'Rio de Janeiro', 'RJ')")));
        }
        showOn(QStringLiteral("BRUNO LIMA"));
        type(m_window->edit(QStringLiteral("Endereco")), QStringLiteral("Rua Digitada, 1"));
        type(m_window->edit(QStringLiteral("Bairro")), QStringLiteral("Meu Bairro"));
        type(m_window->edit(QStringLiteral("Cidade")), QStringLiteral("Minha Cidade"));
        // The state is typed as "mg" and shows as "MG", so the box turns it to upper case.
        type(m_window->edit(QStringLiteral("Uf")), QStringLiteral("mg"));
        type(m_window->edit(QStringLiteral("Cep")), cep);
        // The look-up runs when focus leaves the postal-code box. An unknown code, or missing
        // tables, leave what was typed and show no message.
        m_window->edit(QStringLiteral("Numero"))->setFocus(); // leaving the box
        QStringList shown;
        for (const char *field : {"Endereco", "Bairro", "Cidade", "Uf"})
            shown << m_window->edit(QString::fromLatin1(field))->text();
        QCOMPARE(shown, address);
        QVERIFY(boxes().isEmpty());
        QVERIFY(m_window->salvar());
        // The saved row holds the postal code, street and state shown in the boxes, joined by "|"
        // for a single comparison.
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT(Cep, '|', Endereco, '|', Uf) FROM pacientes WHERE Nome = 'BRUNO LIMA'"))
                     .toString(),
                 cep + u'|' + address[0] + u'|' + address[3]);
        m_window->hide();
    }

    // Photo ----------------------------------------------------------------------------------------
    void aPhotoFromAFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("stored"); // invalid: refused
        // An 800×600 JPEG is stored 300 pixels wide, keeping its 4:3 proportion: 600 × 300 / 800 =
        // 225. A 120×160 bitmap keeps its size. A text file is refused.
        QTest::newRow("wide JPEG, made 300 pixels wide") << "retrato.jpg" << QSize(300, 225);
        QTest::newRow("small bitmap, kept its size") << "retrato.bmp" << QSize(120, 160);
        QTest::newRow("not a picture") << "retrato.txt" << QSize();
    }
    void aPhotoFromAFile()
    {
        QFETCH(QString, file);
        QFETCH(QSize, stored);
        QTemporaryDir pictures;
        const QString folder = pictures.filePath(QStringLiteral("fotos"));
        QVERIFY(QDir().mkpath(folder));
        // The configured photo folder. The photo is stored there as "<patient code>.jpg".
        QVERIFY(m_db->exec(QStringLiteral("UPDATE configuracoes SET Caminho_Foto = '%1'").arg(folder)));
        // An old path is set beforehand, so a refused file can be seen to leave it in place.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE pacientes SET Caminho_Foto = '/antigo/1.jpg' WHERE Nome = 'ANA SOUZA'")));
        const QString chosen = pictures.filePath(file);
        if (file.endsWith(QLatin1String(".txt"))) {
            QFile text(chosen);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("não sou uma imagem");
        } else {
            QImage image(file.endsWith(QLatin1String(".jpg")) ? QSize(800, 600) : QSize(120, 160), QImage::Format_RGB32);
            image.fill(QColor(200, 120, 40));
            QVERIFY(image.save(chosen));
        }
        showOn(QStringLiteral("ANA SOUZA"));
        // Clicking the photo first asks about the webcam. No leads to choosing a file, which the
        // next queued file answers.
        answer({false}); // not the camera: a file
        m_dialogs.files.enqueue(chosen);
        QTest::mouseClick(m_window->photoBox(), Qt::LeftButton);
        QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("posso ativar a webcam?")});
        const QString path = scalar(QStringLiteral("SELECT Caminho_Foto FROM pacientes WHERE Nome = 'ANA SOUZA'")).toString();
        // When the file is refused: an error message, and the old path is kept.
        if (!stored.isValid()) {
            QCOMPARE(boxes(), QStringList{QStringLiteral("erro ao associar a imagem")});
            QCOMPARE(path, QStringLiteral("/antigo/1.jpg"));
        } else {
            QVERIFY(boxes().isEmpty());
            QCOMPARE(path, QDir(folder).absoluteFilePath(QStringLiteral("%1.jpg").arg(patient(QStringLiteral("ANA SOUZA")))));
            QImageReader reader(path);
            // Whatever format was chosen, the stored file is a JPEG of the expected size, and the
            // photo box shows it at that size.
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), stored);
            QVERIFY(m_window->photoBox()->pixmap().size() == stored);
        }
        m_window->hide();
    }

    // Searches and moves ----------------------------------------------------------------------------
    void theNameSearchOffersTheCurrentListByPrefix()
    {
        whileOpen(PatientList::Active, [&] {
            LookupBox *box = m_window->nameSearch();
            QAbstractItemModel *offered = box->model();
            box->setFocus();
            // Typing "b" shows "B" and offers only names with that prefix from the current list,
            // with the popup open.
            QTest::keyClicks(box, QStringLiteral("b"));
            QCOMPARE(box->text(), QStringLiteral("B"));
            QCOMPARE(offered->rowCount(), 1);
            QCOMPARE(offered->index(0, 0).data().toString(), QStringLiteral("BRUNO LIMA"));
            QVERIFY(box->popup()->isVisible());
            QTest::keyClick(box, Qt::Key_Backspace);
            // "D" matches only Daniela, who is inactive. With nothing to offer, the popup closes.
            QTest::keyClicks(box, QStringLiteral("d")); // Daniela is inactive: not in this list
            QCOMPARE(offered->rowCount(), 0);
            QVERIFY(!box->popup()->isVisible());
            box->clear();
            // Down in an empty box offers the whole active list of three. The further moves and
            // Return pick FABIO NUNES, fill the box with the name and move the table to him.
            QTest::keyClick(box, Qt::Key_Down); // the drop-down: the whole list
            QCOMPARE(offered->rowCount(), 3);
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(!box->popup()->isVisible());
            QCOMPARE(box->text(), QStringLiteral("FABIO NUNES"));
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), QStringLiteral("FABIO NUNES"));
        });
    }

    void theCodeSearchAndTheNavigator()
    {
        whileOpen(PatientList::Active, [&] {
            // Typing a code moves the table to that patient and refreshes the plan grid.
            QTest::keyClicks(m_window->codeSearch(), QString::number(patient(QStringLiteral("BRUNO LIMA"))));
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), QStringLiteral("BRUNO LIMA"));
            QCOMPARE(gridColumn(m_window->planGrid()), QStringList{"Unimed"});
            m_window->codeSearch()->clear();
            // A code from outside the current list leaves the window where it was.
            QTest::keyClicks(m_window->codeSearch(), QString::number(patient(QStringLiteral("DANIELA REIS")))); // not in the list
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), QStringLiteral("BRUNO LIMA"));
            // The navigator's Last goes to Fabio, who has no plans. First returns to Ana, whose
            // age is recomputed as 35.
            m_window->navigator()->button(RecordToolbar::Last)->click();
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), QStringLiteral("FABIO NUNES"));
            QVERIFY(gridColumn(m_window->planGrid()).isEmpty());
            QCOMPARE(m_window->navigator()->button(RecordToolbar::Prior)->toolTip(), QStringLiteral("Anterior"));
            m_window->navigator()->button(RecordToolbar::First)->click();
            QCOMPARE(m_window->ageBox()->text(), QStringLiteral("35"));
        });
    }

    // Printing -------------------------------------------------------------------------------------
    void printingAllPrintsTheCurrentListOnly_data()
    {
        QTest::addColumn<bool>("everyPatient");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("all") << true << QStringList{"DANIELA REIS", "EDUARDO MELO"};
        QTest::newRow("the selected one") << false << QStringList{"EDUARDO MELO"};
    }
    void printingAllPrintsTheCurrentListOnly()
    {
        QFETCH(bool, everyPatient);
        QFETCH(QStringList, printed);
        std::optional<ReportLayout> layout;
        // The preview hook captures the layout instead of showing it.
        m_window->preview = [&](const ReportLayout &l) { layout = l; };
        whileOpen(PatientList::Inactive, [&] {
            QVERIFY(m_window->registry().locateCode(patient(QStringLiteral("EDUARDO MELO"))));
            // Yes prints every patient in the current list, the inactive one here (Daniela and
            // Eduardo). No prints only the selected patient.
            answer({everyPatient});
            click(QStringLiteral("BtImprimir"));
            QCOMPARE(m_dialogs.questions(), QStringList{QStringLiteral("deseja imprimir todos os pacientes?\n"
                                                                       "sim = todos os pacientes\n"
                                                                       "não = somente o paciente selecionado")});
            // The window stays on the patient it stood on.
            QCOMPARE(m_dados->TblPacientes().text(QStringLiteral("Nome")), QStringLiteral("EDUARDO MELO"));
        });
        QVERIFY(layout);
        const QStringList everybody{"ANA SOUZA", "BRUNO LIMA", "CARLOS DIAS", "DANIELA REIS", "EDUARDO MELO", "FABIO NUNES"};
        QStringList names;
        // Only text items equal to a full patient name are collected, in page and item order, so
        // labels and other text do not interfere.
        for (const LayoutPage &page : layout->pages)
            for (const LayoutItem &item : page.items)
                if (const auto *text = std::get_if<TextItem>(&item); text && everybody.contains(text->text))
                    names << text->text;
        QCOMPARE(names, printed);
        // The hook is cleared so later tests are unaffected.
        m_window->preview = {};
    }

    // campos.properties renames the window's labels and, giving "cpf" a value, lifts the CPF mask:
    // any document number can then be typed and saved.
    void theRelabellingFileRenamesLabelsAndFreesTheCpf()
    {
        QFile file(QDir(m_dados->settings().installationFolder).absoluteFilePath(QStringLiteral("campos.properties")));
        QVERIFY(QDir().mkpath(m_dados->settings().installationFolder));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two entries separated by a comma. The second is quoted because its value contains a
        // space.
        file.write("cpf=NIF,\"rg=Doc. identidade\"\n");
        file.close();
        TFrmPacientes relabelled(*m_dados, *m_dialogos, m_dialogs);
        // Relabelling reads the file from the installation folder and applies it to this window
        // only.
        installRelabelling(&relabelled, Relabelling::forInstallation(m_dados->settings()));
        relabelled.show();
        QApplication::setActiveWindow(&relabelled);
        QVERIFY(QTest::qWaitForWindowActive(&relabelled));
        QStringList labels;
        for (QLabel *label : relabelled.findChildren<QLabel *>())
            labels << label->text();
        // The new label texts carry a trailing space.
        QVERIFY2(labels.contains(QStringLiteral("NIF ")), qPrintable(labels.join(u'|')));
        QVERIFY(labels.contains(QStringLiteral("Doc. identidade ")));
        QLineEdit *cpf = relabelled.edit(QStringLiteral("Cpf"));
        // With "cpf" given a value, the CPF box has no mask, so "PT-123" can be typed and is saved
        // as it stands.
        QVERIFY(cpf->inputMask().isEmpty());
        QVERIFY(relabelled.registry().locateCode(patient(QStringLiteral("ANA SOUZA"))));
        cpf->setFocus();
        cpf->selectAll();
        QTest::keyClicks(cpf, QStringLiteral("PT-123"));
        QVERIFY(relabelled.salvar());
        QCOMPARE(scalar(QStringLiteral("SELECT Cpf FROM pacientes WHERE Nome = 'ANA SOUZA'")).toString(),
                 QStringLiteral("PT-123"));
        relabelled.hide();
        // The file is removed so the installation folder holds no relabelling afterwards.
        QVERIFY(file.remove());
    }

    // Windows still to come, and their doors ----------------------------------------------------------
    void laterWindowsAreNotYetAvailableUntilPluggedIn()
    {
        showOn(QStringLiteral("ANA SOUZA"));
        // With no openers plugged in, five buttons and two picture buttons each show the same
        // not-available message, seven in all.
        for (const char *button : {"BtProntuario", "BtSessoes", "BtCodigoBarras", "BtTratamentos", "BtCarnes"})
            click(QString::fromLatin1(button));
        for (const char *picture : {"ImReceita", "ImAtestado"})
            m_window->findChild<QToolButton *>(QString::fromLatin1(picture))->click();
        QCOMPARE(boxes(), QStringList(7, QStringLiteral("Este recurso ainda não está disponível nesta versão.")));

        const qlonglong ana = patient(QStringLiteral("ANA SOUZA"));
        // Ana has two sessions and Bruno one, so the opener can check the sessions table was
        // narrowed to Ana's.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO sessoes (Paciente, Sessao) VALUES (%1, 'limpeza'), (%1, 'canal'), "
                                          "(%2, 'extração')")
                               .arg(ana)
                               .arg(patient(QStringLiteral("BRUNO LIMA")))));
        qlonglong opened = 0;
        qlonglong sessionsSeen = 0;
        // The opener receives the patient's code and counts the sessions visible while it runs.
        m_window->openers().sessoes = [&](qlonglong code) {
            opened = code;
            sessionsSeen = m_dados->TblSessoes().recordCount();
        };
        // Editing: asked to save first; No opens nothing.
        type(m_window->edit(QStringLiteral("Rg")), QStringLiteral("99"));
        // Drops the seven messages, so the next check sees only the save question.
        m_dialogs.clear();
        answer({false});
        // Unsaved changes make the door ask to save first. No opens nothing.
        click(QStringLiteral("BtSessoes"));
        QCOMPARE(m_dialogs.questions(),
                 QStringList{QStringLiteral("para prosseguir é necessário salvar o registro atual.  posso salvar?")});
        QCOMPARE(opened, 0);
        answer({true});
        // Yes saves the Rg, then opens with Ana's code. Afterwards the sessions table is
        // unfiltered again.
        click(QStringLiteral("BtSessoes"));
        QCOMPARE(opened, ana);
        QCOMPARE(sessionsSeen, 2); // the sessions table was the patient's while the window was open
        QVERIFY(m_dados->TblSessoes().filter().isAll());
        QCOMPARE(scalar(QStringLiteral("SELECT Rg FROM pacientes WHERE Codigo = %1").arg(ana)).toString(), QStringLiteral("99"));
        m_window->hide();
    }
};

QTEST_MAIN(TstPatients)
#include "tst_patients.moc"
