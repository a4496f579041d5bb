#include "system/frm_principal.h"

#include "data/dm_dados.h"
#include "system/frm_sobre.h"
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
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quelvara {

std::optional<QString> openManual(const QString &path, const std::function<bool(const QString &)> &open)
{
    const QFileInfo file(path);
    if (!file.dir().exists())
        return QStringLiteral("the specified path was not found.");
    if (!file.exists())
        return QStringLiteral("the specified file was not found.");
    if (!file.isReadable())
        return QStringLiteral("windows 95 only: the operating system denied access to the specified file.");
    if (!open(file.absoluteFilePath()))
        return QStringLiteral("there is no application associated with the given filename extension.");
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

    const QList<QPair<QString, QKeySequence>> items{
        {"Arquivo/Pacientes/Ativos", Qt::Key_F2},
        {"Arquivo/Pacientes/Inativos", {}},
        {"Arquivo/Pacientes/Pendentes", {}},
        {"Arquivo/Agenda de Consultas/Diária", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Arquivo/Agenda de Consultas/Semanal", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Arquivo/Receitas", Qt::Key_F4},
        {"Arquivo/Atestados", Qt::Key_F5},
        {"Arquivo/Declaração de Comparecimento", {}},
        {"Arquivo/Financeiro", Qt::Key_F6},
        {"Arquivo/Recibo", {}},
        {"Arquivo/Bulário", Qt::Key_F7},
        {"Arquivo/Contratos", {}},
        {"Arquivo/Orçamentos", {}},
        {"Arquivo/Tratamentos", {}},
        {"Arquivo/Compromissos", {}},
        {"Arquivo/Agenda Telefônica", Qt::Key_F8},
        {"Relatório/Agenda de Consultas", Qt::Key_F9},
        {"Relatório/Financeiro", Qt::Key_F10},
        {"Relatório/Pacientes", {}},
        {"Relatório/Aniversariantes", {}},
        {"Relatório/Prontuários", {}},
        {"Relatório/Mala Direta/Cartas", {}},
        {"Relatório/Mala Direta/E-mail", {}},
        {"Relatório/Mala Direta/Envelopes", {}},
        {"Configurações/Dados da Clínica", {}},
        {"Configurações/Usuários/Cadastro de Usuários e Especialistas (login)", {}},
        {"Configurações/Usuários/Níveis de Acesso (Permissões)", {}},
        {"Configurações/Tabelas/Caixas", {}},
        {"Configurações/Tabelas/CID", {}},
        {"Configurações/Tabelas/Convênios", {}},
        {"Configurações/Tabelas/Serviços", {}},
        {"Configurações/Parâmetros/Agenda de Consultas", {}},
        {"Configurações/Parâmetros/E-mail", {}},
        {"Configurações/Parâmetros/Gerais", {}},
        {"Configurações/Modelos/Contratos", {}},
        {"Configurações/Modelos/Resultados de Exames", {}},
        {"Ajuda/Manual", Qt::Key_F1},
        {"Ajuda/Log de Operações", {}},
        {"Ajuda/Gerar Backup", {}},
        {"Ajuda/Restaurar Backup", {}},
        {"Ajuda/Backup Remoto", {}},
        {"Ajuda/Importação \\/ Exportação", {}},
        {"Ajuda/Atualizações", {}},
        {"Ajuda/Sobre", {}},
        {"Sair/Logoff", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"Sair/Sair", Qt::Key_F11},
    };
    for (const auto &[path, shortcut] : items)
        addItem(path, shortcut);
    item(QStringLiteral("Ajuda/Backup Remoto"))->setEnabled(false);
    setOpener(QStringLiteral("Ajuda/Manual"), [this] { manual(); });
    setOpener(QStringLiteral("Ajuda/Sobre"), [this] { sobre(); });
    setOpener(QStringLiteral("Sair/Logoff"), [this] { logoff(); });
    setOpener(QStringLiteral("Sair/Sair"), [this] { sair(); });
    // F3 opens the "Agenda de Consultas" entry of the "Arquivo" menu.
    auto *agendaKey = new QShortcut(Qt::Key_F3, this);
    connect(agendaKey, &QShortcut::activated, this, [this] {
        QMenu *file = m_menus.value(QStringLiteral("Arquivo"));
        QMenu *agenda = m_menus.value(QStringLiteral("Arquivo/Agenda de Consultas"));
        if (file && agenda) {
            file->popup(mapToGlobal(menuBar()->geometry().bottomLeft()));
            file->setActiveAction(agenda->menuAction());
        }
    });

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
    big.setPointSize(big.pointSize() * 2);
    updatingText->setFont(big);
    updatingText->setAlignment(Qt::AlignCenter);
    updatingLayout->addWidget(updatingText);
    m_updating->hide();
}

QMenu *TFrmPrincipal::menu(const QString &path)
{
    if (QMenu *existing = m_menus.value(path))
        return existing;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString title = slash < 0 ? path : path.mid(slash + 1);
    QMenu *created = slash < 0 ? menuBar()->addMenu(title) : menu(path.left(slash))->addMenu(title);
    created->setObjectName(QStringLiteral("Menu ") + path);
    m_menus.insert(path, created);
    return created;
}

QAction *TFrmPrincipal::addItem(const QString &path, const QKeySequence &shortcut)
{
    // "\/" in a path is a slash of the caption ("Importação / Exportação").
    QString escaped = path;
    escaped.replace(QStringLiteral("\\/"), QStringLiteral("\x01"));
    const qsizetype slash = escaped.lastIndexOf(QLatin1Char('/'));
    QString caption = escaped.mid(slash + 1);
    caption.replace(QLatin1Char('\x01'), QLatin1Char('/'));
    const QString key = QString(escaped).replace(QLatin1Char('\x01'), QLatin1Char('/'));
    QAction *action = menu(escaped.left(slash))->addAction(caption);
    action->setObjectName(key);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_items.insert(key, action);
    m_order << key;
    connect(action, &QAction::triggered, this, [this, key] { open(key); });
    return action;
}

void TFrmPrincipal::setOpener(const QString &path, std::function<void()> open)
{
    m_openers.insert(path, std::move(open));
}

void TFrmPrincipal::open(const QString &path)
{
    if (const auto opener = m_openers.value(path)) {
        opener();
        return;
    }
    showNotYetAvailable(m_dialogs);
}

void TFrmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown)
        runStartOfDay();
}

