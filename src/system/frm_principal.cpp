/*
 * The main window builds its menus from mainMenu(): each item's caption path names nested menus,
 * which are created on demand, and each action calls open(), which runs the opener registered for
 * that entry or reports a wiring error. On the first show it disables the menu and runs the
 * start-of-day routine after the first paint or 250 ms, whichever comes first. The routine tidies
 * the cash book, runs the optional update check, loads the wallpaper, starts a timer, and hands
 * patient upkeep to a worker thread. finishStartOfDay collects the worker's result, gives the menu
 * back and emits startOfDayFinished.
 */
#include "system/frm_principal.h"

#include "data/connection.h"
#include "data/dm_dados.h"
#include "system/frm_sobre.h"
#include "system/main_menu.h"
#include "system/patient_upkeep.h"
#include "system/start_of_day.h"
#include "widgets/dialog_service.h"
#include "widgets/dm_dialogos.h"
#include "widgets/not_yet_available.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quelvara {

std::optional<QString> openManual(const QString &path, const std::function<bool(const QString &)> &open)
{
    // The checks run in order: the folder, then the file, then whether it is readable, then the
    // opener; the first that fails gives its message. nullopt comes back only after open returned
    // true.
    const QFileInfo file(path);
    if (!file.dir().exists())
        return QStringLiteral("a pasta indicada não foi encontrada.");
    if (!file.exists())
        return QStringLiteral("o arquivo indicado não foi encontrado.");
    if (!file.isReadable())
        return QStringLiteral("o sistema não permitiu abrir o arquivo indicado.");
    if (!open(file.absoluteFilePath()))
        return QStringLiteral("não há programa instalado para abrir este tipo de arquivo.");
    return std::nullopt;
}

