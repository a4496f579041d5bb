#pragma once
// What the money windows share beyond src/widgets: binding of amount boxes, code lists and name
// look-ups to a table object's fields; boxes that stay read-only until "Novo" or "Editar"; the
// ten-button record navigator; the button row of a record; amount cells of a grid; the checks of
// typed dates and amounts.
#include "domain/money.h"
#include "widgets/data_grid_model.h"
#include "widgets/record_toolbar.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace quelvara {
class CurrencyEdit;
class DialogService;
class FieldBinding;
class TableObject;
} // namespace quelvara

namespace quelvara::finance {

class LookupEdit;
struct Choice;

// Enter in a field presses no button of the window by accident: every push button but the one
// made the default stops being pressed by Enter.
void noButtonOnEnter(QWidget *window);

// Tells the person why the table's last save or delete failed when it concerns them (the row was
// changed or deleted at another station, the connection broke); other failures stay silent.
void tellFailure(TableObject &table, DialogService &dialogs);

// Saves the table's pending row: "Registro Salvo" when it was written, otherwise tellFailure().
bool saveWithNotice(TableObject &table, DialogService &dialogs);

// The message shown where a window of a later version would open.
void sayNotYetAvailable(DialogService &dialogs);

// An amount box bound to a money field as bindCurrency() binds it, except that an empty field
// (NULL) shows an empty box rather than 0, so what is typed into a new record starts from nothing.
void bindAmount(FieldBinding &binding, CurrencyEdit *box, const QString &field);
// A list of codes (item data) bound to a code field; the first item may stand for "none" (code 0).
void bindCode(FieldBinding &binding, QComboBox *list, const QString &field);
void fillCodes(QComboBox *list, const QList<Choice> &choices, bool withNone);
// A name look-up bound to a code field.
void bindLookup(FieldBinding &binding, LookupEdit *box, const QString &field);
// Two buttons of a group (ids 1 and 0) bound to a 1/0 field.
void bindFlag(FieldBinding &binding, QButtonGroup *group, const QString &field);

// Keeps the given boxes read-only (lists and buttons disabled) while the table is not being
// edited or inserted: nothing starts editing by itself.
class EditGate : public QObject {
    Q_OBJECT
public:
    EditGate(TableObject &table, QList<QWidget *> widgets, QObject *parent);
    void add(QWidget *widget);
    void apply();

private:
    TableObject &m_table;
    QList<QPointer<QWidget>> m_widgets;
};

// The record navigator: first, previous, next, last, insert, delete, edit, save, cancel and
// refresh, each with its hint. "Excluir" asks "posso excluir este registro?".
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { Primeiro, Anterior, Proximo, Ultimo, Inserir, Excluir, Editar, Salvar, Cancelar, Atualizar };
    RecordNavigator(TableObject &table, DialogService &dialogs, QWidget *parent,
                    QList<Button> buttons = {Primeiro, Anterior, Proximo, Ultimo, Inserir, Excluir, Editar, Salvar, Cancelar,
                                             Atualizar});
    QToolButton *button(Button which) const { return m_buttons.value(which); }
    // Runs after each button's own action (a window refreshes what depends on the row).
    void setAfterAction(std::function<void(Button)> after) { m_after = std::move(after); }

private:
    void update();
    TableObject &m_table;
    QHash<Button, QToolButton *> m_buttons;
    std::function<void(Button)> m_after;
};

// A grid over a table object whose cells can be typed into only on the row being edited (or,
// with insertOnly, only on the row being inserted): typing into another row changes nothing.
class EditingRowGridModel : public DataGridModel {
    Q_OBJECT
public:
    EditingRowGridModel(TableObject &table, QList<GridColumn> columns, bool insertOnly, QObject *parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TableObject &m_rows;
    bool m_insertOnly;
};

// The message for the first date box whose text is neither blank nor a date that exists
// ("'31/02/2024' não é uma data válida"); nothing when all are fine.
std::optional<QString> invalidDateMessage(const QList<QLineEdit *> &boxes);
// The message for an amount that is negative or absurd.
QString invalidAmountMessage(); // "valor informado é inválido"
// The fields (of the table's row being edited) holding an amount outside 0 to MaximumAmount.
bool amountsAcceptable(TableObject &table, const QStringList &fields);

// How a record window stands: its data box and its search box side by side, the button row
// below. With SearchColumn::Narrow the search box tops a narrow column (a quarter of the width)
// with room under it; with SearchColumn::Half the two boxes share the width.
enum class SearchColumn { Narrow, Half };
void layOutRecordWindow(QWidget *window, QWidget *data, QWidget *search, QWidget *buttons, SearchColumn column);

// The button row of a money window's record: "Novo", "Salvar", "Editar", "Cancelar", "Excluir",
// "Atualizar", "Sair" and "Imprimir", each running the window's slot of that name.
template <class Window>
RecordToolbar *recordButtons(Window *window, TableObject &table, DialogService &dialogs)
{
    auto *buttons = new RecordToolbar(table, dialogs, window,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    buttons->setAction(RecordToolbar::Novo, [window] { window->novo(); });
    buttons->setAction(RecordToolbar::Salvar, [window] { window->salvar(); });
    buttons->setAction(RecordToolbar::Editar, [window] { window->editar(); });
    buttons->setAction(RecordToolbar::Cancelar, [window] { window->cancelar(); });
    buttons->setAction(RecordToolbar::Excluir, [window] { window->excluir(); });
    buttons->setAction(RecordToolbar::Atualizar, [window] { window->atualizar(); });
    QPushButton *print = buttons->addButton(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("BtImprimir"));
    QObject::connect(print, &QPushButton::clicked, window, &Window::imprimir);
    return buttons;
}

} // namespace quelvara::finance
