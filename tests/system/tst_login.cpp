// Logging in, the remembered login, changing passwords, and the users window's rules.
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "security/password_hash.h"
#include "security/secret_box.h"
#include "system/frm_especialistas.h"
#include "system/frm_login.h"
#include "system/login.h"
#include "system/remembered_login.h"
#include "test_database.h"
#include "widgets/record_toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvara;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

class TstLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Temporary folder that stands in as the installation folder. It holds the key file under
    // keys/ and the remembered-login file, and it is removed with the test object.
    QTemporaryDir m_folder;
    // Records every message, notice, question and prompt the code under test shows. Answers and
    // prompt inputs are queued here before the call that asks for them, and init() empties the
    // record before each slot.
    ScriptedDialogs m_dialogs;
    // Fixed at 2015-03-03 09:05. Against this clock, presence rows dated 2015-03-03 are today's
    // and 2015-03-02 is yesterday, and the new presence row gets the date 2015-03-03.
    FixedClock m_clock{QDateTime(QDate(2015, 3, 3), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    // Declared before m_remembered, so it is destroyed after the remembered-login file that was
    // built from it.
    std::unique_ptr<SecretBox> m_secrets;
    std::unique_ptr<RememberedLoginFile> m_remembered;
    std::unique_ptr<TFrmLogin> m_login;

    // Inserts one user row by pasting the values into the SQL text unescaped, so a caller whose
    // value may contain a quote must double it first, as the scrambled password does. specialist
    // goes to Saude and restricted to Restrito. The first arg() fills %1 to %3, and each later
    // arg() fills the lowest placeholder still left, so %4, %5 and %6 in turn.
    void addUser(const QString &name, const QString &login, const QString &storedPassword, int level, int specialist = 1,
                 int restricted = 0)
    {
        // QVERIFY in a void helper only returns from the helper. A failed insert marks the test
        // failed, but initTestCase goes on to add the remaining users.
        QVERIFY(m_db->exec(
            QStringLiteral(
                "INSERT INTO especialistas (Nome, Usuario, Senha, Nivel, Saude, Restrito) VALUES ('%1', '%2', '%3', %4, %5, %6)")
                .arg(name, login, storedPassword)
                .arg(level)
                .arg(specialist)
                .arg(restricted)));
    }
    // Fills both boxes of the shared login form without submitting it, so each test chooses either
    // Return or acessar() to log in.
    void typeLogin(const QString &user, const QString &password)
    {
        m_login->userBox()->setText(user);
        m_login->passwordBox()->setText(password);
    }

private Q_SLOTS:
    // Qt Test runs these slots in declaration order, and they all share one database, data module
    // and login form. changingThePassword replaces bia's password, so it has to stay after every
    // slot that logs in as bia with Segredo123.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("login"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // The loaded settings are kept, but the installation folder is pointed at the temporary
        // folder so that no test file lands in the real one.
        InstallationSettings settings = InstallationSettings::load();
        settings.installationFolder = m_folder.path();
        // The data module gets the scripted dialogs and the fixed clock. Everything it shows or
        // dates during these tests goes through them.
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        m_secrets = std::make_unique<SecretBox>(m_folder.filePath(QStringLiteral("keys/secret.key")));
        m_remembered = std::make_unique<RememberedLoginFile>(RememberedLoginFile::defaultPath(m_folder.path()), *m_secrets);
        m_login = std::make_unique<TFrmLogin>(*m_dados, m_dialogs, *m_remembered);

        addUser(QStringLiteral("Beatriz Souza"), QStringLiteral("bia"), hashPassword(QStringLiteral("Segredo123")), 5);
        // Ana Lima and Zeca Reis share the login "clinica" with different passwords and levels (3
        // and 9). aSharedLoginIsTheFirstByName and the refusals rely on Ana sorting first by name.
        addUser(QStringLiteral("Ana Lima"), QStringLiteral("clinica"), hashPassword(QStringLiteral("primeira")), 3);
        addUser(QStringLiteral("Zeca Reis"), QStringLiteral("clinica"), hashPassword(QStringLiteral("segunda")), 9);
        // Saude = 0 makes the receptionist the only user who is not a specialist. This is how the
        // listing tests tell the restricted user list from the full one.
        addUser(QStringLiteral("Recepção"), QStringLiteral("recep"), hashPassword(QStringLiteral("balcao")), 2, 0);
        // Scrambled by an earlier installation.
        addUser(QStringLiteral("Dr. Antigo"), QStringLiteral("antigo"),
                encryptstr(QStringLiteral("velha"), settings.scrambler).replace(QLatin1Char('\''), QStringLiteral("''")), 10);
    }
    // The form is released before the data module it was built on, and the data module before the
    // test database.
    void cleanupTestCase()
    {
        m_login.reset();
        m_dados.reset();
        m_db.reset();
    }
    void init() { m_dialogs.clear(); }

    // An empty message column means the attempt must be refused with no dialog at all. This is the
    // case for an empty user or an empty password.
    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown user") << "ninguem"
                                      << "x"
                                      << "usuário inexistente";
        QTest::newRow("wrong password") << "bia"
                                        << "errada"
                                        << "senha não corresponde";
        // Passwords are compared case-sensitively, so "segredo123" is refused for the stored
        // "Segredo123".
        QTest::newRow("case of the password") << "bia"
                                              << "segredo123"
                                              << "senha não corresponde";
        // Zeca's password under the shared login is refused. Only the first user by name, Ana, is
        // checked against it.
        QTest::newRow("password of the second of a shared login") << "clinica"
                                                                  << "segunda"
                                                                  << "senha não corresponde";
        QTest::newRow("password with a trailing blank") << "bia"
                                                        << "Segredo123 "
                                                        << "senha não corresponde";
        // A trailing blank is not trimmed for a scrambled password either, so "velha " is refused
        // where "velha" logs in.
        QTest::newRow("old scrambled password with a trailing blank") << "antigo"
                                                                      << "velha "
                                                                      << "senha não corresponde";
        QTest::newRow("empty password") << "bia"
                                        << ""
                                        << "";
        QTest::newRow("empty user") << ""
                                    << "Segredo123"
                                    << "";
    }
    // Presses Return in the password box, so the refusal goes through the form's own key handling
    // rather than a direct call to acessar().
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // The spy is created for each row, so it counts only this row's loggedIn signals.
        QSignalSpy loggedIn(m_login.get(), &TFrmLogin::loggedIn);
        typeLogin(user, password);
        QTest::keyClick(m_login->passwordBox(), Qt::Key_Return);
        QCOMPARE(loggedIn.size(), 0);
        QCOMPARE(m_dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The password box is cleared only after a mismatch. Unknown users and empty fields keep
        // what was typed.
        if (message == QStringLiteral("senha não corresponde"))
            QVERIFY(m_login->passwordBox()->text().isEmpty());
        QVERIFY(!m_dados->session().loggedIn());
    }

    // Opens a server on a free local port and closes it again. That gives a port where nothing
    // answers, and the login has to report it as an unreachable server, not a bad password.
    void aDeadServerIsNamedAsSuch()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        ConnectionSettings settings = m_db->settings();
        settings.port = probe.serverPort();
        probe.close(); // nothing answers there now
        // A separate data module with the same installation settings, so the shared m_dados keeps
        // its working connection.
        TDmDados dead(m_dados->settings(), m_dialogs, m_clock);
        dead.openWith(settings);
        TFrmLogin login(dead, m_dialogs, *m_remembered);
        login.userBox()->setText(QStringLiteral("bia"));
        login.passwordBox()->setText(QStringLiteral("Segredo123"));
        // Cleared again after openWith, so that the comparison below sees only the message from
        // acessar() and none from opening the dead connection.
        m_dialogs.clear();
        login.acessar();
        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("o servidor de banco de dados não responde; verifique se ele "
                                                                  "está ligado e acessível e tente novamente")});
        QVERIFY(!dead.session().loggedIn());
    }

    void aSharedLoginIsTheFirstByName()
    {
        // Calls authenticate() directly, with no form, and checks which user a shared login
        // resolves to. "Ana Lima" sorts before "Zeca Reis".
        const LoginResult first = authenticate(*m_dados, QStringLiteral("clinica"), QStringLiteral("primeira"), {});
        QCOMPARE(first.outcome, LoginOutcome::Accepted);
        QCOMPARE(first.session.CurrentUserName, QStringLiteral("Ana Lima"));
        QCOMPARE(first.session.CurrentUserLevel, 3);
        // The login name matches whatever its case.
        QCOMPARE(authenticate(*m_dados, QStringLiteral("BIA"), QStringLiteral("Segredo123"), {}).outcome, LoginOutcome::Accepted);
    }

    void anOldScrambledPasswordLogsInAndIsRehashed()
    {
        // This has to be the key the row was scrambled with in initTestCase, or even the right
        // password would not be accepted.
        const ScramblerKey key = m_dados->settings().scrambler;
        // After unscrambling, the comparison is case-sensitive, so "VELHA" is refused before the
        // correct "velha" is tried.
        QCOMPARE(authenticate(*m_dados, QStringLiteral("antigo"), QStringLiteral("VELHA"), key).outcome,
                 LoginOutcome::WrongPassword);
        QCOMPARE(authenticate(*m_dados, QStringLiteral("antigo"), QStringLiteral("velha"), key).outcome, LoginOutcome::Accepted);
        const QString stored =
            m_db->scalar(QStringLiteral("SELECT Senha FROM especialistas WHERE Usuario = 'antigo'")).toString();
        // A successful login replaces the scrambled value with a hash. The third call checks that
        // the same password still logs in against the new hash.
        QVERIFY(isPasswordHash(stored));
        QCOMPARE(authenticate(*m_dados, QStringLiteral("antigo"), QStringLiteral("velha"), key).outcome, LoginOutcome::Accepted);
    }

    // Of the two presence rows inserted here, neither is left after the login. GROUP_CONCAT must
    // return exactly the one new row, with the user's name and the fixed clock's date.
    void aSuccessfulLoginStartsTheSession()
    {
        // Yesterday's presence rows of other stations go; this user's row comes.
        QVERIFY(m_db->exec(
            QStringLiteral("INSERT INTO status (Usuario, Data) VALUES ('Alguém', '2015-03-02'), ('Outro', '2015-03-03')")));
        QSignalSpy loggedIn(m_login.get(), &TFrmLogin::loggedIn);
        typeLogin(QStringLiteral("recep"), QStringLiteral("balcao"));
        // Calls acessar() directly, the same path the Return key reaches in refusals.
        m_login->acessar();
        QCOMPARE(loggedIn.size(), 1);
        QVERIFY(m_dialogs.messages().isEmpty());
        const Session &s = m_dados->session();
        QCOMPARE(s.CurrentUserName, QStringLiteral("Recepção"));
        QCOMPARE(s.CurrentUserLevel, 2);
        QVERIFY(!s.CurrentUserRestricted);
        // A successful login also clears the password box.
        QVERIFY(m_login->passwordBox()->text().isEmpty());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Usuario, ' ', Data))  FROM status")).toString(),
                 QStringLiteral("Recepção 2015-03-03"));
        // Only specialists are listed now: the receptionist herself is not.
        TableObject &users = m_dados->TblEspecialistas();
        QVERIFY(!users.locate(QStringLiteral("Nome"), QStringLiteral("Recepção")));
        QVERIFY(users.locate(QStringLiteral("Nome"), QStringLiteral("Beatriz Souza")));
        // The only presence row left is this user's own, and the status table shows only the other
        // users, so it is empty.
        QVERIFY(m_dados->TblStatus().isEmpty()); // restricted to the other users
        // Only the fixed start of the caption and the " - Compilação de " part are checked, so the
        // version and build text are not pinned.
        QVERIFY(mainWindowCaption().startsWith(QStringLiteral("Quelvara Profissional - Versão ")));
        QVERIFY(mainWindowCaption().contains(QStringLiteral(" - Compilação de ")));
    }

    void aPresenceTableThatFailsIsReportedAndTheLoginGoesOn()
    {
        // Hides the presence table so that the presence step of beginSession fails.
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE status TO status_fora")));
        Session session;
        session.CurrentUserCode = 1;
        session.CurrentUserName = QStringLiteral("Beatriz Souza");
        // Starts the session from a hand-built Session, skipping authenticate(), so that only the
        // presence step is exercised.
        beginSession(*m_dados, m_dialogs, session);
        // The table is renamed back before any assertion. A failing QCOMPARE returns at once, and
        // without this the table would stay missing for every later slot.
        QVERIFY(m_db->exec(QStringLiteral("RENAME TABLE status_fora TO status")));
        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("não consegui inicializar o bate papo!")});
        // The failure is only reported, and the session is still taken over.
        QCOMPARE(m_dados->session().CurrentUserName, QStringLiteral("Beatriz Souza"));
    }

    void theRememberedLoginIsSealedAndRemovedWhenUnticked()
    {
        const QString path = RememberedLoginFile::defaultPath(m_folder.path());
        // Ticking the box before acessar() is what makes the login write the remembered file.
        m_login->rememberBox()->setChecked(true);
        typeLogin(QStringLiteral("bia"), QStringLiteral("Segredo123"));
        m_login->acessar();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        file.close();
        // The file holds the login on its first line, followed by a sealed text that starts with
        // "sb1:" and does not contain the password in plain form.
        QVERIFY(content.startsWith("bia\nsb1:"));
        QVERIFY(!content.contains("Segredo123"));
        // 0x0077 masks every group and other permission flag of QFileDevice, so the check requires
        // the file to be readable and writable by its owner only.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());

        TFrmLogin next(*m_dados, m_dialogs, *m_remembered);
        // A new form fills its boxes from the remembered file when it is shown, so show() must
        // come before the checks.
        next.show();
        QVERIFY(next.rememberBox()->isChecked());
        QCOMPARE(next.userBox()->text(), QStringLiteral("bia"));
        QCOMPARE(next.passwordBox()->text(), QStringLiteral("Segredo123"));
        // Unticking and logging in again deletes the file. The third form then opens unticked and
        // empty.
        next.rememberBox()->setChecked(false);
        next.acessar();
        QVERIFY(!QFile::exists(path));
        TFrmLogin third(*m_dados, m_dialogs, *m_remembered);
        third.show();
        QVERIFY(!third.rememberBox()->isChecked());
        QVERIFY(third.userBox()->text().isEmpty() && third.passwordBox()->text().isEmpty());
    }

    void aKeyFileFoundLooserIsTightened()
    {
        const QString key = m_folder.filePath(QStringLiteral("keys/secret.key"));
        QVERIFY(m_remembered->write({QStringLiteral("bia"), QStringLiteral("Segredo123")}));
        // Loosens the key file to owner read/write plus group and other read, which is 0644 in
        // octal.
        QVERIFY(QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
        // Reading the remembered login must still give back the password, and it must also strip
        // the group and other bits from the key file again.
        const auto read = m_remembered->read();
        QVERIFY(read);
        QCOMPARE(read->password, QStringLiteral("Segredo123"));
        QCOMPARE(QFile::permissions(key) & 0x0077, QFileDevice::Permissions());
        // Removed so that later forms do not start with bia filled in.
        m_remembered->remove();
    }

    void anOlderPlainRememberedFileIsReadAndSealed()
    {
        const QString path = RememberedLoginFile::defaultPath(m_folder.path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A plain file: the login and the password, each on its own CRLF line, not sealed.
        file.write("bia\r\nSegredo123\r\n");
        file.close();
        TFrmLogin login(*m_dados, m_dialogs, *m_remembered);
        // Showing the form reads the plain file and rewrites it sealed. The reread below must no
        // longer find the password.
        login.show();
        QCOMPARE(login.passwordBox()->text(), QStringLiteral("Segredo123"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Segredo123"));
        m_remembered->remove();
    }

    void changingThePassword_data()
    {
        // One answer for each of the two prompts, "type" and "confirm", consumed in that order.
        QTest::addColumn<QStringList>("answers"); // "<cancel>" for a cancelled prompt
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("empty") << QStringList{"", ""} << "a nova senha não pode ser nula" << false;
        // A cancelled prompt is treated like an empty answer and gets the same message.
        QTest::newRow("cancelled") << QStringList{"<cancel>", "<cancel>"} << "a nova senha não pode ser nula" << false;
        QTest::newRow("different") << QStringList{"nova-senha-1", "nova-senha-2"}
                                   << "as senhas digitadas não são idênticas.  tente novamente" << false;
        // A password longer than eight characters is accepted. After this row bia's stored
        // password is "uma senha bem longa".
        QTest::newRow("longer than eight") << QStringList{"uma senha bem longa", "uma senha bem longa"}
                                           << "senha alterada com sucesso" << true;
    }
    void changingThePassword()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        TFrmEspecialistas users(*m_dados, m_dialogs);
        users.show();
        // trocarSenha acts on the current row of the users table, so bia's row is located first.
        QVERIFY(m_dados->TblEspecialistas().locate(QStringLiteral("Usuario"), QStringLiteral("bia")));
        const QString before = m_db->scalar(QStringLiteral("SELECT Senha FROM especialistas WHERE Usuario = 'bia'")).toString();
        for (const QString &a : answers)
            m_dialogs.inputs.enqueue(a == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(a));
        m_dialogs.clear();
        // The two prompts come first in the shown list and the final message last, which is why
        // messages() holds only the outcome.
        users.trocarSenha();
        QCOMPARE(m_dialogs.messages(), QStringList{message});
        QCOMPARE(m_dialogs.shown[0].caption, QStringLiteral("senha"));
        QCOMPARE(m_dialogs.shown[0].text, QStringLiteral("digite a nova senha"));
        QCOMPARE(m_dialogs.shown[1].text, QStringLiteral("confirme a nova senha"));
        const QString after = m_db->scalar(QStringLiteral("SELECT Senha FROM especialistas WHERE Usuario = 'bia'")).toString();
        // For the refused rows the stored value must not change at all. For the accepted row the
        // new password must log in.
        QCOMPARE(after != before, changed);
        if (changed)
            QCOMPARE(authenticate(*m_dados, QStringLiteral("bia"), answers[0], {}).outcome, LoginOutcome::Accepted);
        users.close();
    }

    void theUsersWindowListsEveryUserAndWarnsOnRestriction()
    {
        // Narrows the users table to specialists first, so that the window itself has to widen it
        // to every user, including the receptionist.
        restrictToSpecialists(*m_dados);
        TFrmEspecialistas users(*m_dados, m_dialogs);
        users.show();
        TableObject &table = m_dados->TblEspecialistas();
        QVERIFY(table.locate(QStringLiteral("Nome"), QStringLiteral("Recepção")));
        QCOMPARE(users.edit(QStringLiteral("Nome"))->text(), QStringLiteral("Recepção"));
        // Ticking Restrito puts the table into Edit state before the save is tried.
        QTest::mouseClick(users.check(QStringLiteral("Restrito")), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(table.state(), TableObject::State::Edit);
        m_dialogs.clear();
        QVERIFY(users.toolbar()->save());
        // Saving a restricted user shows one warning about exclusive access, followed by the
        // "Registro Salvo" notice.
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().startsWith(QStringLiteral("Ativando a opção de acesso exclusivo ao seu conteúdo")));
        QCOMPARE(m_dialogs.notices(), QStringList{QStringLiteral("Registro Salvo")});
        users.close();
        // Closing the window narrows the table back to specialists.
        QVERIFY(!table.locate(QStringLiteral("Nome"), QStringLiteral("Recepção"))); // specialists only again
    }

    // "Novo" puts the cursor in "Nome"; Tab goes through the fields as they are read, row by
    // row; the code is shown read-only and skipped; the unticked boxes are saved as 0.
    void aNewUserIsTypedInReadingOrderAndItsBoxesStoreZero()
    {
        TFrmEspecialistas users(*m_dados, m_dialogs);
        users.show();
        // The window is made active, because the focus widget and the focus chain are checked
        // below.
        QApplication::setActiveWindow(&users);
        QVERIFY(QTest::qWaitForWindowActive(&users));
        QLineEdit *code = users.edit(QStringLiteral("Codigo"));
        QVERIFY(code->isReadOnly());
        QCOMPARE(code->focusPolicy(), Qt::NoFocus);
        // The read-only code field is told apart by a different base colour from the editable Nome
        // field.
        QVERIFY(code->palette().color(QPalette::Base) != users.edit(QStringLiteral("Nome"))->palette().color(QPalette::Base));

        users.toolbar()->button(RecordToolbar::Novo)->click();
        QCOMPARE(QApplication::focusWidget(), users.edit(QStringLiteral("Nome")));
        QStringList order;
        // Walks the focus chain from Nome and collects only visible widgets that take Tab focus.
        // It stops at twelve, so widgets after EdCBOS are not checked.
        for (QWidget *w = QApplication::focusWidget(); order.size() < 12; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible())
                order << w->objectName();
        QCOMPARE(order, (QStringList{"EdNome", "EdRegistro", "EdEspecialidade", "EdTelefone", "EdEmail", "EdUsuario", "CbNivel",
                                     "EdCpf", "EdComissao", "EdConselho", "EdUFConselho", "EdCBOS"}));

        QTest::keyClicks(users.edit(QStringLiteral("Nome")), QStringLiteral("Nova Recepcionista"));
        // Return in Nome triggers no toolbar button, so the record stays in Insert state until
        // save() is called.
        QTest::keyClick(users.edit(QStringLiteral("Nome")), Qt::Key_Return); // presses no button of the bar
        QCOMPARE(m_dados->TblEspecialistas().state(), TableObject::State::Insert);
        QVERIFY(users.toolbar()->save());
        // Saude, Restrito and AgendaFixa are joined as "a/b/c", so the unticked boxes must read
        // "0/0/0".
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CONCAT(Saude, '/', Restrito, '/', AgendaFixa) FROM especialistas "
                                             "WHERE Nome = 'Nova Recepcionista'"))
                     .toString(),
                 QStringLiteral("0/0/0"));
        users.close();
    }
};

// QTEST_MAIN creates a full application object, which the widgets, focus and mouse tests here
// need.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
