// The real dialogs speak Portuguese: the program's own boxes set their button texts whether or
// not Qt's translations are installed, and with them installed Qt's standard buttons and
// dialogs read in Portuguese too.
#include "widgets/dialog_service.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace quelvara;

// Each test starts a blocking dialog call and answers it from a queued callback.
class TstDialogService : public QObject {
    Q_OBJECT

    // Runs `inspect` on the box the next modal dialog shows, then answers it with `answer`.
    template <typename Dialog>
    void whenShown(std::function<void(Dialog *)> inspect)
    {
        // With a zero timeout the callback runs from the dialog's own modal event loop, once the
        // blocking call has shown it, so at that moment the active modal widget is that dialog.
        QTimer::singleShot(0, this, [inspect] {
            // qobject_cast gives null when the modal widget is a different type, and the QVERIFY
            // then fails.
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            inspect(dialog);
        });
    }

private Q_SLOTS:
    void aQuestionAsksSimOrNao_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("without Qt's translations") << false;
        QTest::newRow("with Qt's translations") << true;
    }
    void aQuestionAsksSimOrNao()
    {
        QFETCH(bool, translated);
        // The second data row installs Qt's Portuguese translations; the first row runs without
        // them.
        if (translated)
            QVERIFY2(installQtTranslations(*qApp), "qtbase_pt_BR.qm (package qt6-translations-l10n) is missing");
        QtDialogService dialogs;
        // Each pass sets up a new callback before the blocking question, once answering Yes and
        // once No.
        for (const bool yes : {true, false}) {
            QStringList buttons;
            QString defaultButton;
            whenShown<QMessageBox>([&](QMessageBox *box) {
                for (QAbstractButton *b : box->buttons())
                    buttons << b->text();
                // The default button is read before a button is clicked, and it must be Não
                // because the question is asked with DefaultAnswer::No.
                defaultButton = box->defaultButton()->text();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            QCOMPARE(dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No), yes);
            // Sorting keeps the comparison independent of the order in which the box lists its
            // buttons.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{"Não", "Sim"}));
            QCOMPARE(defaultButton, QStringLiteral("Não"));
        }
        QString file;
        // The file dialog is checked for Portuguese labels, then rejected, so openFileName returns
        // an empty string.
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Abrir"));
            QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Cancelar"));
            QCOMPARE(dialog->labelText(QFileDialog::FileName), QStringLiteral("Nome do arquivo:"));
            dialog->reject();
        });
        QCOMPARE(dialogs.openFileName(QStringLiteral("Abrir imagem"), QDir::tempPath(), QStringLiteral("JPEG (*.jpg)")),
                 QString());
    }

    // Enter answers a question with the default it names.
    void enterGivesTheQuestionsDefault_data()
    {
        QTest::addColumn<bool>("yesByDefault");
        QTest::newRow("a question that adds") << true;
        QTest::newRow("a question that deletes") << false;
    }
    void enterGivesTheQuestionsDefault()
    {
        QFETCH(bool, yesByDefault);
        QtDialogService dialogs;
        // Return presses the box's default button, so the answer matches the DefaultAnswer that
        // was passed in.
        whenShown<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(dialogs.question(QStringLiteral("posso incluir este especialista?"),
                                  yesByDefault ? DefaultAnswer::Yes : DefaultAnswer::No),
                 yesByDefault);
    }

    // With the translations installed, every standard button of Qt reads in Portuguese.
    void qtsOwnButtonsReadInPortuguese()
    {
        QVERIFY(installQtTranslations(*qApp));
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        // The '&' is removed because it only marks the keyboard mnemonic and is not part of the
        // visible word.
        const auto text = [&box](QDialogButtonBox::StandardButton which) { return box.button(which)->text().remove(u'&'); };
        QCOMPARE(text(QDialogButtonBox::Yes), QStringLiteral("Sim"));
        QCOMPARE(text(QDialogButtonBox::No), QStringLiteral("Não"));
        QCOMPARE(text(QDialogButtonBox::Cancel), QStringLiteral("Cancelar"));
        QCOMPARE(text(QDialogButtonBox::Save), QStringLiteral("Salvar"));
    }
};

QTEST_MAIN(TstDialogService)
#include "tst_dialog_service.moc"