TFrmPrincipal::TFrmPrincipal(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_dialogs(dialogs)
    , m_dateTime(new QLabel(this))
    , m_user(new QLabel(this))
    , m_processing(new QLabel(QStringLiteral("Processando, aguarde..."), this))
    , m_updating(new QWidget(this))
{
    setObjectName(QStringLiteral("TFrmPrincipal"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(font().pointSize());
    setFont(tahoma);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    for (const MenuItem &entry : mainMenu()) {
        // The last caption is the item's own and the rest is its menu's path; for
        // "Arquivo/Pacientes/Ativos", "Ativos" goes into the menu "Arquivo/Pacientes".
        QStringList menuCaptions = entry.captions;
        const QString caption = menuCaptions.takeLast();
        QMenu *parentMenu = menu(menuCaptions);
        // The letters already used in that menu are passed by reference, in the same map entry
        // that menu() uses for submenu titles, so siblings draw from one record.
        QAction *action = parentMenu->addAction(withAccessKey(caption, m_accessKeysTaken[menuCaptions.join(QLatin1Char('/'))]));
        action->setObjectName(menuPath(entry.entry));
        if (!entry.shortcut.isEmpty())
            action->setShortcut(entry.shortcut);
        action->setEnabled(!entry.alwaysDisabled);
        m_items.insert(entry.entry, action);
        // The entry is captured by value, so each action opens its own entry.
        connect(action, &QAction::triggered, this, [this, which = entry.entry] { open(which); });
    }
    // Every caption of a menu gets a key of its own, also where the first free letters run out.
    const auto giveAccessKeys = [](const QList<QAction *> &actions) {
        QStringList captions;
        for (QAction *action : actions)
            captions << withoutAccessKey(action->text());
        const QStringList keyed = withAccessKeys(captions);
        for (qsizetype i = 0; i < actions.size(); ++i)
            actions[i]->setText(keyed[i]);
    };
    // Run once every item exists, so each menu's keys are chosen with all its siblings known;
    // withoutAccessKey strips the keys given in the first pass.
    giveAccessKeys(menuBar()->actions());
    for (QMenu *menu : std::as_const(m_menus))
        giveAccessKeys(menu->actions());
    setOpener(MenuEntry::Manual, [this] { manual(); });
    setOpener(MenuEntry::Sobre, [this] { sobre(); });
    setOpener(MenuEntry::Logoff, [this] { logoff(); });
    setOpener(MenuEntry::Sair, [this] { sair(); });
    // F3 opens the "Agenda de Consultas" entry of the "Arquivo" menu.
    auto *agendaKey = new QShortcut(Qt::Key_F3, this);
    connect(agendaKey, &QShortcut::activated, this, [this] {
        QMenu *file = m_menus.value(QStringLiteral("Arquivo"));
        // The first two captions of AgendaDiaria form the path of its submenu under "Arquivo".
        // Arquivo pops up below the menu bar with that submenu highlighted, and nothing happens if
        // either menu is missing.
        QMenu *agenda = m_menus.value(menuItem(MenuEntry::AgendaDiaria).captions.mid(0, 2).join(QLatin1Char('/')));
        if (file && agenda) {
            file->popup(mapToGlobal(menuBar()->geometry().bottomLeft()));
            file->setActiveAction(agenda->menuAction());
        }
    });

    // Both panels get stretch factor 1, so they share the status bar equally.
    for (QLabel *panel : {m_dateTime, m_user}) {
        panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel, 1);
    }
    m_dateTime->setObjectName(QStringLiteral("StatusDataHora"));
    m_user->setObjectName(QStringLiteral("StatusUsuario"));

    auto *central = new QWidget(this);
    central->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(central);
    layout->addStretch();
    m_processing->setStyleSheet(QStringLiteral("color: grey;"));
    m_processing->setAlignment(Qt::AlignCenter);
    m_processing->hide();
    layout->addWidget(m_processing);
    setCentralWidget(central);

    m_updating->setObjectName(QStringLiteral("PnAtualizando"));
    m_updating->setAutoFillBackground(true);
    auto *updatingLayout = new QVBoxLayout(m_updating);
    auto *updatingText = new QLabel(QStringLiteral("Atualizando o Quelvara"), m_updating);
    QFont big = updatingText->font();
    // The heading is drawn at twice the label's default point size.
    big.setPointSize(big.pointSize() * 2);
    updatingText->setFont(big);
    updatingText->setAlignment(Qt::AlignCenter);
    updatingLayout->addStretch();
    updatingLayout->addWidget(updatingText);
    for (const char *text : {"Aguarde", "Atualizando"}) {
        auto *line = new QLabel(QString::fromUtf8(text), m_updating);
        line->setAlignment(Qt::AlignCenter);
        updatingLayout->addWidget(line);
    }
    updatingLayout->addStretch();
    // The panel is a child outside any layout; setUpdating gives it the window's geometry each
    // time it is turned on.
    m_updating->hide();
}

QMenu *TFrmPrincipal::menu(const QStringList &captions)
{
    // A menu that already exists is returned as is. Otherwise its parents are created first by
    // recursion, and a title with no parent path goes on the menu bar.
    const QString path = captions.join(QLatin1Char('/'));
    if (QMenu *existing = m_menus.value(path))
        return existing;
    QStringList parentCaptions = captions;
    const QString title = parentCaptions.takeLast();
    QString &taken = m_accessKeysTaken[parentCaptions.join(QLatin1Char('/'))];
    QMenu *created = parentCaptions.isEmpty() ? menuBar()->addMenu(withAccessKey(title, taken))
                                              : menu(parentCaptions)->addMenu(withAccessKey(title, taken));
    created->setObjectName(QStringLiteral("Menu ") + path);
    m_menus.insert(path, created);
    return created;
}

QAction *TFrmPrincipal::item(const QString &path) const
{
    // A linear search over mainMenu(); an unknown path gives nullptr.
    for (const MenuItem &entry : mainMenu())
        if (menuPath(entry.entry) == path)
            return m_items.value(entry.entry);
    return nullptr;
}

QStringList TFrmPrincipal::itemPaths() const
{
    QStringList paths;
    for (const MenuItem &entry : mainMenu())
        paths << menuPath(entry.entry);
    return paths;
}

void TFrmPrincipal::wiringError(const QString &what)
{
    m_wiringErrors << what;
    qCritical("main menu: %s", qUtf8Printable(what));
    // The assertion stops only debug builds; release builds log, record and go on.
    Q_ASSERT_X(false, "TFrmPrincipal", qUtf8Printable(what));
}

void TFrmPrincipal::setOpener(MenuEntry entry, std::function<void()> open)
{
    // The first opener given stays in place; a later one is rejected and reported.
    if (m_openers.contains(entry)) {
        wiringError(QStringLiteral("\"%1\" is given a second window").arg(menuPath(entry)));
        return;
    }
    // An always-disabled entry is refused an opener, since its action can never be triggered.
    if (menuItem(entry).alwaysDisabled) {
        wiringError(QStringLiteral("\"%1\" is always disabled and opens nothing").arg(menuPath(entry)));
        return;
    }
    m_openers.insert(entry, std::move(open));
}

void TFrmPrincipal::setNotYetAvailable(MenuEntry entry)
{
    setOpener(entry, [this] { showNotYetAvailable(m_dialogs); });
    m_notYetAvailable.insert(entry);
}

QList<MenuEntry> TFrmPrincipal::unwiredEntries() const
{
    QList<MenuEntry> unwired;
    for (const MenuItem &entry : mainMenu())
        if (!entry.alwaysDisabled && !m_openers.contains(entry.entry))
            unwired << entry.entry;
    return unwired;
}

void TFrmPrincipal::open(MenuEntry entry)
{
    // value() gives an empty function for an entry with no opener, and an empty std::function
    // tests false.
    if (const auto opener = m_openers.value(entry)) {
        opener();
        return;
    }
    // An unwired entry is reported and still shows the not-yet-available message, so the click is
    // not silent.
    wiringError(QStringLiteral("\"%1\" opens nothing").arg(menuPath(entry)));
    showNotYetAvailable(m_dialogs);
}

TFrmPrincipal::~TFrmPrincipal()
{
    // Joins the upkeep thread before deleting it, when the window is destroyed mid-routine.
    if (m_worker) { // the patient steps end their transaction before the window goes
        m_worker->wait();
        delete m_worker;
    }
}

void TFrmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules the routine; later shows, and shows after it has run, do
    // nothing here.
    if (m_shown || m_startScheduled)
        return;
    // The routine starts once the window has been drawn (first paint), or shortly after being
    // shown where nothing paints it.
    m_startScheduled = true;
    m_processing->show();
    setMenuUsable(false);
    // This 250 ms call is the fallback; paintEvent may call sooner, and runStartOfDay's own guard
    // keeps it to one run.
    QTimer::singleShot(250, this, &TFrmPrincipal::runStartOfDay);
}

void TFrmPrincipal::setMenuUsable(bool usable)
{
    // The items and their shortcut keys (F3 too), each given back the state it had; the menus'
    // own entries follow their menus, which follow the menu bar.
    QList<QObject *> items;
    // Actions that carry a submenu are left out; they follow their menus.
    for (QAction *action : menuBar()->findChildren<QAction *>())
        if (!action->menu())
            items << action;
    for (QShortcut *shortcut : findChildren<QShortcut *>())
        items << shortcut;
    // On restore the bar is enabled before the items; when disabling, the bar goes off after them.
    if (usable)
        menuBar()->setEnabled(true);
    for (QObject *item : std::as_const(items)) {
        auto *action = qobject_cast<QAction *>(item);
        auto *shortcut = qobject_cast<QShortcut *>(item);
        if (!usable) {
            // Only the first state seen is recorded, so a second disabling does not overwrite it
            // with false. An item that was disabled before therefore stays disabled when the menu
            // is given back.
            if (!m_enabledBefore.contains(item))
                m_enabledBefore.insert(item, action ? action->isEnabled() : shortcut->isEnabled());
            action ? action->setEnabled(false) : shortcut->setEnabled(false);
        } else if (m_enabledBefore.contains(item)) {
            const bool enabled = m_enabledBefore.value(item);
            action ? action->setEnabled(enabled) : shortcut->setEnabled(enabled);
        }
    }
    if (usable)
        m_enabledBefore.clear();
    else
        menuBar()->setEnabled(false);
}

void TFrmPrincipal::runStartOfDay()
{
    // Once per run: the update check below waits on event loops (the network, its messages),
    // in which the calls scheduled by the first show and paint would start it again.
    if (m_shown || m_startRun)
        return;
    m_startRun = true;
    m_processing->show();
    setMenuUsable(false);
    m_dialogos.setStatusPanels(m_dateTime, m_user);
    StartOfDay routine(m_dados, m_dialogs);
    routine.tidyCashBook();
    // With no check set, m_endAfterStart stays false and the window remains open.
    if (silentUpdateCheck)
        m_endAfterStart = silentUpdateCheck();
    // Set before the worker starts, so a close from now on removes the presence row, and show and
    // paint no longer schedule the routine.
    m_shown = true;
    // The wallpaper is reset first; an empty path or a failed load leaves it null, and paintEvent
    // then draws none.
    m_wallpaper = QPixmap();
    const QString picture = routine.wallpaperPath();
    if (!picture.isEmpty())
        m_wallpaper.load(picture);
    update();
    m_dialogos.TmControla.start();

    // The patient steps, on a connection of their own beside the window.
    const PatientUpkeepPlan plan = routine.patientPlan();
    // Shared between the thread's lambda and the window: the thread writes it, and
    // finishStartOfDay reads it after the thread ends.
    auto result = std::make_shared<PatientUpkeepResult>();
    m_upkeepResult = result;
    // The plan and connection settings are copied into the lambda, so the thread uses neither
    // m_dados nor the window's connection.
    m_worker = QThread::create([plan, result, connection = m_dados.connectionSettings()] {
        const ConnectionName name(QStringLiteral("inicio-do-dia"));
        const ConnectResult opened = openConnection(name.name(), connection);
        // If the connection fails to open, the result carries its message and the upkeep does not
        // run.
        if (!opened.ok()) {
            result->ok = false;
            result->error = opened.message;
            return;
        }
        *result = PatientUpkeep(SqlRunner([n = name.name()] { return QSqlDatabase::database(n, false); })).run(plan);
    });
    // The receiver lives in the GUI thread, so finished from the worker arrives queued there.
    connect(m_worker, &QThread::finished, this, &TFrmPrincipal::finishStartOfDay);
    m_worker->start();
}

void TFrmPrincipal::finishStartOfDay()
{
    // Guards against a second call once the worker is gone.
    if (!m_worker)
        return;
    // Waits until the thread has fully ended before deleting it.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    StartOfDay routine(m_dados, m_dialogs);
    if (m_upkeepResult->ok)
        m_dados.TblPacientes().clearFilter();
    else
        routine.report(*m_upkeepResult); // the database's message; the rest of the routine does not run
    m_processing->hide();
    setMenuUsable(true);
    // The due-date notice comes after the routine, never over it.
    m_dialogos.TmContas.start();
    Q_EMIT startOfDayFinished();
    if (m_endAfterStart)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmPrincipal::setUpdating(bool on)
{
    // The five top menus by caption; a menu that does not exist is skipped.
    for (const char *top : {"Arquivo", "Relatório", "Configurações", "Ajuda", "Sair"})
        if (QMenu *menu = m_menus.value(QString::fromUtf8(top)))
            menu->menuAction()->setEnabled(!on);
    if (on) {
        // Covers the whole window and is raised above the other children.
        m_updating->setGeometry(rect());
        m_updating->raise();
    }
    m_updating->setVisible(on);
    // Repainted at once rather than on the next pass of the event loop.
    m_updating->repaint();
}

void TFrmPrincipal::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // The first paint after the show schedules the routine immediately; later paints do not
    // schedule it again.
    if (m_startScheduled && !m_startRun && !m_firstPaintSeen) {
        m_firstPaintSeen = true;
        QTimer::singleShot(0, this, &TFrmPrincipal::runStartOfDay);
    }
    if (m_wallpaper.isNull())
        return;
    QPainter painter(this);
    // Drawn over the central widget's area, scaled to cover it while keeping its proportions,
    // centred and clipped. An 800×600 picture in a 1000×500 area becomes 1000×750 and starts about
    // 125 pixels above the area's top.
    const QRect area = centralWidget() ? centralWidget()->geometry() : rect();
    const QPixmap scaled = m_wallpaper.scaled(area.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.setClipRect(area);
    painter.drawPixmap(area.center() - scaled.rect().center(), scaled);
}

void TFrmPrincipal::removePresence()
{
    TableObject &presence = m_dados.TblStatus();
    // The filter is cleared so the search covers the whole table; the row is removed only when it
    // is found.
    presence.clearFilter();
    if (presence.locate(QStringLiteral("Usuario"), m_dados.session().CurrentUserName, {true, true}))
        presence.remove();
}

void TFrmPrincipal::closeEvent(QCloseEvent *event)
{
    if (m_shown)
        removePresence(); // failures are ignored
    event->accept();
}

void TFrmPrincipal::manual()
{
    // The manual is looked for by fixed file name in the installation folder.
    const QString path = QDir(m_dados.settings().installationFolder).absoluteFilePath(QStringLiteral("manual quelvara pro.htm"));
    if (const auto message =
            openManual(path, [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }))
        m_dialogs.message(*message);
}

void TFrmPrincipal::sobre()
{
    TFrmSobre about(m_dados.settings(), this);
    about.exec();
}

void TFrmPrincipal::logoff()
{
    if (!m_dialogs.question(QStringLiteral("posso realizar o logoff?"), DefaultAnswer::Yes))
        return;
    // The signal goes out before the window closes.
    Q_EMIT logoffRequested();
    close();
}

void TFrmPrincipal::sair()
{
    if (m_dialogs.question(QStringLiteral("Deseja realmente sair do sistema?"), DefaultAnswer::Yes))
        close();
}

} // namespace quelvara