void TFrmPrincipal::runStartOfDay()
{
    m_dialogos.setStatusPanels(m_dateTime, m_user);
    StartOfDay routine(m_dados, m_dialogs);
    routine.tidyCashBook();
    if (silentUpdateCheck)
        m_endAfterStart = silentUpdateCheck();
    m_shown = true;
    m_wallpaper = QPixmap();
    const QString picture = routine.wallpaperPath();
    if (!picture.isEmpty())
        m_wallpaper.load(picture);
    update();
    m_dialogos.TmControla.start();
    m_dialogos.TmContas.start();
    if (routine.managementOn() && !routine.managePatients()) {
        if (m_endAfterStart)
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    routine.makeNamesUnique();
    m_dados.TblPacientes().clearFilter();
    if (m_endAfterStart)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmPrincipal::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (m_wallpaper.isNull())
        return;
    QPainter painter(this);
    const QRect area = centralWidget() ? centralWidget()->geometry() : rect();
    const QPixmap scaled = m_wallpaper.scaled(area.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.setClipRect(area);
    painter.drawPixmap(area.center() - scaled.rect().center(), scaled);
}

void TFrmPrincipal::removePresence()
{
    TableObject &presence = m_dados.TblStatus();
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
    if (!m_dialogs.question(QStringLiteral("posso realizar o logoff?")))
        return;
    Q_EMIT logoffRequested();
    close();
}

void TFrmPrincipal::sair()
{
    if (m_dialogs.question(QStringLiteral("Deseja realmente sair do sistema?")))
        close();
}

} // namespace quelvara
