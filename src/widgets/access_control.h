#pragma once
// Access levels: every module has a minimum level in `niveis`; a guarded window checks the
// current user's level each time it paints and, refused, closes half a second later with
// "sem permissões para acessar este recurso".
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace quelvara {

class TDmDados;
class TDmDialogos;

// True when the current user may use module: the first row of niveis, in module order, whose
// Modulo begins with the name (ignoring case) has a level the user reaches. No row: false.
bool permissao(TDmDados &dados, const QString &module);

// Watches a window's showing and paints; when allowed() says no, covers what the window holds
// (a refused user sees none of it) and hands the window to TDmDialogos' delayed close, which
// starts once, not again at every paint. Owned by the window.
class WindowGuard : public QObject {
    Q_OBJECT
public:
    WindowGuard(QWidget *window, std::function<bool()> allowed, TDmDialogos &dialogos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover(bool refused);

    QWidget *m_window;
    QWidget *m_cover = nullptr;
    std::function<bool()> m_allowed;
    TDmDialogos &m_dialogos;
};

// Guards window by module (the usual form) ...
void guardWindow(QWidget *window, const QString &module, TDmDados &dados, TDmDialogos &dialogos);
// ... or by a minimum user level ("Níveis de Acesso": level 10).
void guardWindowByLevel(QWidget *window, int level, TDmDados &dados, TDmDialogos &dialogos);

} // namespace quelvara
