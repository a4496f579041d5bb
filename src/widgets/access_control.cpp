#include "widgets/access_control.h"

#include "data/dm_dados.h"
#include "widgets/dm_dialogos.h"

#include <QEvent>
#include <QWidget>

namespace quelvara {

bool permissao(TDmDados &dados, const QString &module)
{
    TableObject &levels = dados.TblNivel();
    if (!levels.locate(Filter::startsWith(QStringLiteral("Modulo"), module)))
        return false;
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
    if (watched == m_window && event->type() == QEvent::Paint && !m_allowed())
        m_dialogos.refuse(m_window);
    return false;
}

void guardWindow(QWidget *window, const QString &module, TDmDados &dados, TDmDialogos &dialogos)
{
    new WindowGuard(
        window, [&dados, module] { return permissao(dados, module); }, dialogos);
}

void guardWindowByLevel(QWidget *window, int level, TDmDados &dados, TDmDialogos &dialogos)
{
    new WindowGuard(
        window, [&dados, level] { return dados.session().CurrentUserLevel >= level; }, dialogos);
}

} // namespace quelvara
