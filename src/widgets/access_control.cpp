/*
 * Gates windows by user level. permissao finds the module's row in TblNivel and compares its level
 * with the session's. WindowGuard watches its window's show, paint and resize events. Whenever the
 * check fails, it lays an opaque child widget over the contents and asks TDmDialogos to refuse.
 * The guard is a child of the window, so it lives and dies with it.
 */
#include "widgets/access_control.h"

#include "data/dm_dados.h"
#include "widgets/dm_dialogos.h"

#include <QEvent>
#include <QWidget>

namespace quelvara {

bool permissao(TDmDados &dados, const QString &module)
{
    TableObject &levels = dados.TblNivel();
    // An unknown module denies access; the match is by prefix, so the row found for the module
    // name is the one used.
    if (!levels.locate(Filter::startsWith(QStringLiteral("Modulo"), module)))
        return false;
    // Nivel 3 with a user level of 3 or more allows; a user level of 2 refuses.
    return dados.session().CurrentUserLevel >= levels.value(QStringLiteral("Nivel")).toInt();
}

WindowGuard::WindowGuard(QWidget *window, std::function<bool()> allowed, TDmDialogos &dialogos)
    : QObject(window)
    , m_window(window)
    , m_allowed(std::move(allowed))
    , m_dialogos(dialogos)
{
    window->installEventFilter(this);
}

bool WindowGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Events are never consumed: returning false lets the window handle them as usual.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Paint: {
        // Checked before the window is first painted, and again at every paint.
        const bool refused = !m_allowed();
        cover(refused);
        if (refused)
            m_dialogos.refuse(m_window);
        break;
    }
    case QEvent::Resize:
        if (m_cover)
            m_cover->setGeometry(m_window->rect());
        break;
    default:
        break;
    }
    return false;
}

void WindowGuard::cover(bool refused)
{
    if (!refused) {
        if (m_cover && m_cover->isVisible())
            m_cover->hide();
        return;
    }
    if (!m_cover) {
        m_cover = new QWidget(m_window);
        m_cover->setObjectName(QStringLiteral("CoberturaSemPermissao"));
        m_cover->setAutoFillBackground(true);
        // Strong focus lets the cover take keyboard focus, so keys no longer reach the controls
        // underneath.
        m_cover->setFocusPolicy(Qt::StrongFocus);
    }
    // Already showing: repeated paints do not raise it again or take focus again.
    if (m_cover->isVisible())
        return;
    m_cover->setGeometry(m_window->rect());
    m_cover->raise();
    m_cover->show();
    m_cover->setFocus();
}

void guardWindow(QWidget *window, const QString &module, TDmDados &dados, TDmDialogos &dialogos)
{
    // The guard's QObject parent is the window, which deletes it; dados is captured by reference
    // and must outlive the window, module by value.
    new WindowGuard(
        window, [&dados, module] { return permissao(dados, module); }, dialogos);
}

void guardWindowByLevel(QWidget *window, int level, TDmDados &dados, TDmDialogos &dialogos)
{
    new WindowGuard(
        window, [&dados, level] { return dados.session().CurrentUserLevel >= level; }, dialogos);
}

} // namespace quelvara
