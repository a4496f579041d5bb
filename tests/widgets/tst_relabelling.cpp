// campos.properties: the reading of the file (joined lines, commas, blanks, quotes), the names
// and values, the caption rule, the walk over a window's labels at every activation, the CPF
// box of the patient window, and the on-demand window routine.
#include "widgets/on_demand_windows.h"
#include "widgets/property_file.h"
#include "widgets/relabelling.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace quelvara;

namespace {

// A small window as the on-demand windows are: labels, a button, a group box, an edit box.
class SampleWindow : public QDialog {
public:
    // The default name is not the patient window's, so the CPF box keeps its mask unless a test
    // passes "TFrmPacientes". Each caption is chosen to hit one entry: "Nome da mãe" hits nome,
    // "Cpf" hits cpf alone, and "Cargo" holds "rg" inside a word. The button, the group title and
    // the window title also contain "Nome", so the tests can show that the walk leaves them alone.
    explicit SampleWindow(const QString &name = QStringLiteral("TFrmResultado"), QWidget *parent = nullptr)
        : QDialog(parent)
    {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Nome do paciente"));
        auto *layout = new QVBoxLayout(this);
        mother = new QLabel(QStringLiteral("Nome da mãe"), this);
        document = new QLabel(QStringLiteral("Cpf"), this);
        auto *group = new QGroupBox(QStringLiteral("Nome"), this);
        nested = new QLabel(QStringLiteral("Cargo"), group);
        (new QVBoxLayout(group))->addWidget(nested);
        button = new QPushButton(QStringLiteral("Nome"), this);
        cpf = new QLineEdit(this);
        // The edit box takes the name the relabelling looks for, so patientWindowCpfBox can see
        // whether its input mask was cleared.
        cpf->setObjectName(QLatin1String(PatientCpfBoxName));
        cpf->setInputMask(QStringLiteral("999.999.999-99;_"));
        for (QWidget *w : {static_cast<QWidget *>(mother), static_cast<QWidget *>(document), static_cast<QWidget *>(group),
                           static_cast<QWidget *>(button), static_cast<QWidget *>(cpf)})
            layout->addWidget(w);
    }
    // The widgets are owned by the dialog through their Qt parents, so these pointers live exactly
    // as long as the window. nested is a child of the group box rather than of the dialog, which
    // checks that the walk goes down into containers.
    QLabel *mother;
    QLabel *document;
    QLabel *nested;
    QPushButton *button;
    QLineEdit *cpf;
};

// Splits a '|'-joined UTF-8 string into the expected list. An empty input would give one empty
// string, which is why rows expecting no entries use QStringList() instead.
QStringList list(const char *joined)
{
    return QString::fromUtf8(joined).split(u'|');
}

} // namespace

