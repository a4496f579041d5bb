#pragma once
// The button bar most windows share — "Novo", "Salvar", "Editar", "Cancelar", "Excluir",
// "Atualizar", "Sair" and the navigator (first, previous, next, last) — working on one table
// object with the usual behaviour: "Salvar" shows the "Registro Salvo" notice, "Excluir" asks
// "posso excluir este registro?"; after "Novo" the cursor is in the window's first field. A
// window replaces any button's action where its rules differ. When a save or delete finds the
// record changed or deleted by another station, or the connection broke, the person is told (the
// table object already shows the row as it is now).
#include <QHash>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace quelvara {

class DialogService;
class TableObject;

class RecordToolbar : public QWidget {
    Q_OBJECT
public:
    enum Button { Novo, Salvar, Editar, Cancelar, Excluir, Atualizar, Sair, First, Prior, Next, Last };

    RecordToolbar(TableObject &table, DialogService &dialogs, QWidget *window, QList<Button> buttons = standardButtons());
    static QList<Button> standardButtons();

    QPushButton *button(Button which) const { return m_buttons.value(which); }
    // Adds a button of the window's own (e.g. "Trocar Senha") before "Sair".
    QPushButton *addButton(const QString &caption);
    void setAction(Button which, std::function<void()> action);
    // The default actions, for windows that add steps around them.
    bool save();
    bool remove();
    // Tells the person why the last save or delete of the bar's table did not happen, when they
    // must know (the row was changed or deleted at another station, the connection broke): for
    // windows whose own save path replaces the bar's.
    void tellFailure();

private:
    TableObject &m_table;
    DialogService &m_dialogs;
    QWidget *m_window;
    QHash<Button, QPushButton *> m_buttons;
    QHash<Button, std::function<void()>> m_actions;
    QHBoxLayout *m_layout;
};

} // namespace quelvara
