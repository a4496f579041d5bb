// Every window of the main menu on the demonstration clinic, as a new receptionist first meets
// them: each one opened from its entry with the clinic's rows in its grids keeps the layout rules
// (window_checks.h): nothing clipped, every grid column showing its rows whole, Tab in reading
// order, Portuguese only.
#include "app/windows.h"
#include "chart/frm_odontograma.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "scripted_dialogs.h"
#include "seed/seeder.h"
#include "system/frm_principal.h"
#include "test_database.h"
#include "data/table_object.h"
#include "domain/formats.h"
#include "widgets/dm_dialogos.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "window_checks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvara;
using quelvara::test::layoutFaults;
using quelvara::test::ScriptedDialogs;
using quelvara::test::TestDatabase;

Q_DECLARE_METATYPE(quelvara::MenuEntry)

namespace {

// What a bound control shows, as text; nothing for a control this check cannot read.
std::optional<QString> shownText(QWidget *widget)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        return text->toPlainText();
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return text->toPlainText();
    return std::nullopt;
}

bool holdsSomething(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return !value.toString().trimmed().isEmpty();
    return value.toDouble() != 0;
}

struct Shown {
    FieldBinding *binding;
    QWidget *widget;
    QString field;
    QString text;
};

// The bound controls of a window that show nothing of their row, or something else: empty
// boxes over a row a save would overwrite. A binding whose table is inserting a new row is in
// insert mode and shows that row.
QStringList hiddenRecordFaults(QWidget *window)
{
    // What the window shows is read before the table objects are asked: asking reads rows.
    QList<Shown> shown;
    for (FieldBinding *binding : window->findChildren<FieldBinding *>())
        for (const auto &[widget, field] : binding->boundFields())
            if (const std::optional<QString> text = shownText(widget))
                shown.append({binding, widget, field, *text});
    QStringList faults;
    for (const Shown &s : std::as_const(shown)) {
        TableObject &table = s.binding->table();
        if (table.state() == TableObject::State::Insert || !table.isOpen())
            continue;
        const QVariant value = table.value(s.field);
        const QString name = s.widget->objectName().isEmpty() ? s.field : s.widget->objectName();
        if (qobject_cast<QCheckBox *>(s.widget)) {
            if (s.text != (value.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0")))
                faults << QStringLiteral("%1.%2 (%3) shows %4, the row holds %5")
                              .arg(table.objectName(), s.field, name, s.text, value.toString());
        } else if (holdsSomething(value) && s.text.trimmed().isEmpty()) {
            faults << QStringLiteral("%1.%2 (%3) shows nothing, the row holds \"%4\"")
                          .arg(table.objectName(), s.field, name, plainText(value).left(40));
        } else if (!holdsSomething(value) || s.widget->metaObject() != &QLineEdit::staticMetaObject ||
                   !qobject_cast<QLineEdit *>(s.widget)->inputMask().isEmpty()) {
            continue;
        } else if (const QString expected = plainText(value, TimeForm::HoursMinutes);
                   s.text.compare(expected, Qt::CaseInsensitive) != 0) { // boxes typed in capitals show them so
            faults << QStringLiteral("%1.%2 (%3) shows \"%4\", the row holds \"%5\"")
                          .arg(table.objectName(), s.field, name, s.text, expected);
        }
    }
    return faults;
}

} // namespace

class TstWindowsDemo : public QObject {
    Q_OBJECT

    static QDate today() { return QDate(2026, 12, 17); }

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{QDateTime(today(), QTime(9, 5))};
    std::unique_ptr<TDmDados> m_dados;
    std::unique_ptr<TDmDialogos> m_dialogos;
    std::unique_ptr<TFrmPrincipal> m_principal;
    std::unique_ptr<Windows> m_windows;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("windows_demo"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        seed::SeedOptions options;
        options.scale = seed::Scale::demo();
        options.today = today();
        options.loginPassword = QStringLiteral("senha-das-fotos");
        const seed::SeedResult seeded = seed::seedClinic(m_db->settings(), options);
        QVERIFY2(seeded.ok, qPrintable(seeded.error));
        InstallationSettings settings = InstallationSettings::load();
        settings.installationFolder = m_folder.path();
        settings.updateAddress.clear();
        m_dados = std::make_unique<TDmDados>(settings, m_dialogs, m_clock);
        m_dados->openWith(m_db->settings());
        m_dialogos = std::make_unique<TDmDialogos>(*m_dados, m_dialogs);
        m_dados->session().CurrentUserName = QStringLiteral("Administrador");
        m_dados->session().CurrentUserCode = 1;
        m_dados->session().CurrentUserLevel = 10;
        m_principal = std::make_unique<TFrmPrincipal>(*m_dados, *m_dialogos, m_dialogs);
        m_windows = std::make_unique<Windows>(*m_dados, *m_dialogos, m_dialogs, *m_principal);
    }
    void cleanupTestCase()
    {
        m_principal.reset(); // owns the windows
        m_windows.reset();
        m_dialogos.reset();
        m_dados.reset();
        m_db.reset();
    }

    void everyWindowKeepsTheRules_data()
    {
        QTest::addColumn<MenuEntry>("entry");
        for (const MenuItem &item : mainMenu())
            if (m_windows->window(item.entry))
                QTest::newRow(qPrintable(menuPath(item.entry))) << item.entry;
    }
    void everyWindowKeepsTheRules()
    {
        QFETCH(MenuEntry, entry);
        QWidget *opened = nullptr;
        QStringList faults;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (opened || !QApplication::activeModalWidget())
                return;
            opened = QApplication::activeModalWidget();
            QTest::qWait(50); // rows read on showing have widened their columns
            faults = layoutFaults(opened);
            if (auto *dialog = qobject_cast<QDialog *>(opened))
                dialog->reject();
        });
        watch.start();
        m_principal->item(entry)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // "Lista de Serviços" opens from Configurações ▸ Tabelas and from the dental chart, whose
    // service chooser offers the demonstration clinic's services.
    void theChartServicesAreReachable()
    {
        QStringList fromMenu;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!window || !fromMenu.isEmpty())
                return;
            fromMenu << window->objectName() << window->windowTitle();
            window->reject();
        });
        watch.start();
        m_principal->item(MenuEntry::TabelaServicosOdontograma)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!fromMenu.isEmpty(), 5000);
        QCOMPARE(fromMenu, (QStringList{"TFrmServicos", "Lista de Serviços"}));
        watch.stop();

        auto *chart = m_principal->findChild<TFrmOdontograma *>();
        QVERIFY(chart);
        QStringList offered;
        QString fromChart;
        QTimer chartWatch;
        chartWatch.setInterval(10);
        connect(&chartWatch, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == chart && offered.isEmpty()) {
                for (int i = 0; i < chart->serviceList()->count(); ++i)
                    offered << chart->serviceList()->itemText(i);
                QTimer::singleShot(0, chart->serviceListButton(), &QPushButton::click);
            } else if (modal && modal != chart && fromChart.isEmpty()) {
                fromChart = modal->objectName();
                qobject_cast<QDialog *>(modal)->reject();
            } else if (modal == chart && !fromChart.isEmpty()) {
                chart->reject();
            }
        });
        chartWatch.start();
        const qlonglong patient = m_db->scalar(QStringLiteral("SELECT MIN(Codigo) FROM pacientes")).toLongLong();
        chart->openFor(patient);
        QCOMPARE(fromChart, QStringLiteral("TFrmServicos"));
        QVERIFY2(offered.size() >= 3 && offered.contains(QStringLiteral("Tratamento de canal")), qPrintable(offered.join(u',')));
    }

    // A window with a record bar, opened fresh, shows in its boxes the row a "Salvar" would
    // write, or is inserting a new one: never empty boxes over a row typing would overwrite.
    void everyRecordWindowShowsTheRowItWouldSave_data()
    {
        QTest::addColumn<MenuEntry>("entry");
        for (const MenuItem &item : mainMenu())
            if (QWidget *window = m_windows->window(item.entry);
                window && !window->findChildren<RecordToolbar *>().isEmpty() && !window->findChildren<FieldBinding *>().isEmpty())
                QTest::newRow(qPrintable(menuPath(item.entry))) << item.entry;
    }
    void everyRecordWindowShowsTheRowItWouldSave()
    {
        QFETCH(MenuEntry, entry);
        QWidget *opened = nullptr;
        QStringList faults;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (opened || !QApplication::activeModalWidget())
                return;
            opened = QApplication::activeModalWidget();
            QTest::qWait(50);
            faults = hiddenRecordFaults(opened);
            if (auto *dialog = qobject_cast<QDialog *>(opened))
                dialog->reject();
        });
        watch.start();
        m_principal->item(entry)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The rules see the demo rows: the cash book's grid holds some, and a column made too narrow
    // for them is found.
    void aColumnTooNarrowForItsRowsIsFound()
    {
        int rows = 0;
        QStringList faults;
        bool opened = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (opened || !window)
                return;
            opened = true;
            QTest::qWait(50);
            for (QTableView *view : window->findChildren<QTableView *>())
                if (view->isVisible() && view->model() && view->model()->rowCount() > 0 && !rows) {
                    rows = view->model()->rowCount();
                    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
                    view->horizontalHeader()->setStretchLastSection(false);
                    view->setColumnWidth(0, 8);
                }
            faults = layoutFaults(window);
            window->reject();
        });
        watch.start();
        m_principal->item(MenuEntry::Financeiro)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
        QVERIFY(rows > 0);
        QVERIFY2(faults.filter(QStringLiteral("px wide")).size() >= 1, qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TstWindowsDemo)
#include "tst_windows_demo.moc"