// Every test works on campos.properties inside a temporary folder that lasts the whole run;
// cleanup deletes the file so each test starts without it.
class TstRelabelling : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString filePath() const { return m_dir.filePath(QLatin1String(Relabelling::FileName)); }
    // Truncate makes shorter contents fully replace longer ones. A failed QVERIFY here returns
    // only from this helper, but it still marks the test failed.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The example file: cpf first, nome second.
    void writeExample() { writeFile("cpf=NIF,\"nome=Nome completo\"\n"); }
    // A fresh Relabelling is built over the same path on each call. The activation test shows that
    // a single instance reads the file again every time it is used.
    Relabelling relabelling() const { return Relabelling(filePath()); }

    // Activates window as the window system does, and waits for it.
    static bool activate(QWidget *window)
    {
        // qWaitForWindowActive returns false if the window system did not activate the window in
        // time; callers wrap this in QVERIFY.
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

private Q_SLOTS:
    // Runs after every test function, and after each row of the data-driven ones.
    void cleanup() { QFile::remove(filePath()); }

    // The reading of the file ---------------------------------------------------------------------
    void readsCommaSeparatedEntries_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("the example") << QByteArray("cpf=NIF,\"nome=Nome completo\"") << list("cpf=NIF|nome=Nome completo");
        QTest::newRow("lines joined, each ending with a comma")
            << QByteArray("cpf=NIF,\r\n\"nome=Nome completo\",\r\nrg=RG\r\n") << list("cpf=NIF|nome=Nome completo|rg=RG");
        // Line breaks are dropped rather than separating entries, so "cpf=NIF" and "rg=RG" fuse
        // into one entry.
        QTest::newRow("a line without its comma runs into the next") << QByteArray("cpf=NIF\nrg=RG") << list("cpf=NIFrg=RG");
        // An unquoted blank splits the entry, giving "nome=Nome" and "completo"; this is why the
        // example quotes values that hold spaces.
        QTest::newRow("blanks outside quotes separate") << QByteArray("nome=Nome completo") << list("nome=Nome|completo");
        QTest::newRow("blanks around commas") << QByteArray("  cpf=NIF ,  rg=RG  ") << list("cpf=NIF|rg=RG");
        // Inside quotes, two quote characters stand for one.
        QTest::newRow("doubled quote inside quotes") << QByteArray("\"apelido=O \"\"Nome\"\"\"") << list("apelido=O \"Nome\"");
        QTest::newRow("unclosed quote runs to the end") << QByteArray("\"nome=Nome completo") << list("nome=Nome completo");
        // A closing quote ends the entry even without a comma.
        QTest::newRow("text after a closing quote") << QByteArray("\"a=b\"c=d") << list("a=b|c=d");
        // Empty entries are kept, and a trailing comma yields a final empty one.
        QTest::newRow("empty between commas") << QByteArray("a=1,,b=2") << list("a=1||b=2");
        QTest::newRow("comma at the very end") << QByteArray("a=1,") << list("a=1|");
        // An empty or blank-only file gives no entries at all, not one empty entry.
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("only blanks and line breaks") << QByteArray(" \n \r\n\t") << QStringList();
        // Bytes that are not valid UTF-8 are read as Windows-1252, as the row name says.
        QTest::newRow("Windows-1252 bytes") << QByteArray("\"m\xe3"
                                                          "e=m\xe3"
                                                          "e biol\xf3gica\"")
                                            << list("mãe=mãe biológica");
        // The byte-order mark is skipped and the rest is read as UTF-8.
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                    "\"m\xc3\xa3"
                                                                    "e=Genitora\"")
                                                      << list("mãe=Genitora");
        // The length 7 is needed because the data starts with a NUL, where QByteArray(const char
        // *) would stop. Control bytes drop out, and the lone quote after the comma leaves an
        // empty last entry.
        QTest::newRow("binary noise") << QByteArray("\x00\x01=\xff,\x02\"", 7) << list("=\u00ff|");
    }
    void readsCommaSeparatedEntries()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        writeFile(file);
        // open returns either the properties or an error message as a QString; a null get_if fails
        // the test.
        const auto opened = TPropertyFileReadOnly::open(filePath());
        const auto *properties = std::get_if<TPropertyFileReadOnly>(&opened);
        QVERIFY(properties);
        QCOMPARE(properties->entries(), entries);
    }

    void namesAndValues()
    {
        const TPropertyFileReadOnly file =
            TPropertyFileReadOnly::fromText(QStringLiteral("cpf=NIF,CPF=Documento,semvalor,=x,\"nome=Nome completo\""));
        // Entries without '=' ("semvalor") or with nothing before it ("=x") have empty names.
        // Duplicates are kept in file order.
        QCOMPARE(file.names(), list("cpf|CPF|||nome"));
        QCOMPARE(file.value(QStringLiteral("cpf")), QStringLiteral("NIF")); // the first of the names alike
        QCOMPARE(file.value(QStringLiteral("Cpf")), QStringLiteral("NIF")); // case does not matter
        QCOMPARE(file.value(QStringLiteral("NOME")), QStringLiteral("Nome completo"));
        QCOMPARE(file.value(QStringLiteral("rg")), QString());
    }

    // A missing file yields the exact error text below. setValue on the read-only file fails with
    // its own message and leaves the value as it was.
    void missingFileAndReadOnly()
    {
        const QString missing = m_dir.filePath(QStringLiteral("nada/campos.properties"));
        const auto opened = TPropertyFileReadOnly::open(missing);
        QCOMPARE(std::get<QString>(opened), QStringLiteral("Arquivo: '%1'não encontrado").arg(missing));

        TPropertyFileReadOnly file = TPropertyFileReadOnly::fromText(QStringLiteral("cpf=NIF"));
        QString error;
        QVERIFY(!file.setValue(QStringLiteral("cpf"), QStringLiteral("RG"), &error));
        QCOMPARE(error, QStringLiteral("Arquivo de propriedade é Read Only "));
        QCOMPARE(file.value(QStringLiteral("cpf")), QStringLiteral("NIF"));
    }

    // The caption rule ------------------------------------------------------------------------------
    void relabelsCaptions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("relabelled");
        const QString example = QStringLiteral("cpf=NIF,\"nome=Nome completo\"");
        // The match and the one character after it are replaced by the value plus a blank; here
        // nothing follows "Cpf", so the blank trails.
        QTest::newRow("word alone: the blank trails") << example << "Cpf"
                                                      << "NIF ";
        QTest::newRow("word first") << example << "Nome da mãe"
                                    << "Nome completo da mãe";
        // Both cpf and nome match. Each matching entry rewrites the original caption, and the last
        // one in file order (nome) gives the result.
        QTest::newRow("two names: the later entry wins") << example << "Nome do Cpf"
                                                         << "Nome completo do Cpf";
        // "Cpf: " loses the colon and gains a blank, and its own blank stays, so two blanks follow
        // "NIF".
        QTest::newRow("the character after the word is dropped") << example << "Cpf: "
                                                                 << "NIF  ";
        QTest::newRow("inside a longer word") << "rg=RG"
                                              << "Cargo"
                                              << "CaRG ";
        QTest::newRow("names differing only in case") << "CPF=NIF"
                                                      << "cpf do titular"
                                                      << "NIF do titular";
        // Only the first "a" at index 1 is replaced: "b" + "X " + "ana", since the "n" after it is
        // dropped.
        QTest::newRow("only the first place") << "a=X"
                                              << "banana"
                                              << "bX ana";
        QTest::newRow("no match") << example << "Endereço"
                                  << "Endereço";
        QTest::newRow("empty file") << ""
                                    << "Nome da mãe"
                                    << "Nome da mãe";
        // Empty names never match, even though an empty string occurs in every caption.
        QTest::newRow("entries without a name never match") << "semvalor,=x"
                                                            << "semvalor x"
                                                            << "semvalor x";
        QTest::newRow("empty caption") << example << ""
                                       << "";
    }
    void relabelsCaptions()
    {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QString, relabelled);
        QCOMPARE(relabelCaption(caption, TPropertyFileReadOnly::fromText(file)), relabelled);
    }

    // With no file the caption is unchanged. Rewriting the file changes the next result, because
    // the file is read when caption runs.
    void captionReadsTheFileAsItIsNow()
    {
        QCOMPARE(relabelling().caption(QStringLiteral("Cpf")), QStringLiteral("Cpf")); // no file: unchanged
        writeExample();
        QCOMPARE(relabelling().caption(QStringLiteral("Cpf")), QStringLiteral("NIF "));
        writeFile("cpf=Documento");
        QCOMPARE(relabelling().caption(QStringLiteral("Cpf")), QStringLiteral("Documento "));
        // A value holding its own name grows when applied to its own result: windows keep
        // their labels' own texts for that reason (below).
        const auto file = TPropertyFileReadOnly::fromText(QStringLiteral("\"nome=Nome completo\""));
        // The first pass gives "Nome completo da mãe". The second matches "Nome" again and drops
        // "Nome ", giving "Nome completo " + "completo da mãe".
        QCOMPARE(relabelCaption(relabelCaption(QStringLiteral("Nome da mãe"), file), file),
                 QStringLiteral("Nome completo completo da mãe"));
    }

    void unreadableFileChangesNothing()
    {
        // A folder at the file's path makes open fail with a message, and walk then leaves every
        // label as it was.
        QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(Relabelling::FileName))); // a folder where the file should be
        const auto opened = TPropertyFileReadOnly::open(filePath());
        QVERIFY(std::holds_alternative<QString>(opened));
        SampleWindow window;
        relabelling().walk(&window);
        QCOMPARE(window.mother->text(), QStringLiteral("Nome da mãe"));
        // Removed here because cleanup deletes only files; a leftover folder would stop later
        // tests from writing the file.
        QVERIFY(QDir(filePath()).removeRecursively());
    }

    // The walk -----------------------------------------------------------------------------------
    void walkRelabelsPlainLabelsOnly()
    {
        // Only QLabel texts change, including one nested in a group box. The button, the group
        // title and the window title keep "Nome", and the mask stays because this is not the
        // patient window.
        writeFile("cpf=NIF,\"nome=Nome completo\",rg=RG");
        SampleWindow window;
        relabelling().walk(&window);
        QCOMPARE(window.mother->text(), QStringLiteral("Nome completo da mãe"));
        QCOMPARE(window.document->text(), QStringLiteral("NIF "));
        QCOMPARE(window.nested->text(), QStringLiteral("CaRG ")); // inside a group box
        QCOMPARE(window.button->text(), QStringLiteral("Nome"));
        QCOMPARE(window.findChild<QGroupBox *>()->title(), QStringLiteral("Nome"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Nome do paciente"));
        QCOMPARE(window.cpf->inputMask(), QStringLiteral("999.999.999-99;_")); // not the patient window
    }

    void patientWindowCpfBox_data()
    {
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("maskLifted");
        // The mask is lifted only on TFrmPacientes with a non-empty cpf value; the name is matched
        // ignoring case, so "CPF=NIF" counts.
        QTest::newRow("patient window, cpf given") << "TFrmPacientes" << QByteArray("CPF=NIF") << true;
        QTest::newRow("patient window, cpf empty") << "TFrmPacientes" << QByteArray("cpf=,rg=RG") << false;
        QTest::newRow("patient window, no cpf") << "TFrmPacientes" << QByteArray("rg=RG") << false;
        QTest::newRow("another window") << "TFrmEspecialistas" << QByteArray("cpf=NIF") << false;
    }
    void patientWindowCpfBox()
    {
        QFETCH(QString, windowName);
        QFETCH(QByteArray, file);
        QFETCH(bool, maskLifted);
        writeFile(file);
        SampleWindow window(windowName);
        relabelling().walk(&window);
        QCOMPARE(window.cpf->inputMask().isEmpty(), maskLifted);
    }

    void everyActivationRelabelsFromTheLabelsOwnText()
    {
        writeExample();
        // other exists only to take activation away, so that the next activate makes the window
        // active again and relabels it.
        auto window = createOnDemand<SampleWindow>(relabelling());
        QDialog other;
        QVERIFY(activate(window.get()));
        QCOMPARE(window->mother->text(), QStringLiteral("Nome completo da mãe"));

        // Active again (after a dialog box, say): the same caption, not "Nome completo completo ...".
        QVERIFY(activate(&other));
        QVERIFY(activate(window.get()));
        QCOMPARE(window->mother->text(), QStringLiteral("Nome completo da mãe"));

        // The file is read anew at each activation.
        writeFile("\"nome=Nome da pessoa\"");
        QVERIFY(activate(&other));
        QVERIFY(activate(window.get()));
        QCOMPARE(window->mother->text(), QStringLiteral("Nome da pessoa da mãe"));
        // With the cpf entry gone, the label returns to "Cpf", so each walk starts from the
        // label's stored own text, not its current text.
        QCOMPARE(window->document->text(), QStringLiteral("Cpf")); // its entry is gone: its own text again

        // A text the window writes itself is relabelled from then on.
        window->mother->setText(QStringLiteral("Nome do pai"));
        QVERIFY(activate(&other));
        QVERIFY(activate(window.get()));
        // A text set by the window becomes the new own text: "Nome do pai" becomes "Nome da pessoa
        // do pai".
        QCOMPARE(window->mother->text(), QStringLiteral("Nome da pessoa do pai"));

        // Without the file nothing changes.
        QFile::remove(filePath());
        QVERIFY(activate(&other));
        QVERIFY(activate(window.get()));
        // With no file nothing runs, so labels keep their last relabelled text instead of going
        // back to their own text.
        QCOMPARE(window->mother->text(), QStringLiteral("Nome da pessoa do pai"));
    }

    void onDemandWindowIsDestroyedAfterUse()
    {
        writeExample();
        QWidget owner;
        QPointer<SampleWindow> seen;
        QString shownCaption;
        // The zero-delay timer fires once exec's event loop runs. It records the modal window's
        // caption and accepts it, so execOnDemand returns.
        QTimer::singleShot(0, this, [&] {
            seen = dynamic_cast<SampleWindow *>(QApplication::activeModalWidget());
            if (seen) {
                shownCaption = seen->mother->text();
                seen->accept();
            }
        });
        const int result = execOnDemand<SampleWindow>(relabelling(), QStringLiteral("TFrmResultado"), &owner);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(shownCaption, QStringLiteral("Nome completo da mãe")); // relabelled when shown
        // QPointer goes null when its object is deleted; together with the empty findChildren,
        // this shows that the window is neither kept nor left under owner.
        QVERIFY(seen.isNull());                                         // destroyed after use
        QVERIFY(owner.findChildren<SampleWindow *>().isEmpty());
    }

    void childWindowsAreNotWalked()
    {
        writeExample();
        SampleWindow window;
        // A dialog is a window of its own, so the walk skips it even though it is a Qt child of
        // window.
        SampleWindow child(QStringLiteral("TFrmDuvidas"), &window); // a dialog of its own
        relabelling().walk(&window);
        QCOMPARE(window.mother->text(), QStringLiteral("Nome completo da mãe"));
        QCOMPARE(child.mother->text(), QStringLiteral("Nome da mãe"));
    }
};

QTEST_MAIN(TstRelabelling)
#include "tst_relabelling.moc"
