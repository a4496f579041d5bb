/*
 * Helpers shared by the money windows. The free functions tie widgets (amount boxes, code lists,
 * look-ups, button groups) to a table object's fields through FieldBinding::bindCustom. Each pairs
 * a reader that shows the field's value with a signal handler that writes the person's change
 * back. EditGate and RecordNavigator both follow the table's stateChanged signal and re-run
 * apply() or update() on each change, so their widgets lock and unlock with editing. Failed saves
 * and deletes go through tellFailure(), which shows a message only when the table says the failure
 * concerns the user. EditingRowGridModel limits a grid's editable cells to the row that is open.
 */
#include "finance/window_support.h"

#include "data/table_object.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/lookup_edit.h"
#include "widgets/currency_edit.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelvara::finance {

void noButtonOnEnter(QWidget *window)
{
    // Only push buttons under window are touched; the default button keeps its autoDefault, so
    // Enter still presses it.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (!button->isDefault())
            button->setAutoDefault(false);
}

void layOutRecordWindow(QWidget *window, QWidget *data, QWidget *search, QWidget *buttons, SearchColumn column)
{
    auto *columns = new QHBoxLayout;
    // Stretch factors 3 and 1 give the data box three quarters of the width. The search box sits
    // at the top of its column, and the stretch fills the space under it.
    if (column == SearchColumn::Narrow) {
        columns->addWidget(data, 3);
        auto *right = new QVBoxLayout;
        right->addWidget(search);
        right->addStretch();
        columns->addLayout(right, 1);
    } else {
        // Equal stretch factors split the width in half.
        columns->addWidget(data, 1);
        columns->addWidget(search, 1);
    }
    // Constructed with window as parent, so this becomes the window's own layout and takes
    // ownership of the columns and the button row added to it.
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
}

void tellFailure(TableObject &table, DialogService &dialogs)
{
    if (!table.failureConcernsUser())
        return;
    // The message is read before clearFailure() is called, and the failure is cleared before the
    // dialog opens.
    const QString message = table.lastError();
    table.clearFailure();
    dialogs.message(message);
}

bool saveWithNotice(TableObject &table, DialogService &dialogs)
{
    // The caller gets false on every failed post, whether or not a message was shown, because
    // tellFailure() may stay silent.
    if (!table.post()) {
        tellFailure(table, dialogs);
        return false;
    }
    dialogs.notice(QStringLiteral("Registro Salvo"));
    return true;
}

void sayNotYetAvailable(DialogService &dialogs)
{
    dialogs.information(QString::fromUtf8(ApplicationTitle),
                        QStringLiteral("Este recurso ainda não está disponível nesta versão."));
}

void bindAmount(FieldBinding &binding, CurrencyEdit *box, const QString &field)
{
    // bindCustom takes the reader that puts the field's value into the box and returns the writer
    // used below to store what the person types.
    const auto write = binding.bindCustom(box, field, [box](const QVariant &v) {
        // NULL or invalid values blank the box instead of showing 0. setText is skipped when the
        // box is already empty.
        if (!v.isValid() || v.isNull()) {
            if (!box->text().isEmpty())
                box->setText(QString());
            return;
        }
        // Text being typed that already says the field's value stays as typed ("12," for 12).
        const auto typed = Money::fromText(box->text());
        // The comparison is made as Money rather than as text. Text that does not parse, or parses
        // to a different amount, is replaced by the field's value.
        if (!typed || *typed != Money::fromDouble(v.toDouble()))
            box->setValue(Money::fromDouble(v.toDouble()));
    });
    // Each edit by the person reaches the field as a double, which the reader above then finds
    // equal to the typed text.
    QObject::connect(box, &CurrencyEdit::valueEdited, box, [write](Money value) { write(value.toDouble()); });
}

void fillCodes(QComboBox *list, const QList<Choice> &choices, bool withNone)
{
    // Signals are blocked so that clearing and refilling the list emits no index-change signals to
    // other handlers.
    const QSignalBlocker quiet(list);
    list->clear();
    if (withNone)
        list->addItem(QString(), 0LL);
    for (const Choice &c : choices)
        list->addItem(c.text, c.code);
}

void bindCode(FieldBinding &binding, QComboBox *list, const QString &field)
{
    const auto write = binding.bindCustom(list, field, [list](const QVariant &v) {
        // Blocked so that showing a stored value is not taken as a change of selection.
        const QSignalBlocker quiet(list);
        // NULL is looked up as code 0, the "none" item. A code not in the list gives -1, which
        // clears the selection.
        const int at = list->findData(v.isNull() ? 0LL : v.toLongLong());
        list->setCurrentIndex(at);
    });
    // activated fires only on the person's choice, not on setCurrentIndex, so the reader above
    // never writes back.
    QObject::connect(list, &QComboBox::activated, list, [list, write](int index) {
        const qlonglong code = list->itemData(index).toLongLong();
        // Codes of 0 or less are written as a NULL of type Double. For example, choosing the blank
        // item stores NULL rather than 0.
        write(code > 0 ? QVariant(code) : QVariant(QMetaType(QMetaType::Double)));
    });
}

void bindLookup(FieldBinding &binding, LookupEdit *box, const QString &field)
{
    const auto write =
        binding.bindCustom(box, field, [box](const QVariant &v) { box->setCode(v.isNull() ? 0 : v.toLongLong()); });
    // Same rule as bindCode: a chosen code of 0 or less stores NULL.
    QObject::connect(box, &LookupEdit::chosen, box,
                     [write](qlonglong code) { write(code > 0 ? QVariant(code) : QVariant(QMetaType(QMetaType::Double))); });
}

void bindFlag(FieldBinding &binding, QButtonGroup *group, const QString &field)
{
    // The binding is registered on the group's first button, because a QButtonGroup is not a
    // widget.
    const auto write = binding.bindCustom(group->buttons().value(0), field, [group](const QVariant &v) {
        // A value that names a button id checks that button. NULL or an unknown id clears the
        // group instead.
        if (QAbstractButton *b = v.isNull() ? nullptr : group->button(v.toInt()))
            b->setChecked(true);
        else if (group->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for that one step and then restored.
            group->setExclusive(false);
            group->checkedButton()->setChecked(false);
            group->setExclusive(true);
        }
    });
    // The clicked button's id (1 or 0) is the value stored.
    QObject::connect(group, &QButtonGroup::idClicked, group, [write](int id) { write(id); });
}

EditGate::EditGate(TableObject &table, QList<QWidget *> widgets, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    // Widgets are held through QPointer, so one deleted before the gate is skipped in apply().
    for (QWidget *w : widgets)
        m_widgets << w;
    connect(&table, &TableObject::stateChanged, this, &EditGate::apply);
    // Applied at once, so the widgets start in the right state before any state change arrives.
    apply();
}

void EditGate::add(QWidget *widget)
{
    m_widgets << widget;
    apply();
}

void EditGate::apply()
{
    const bool editing = m_table.isEditing();
    for (const QPointer<QWidget> &w : std::as_const(m_widgets)) {
        if (!w)
            continue;
        auto *line = qobject_cast<QLineEdit *>(w);
        auto *text = qobject_cast<QPlainTextEdit *>(w);
        // Anything other than a line or text box (lists, buttons) is simply disabled.
        if (!line && !text) {
            w->setEnabled(editing);
            continue;
        }
        // A locked box looks read-only and takes no focus until "Novo" or "Editar".
        if (line)
            line->setReadOnly(!editing);
        else
            text->setReadOnly(!editing);
        // Focus is removed as well, so Tab passes over locked boxes.
        w->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
        QPalette look = w->palette();
        // A locked box paints its base in the window colour. Editing restores the base colour of
        // the application palette for that widget.
        look.setColor(QPalette::Base, editing ? QApplication::palette(w).color(QPalette::Base) : look.color(QPalette::Window));
        w->setPalette(look);
    }
}

RecordNavigator::RecordNavigator(TableObject &table, DialogService &dialogs, QWidget *parent, QList<Button> buttons)
    : QWidget(parent)
    , m_table(table)
{
    struct Look {
        QString symbol;
        QString hint;
        QString name;
    };
    // Built once and shared by every navigator. It holds each button's symbol, the hint used as
    // tooltip and accessible name, and the object name.
    static const QHash<Button, Look> looks{
        {Primeiro, {QStringLiteral("|◀"), QStringLiteral("Primeiro"), QStringLiteral("BtPrimeiro")}},
        {Anterior, {QStringLiteral("◀"), QStringLiteral("Anterior"), QStringLiteral("BtAnterior")}},
        {Proximo, {QStringLiteral("▶"), QStringLiteral("Próximo"), QStringLiteral("BtProximo")}},
        {Ultimo, {QStringLiteral("▶|"), QStringLiteral("Último"), QStringLiteral("BtUltimo")}},
        {Inserir, {QStringLiteral("+"), QStringLiteral("Inserir"), QStringLiteral("BtInserir")}},
        {Excluir, {QStringLiteral("−"), QStringLiteral("Excluir"), QStringLiteral("BtExcluir")}},
        {Editar, {QStringLiteral("▲"), QStringLiteral("Editar"), QStringLiteral("BtEditar")}},
        {Salvar, {QStringLiteral("✓"), QStringLiteral("Salvar"), QStringLiteral("BtSalvar")}},
        {Cancelar, {QStringLiteral("✗"), QStringLiteral("Cancelar"), QStringLiteral("BtCancelar")}},
        {Atualizar, {QStringLiteral("↻"), QStringLiteral("Atualizar"), QStringLiteral("BtAtualizar")}},
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (Button b : buttons) {
        auto *button = new QToolButton(this);
        button->setText(looks[b].symbol);
        button->setToolTip(looks[b].hint);
        button->setAccessibleName(looks[b].hint);
        button->setObjectName(looks[b].name);
        button->setMinimumWidth(30);
        layout->addWidget(button);
        m_buttons.insert(b, button);
        // dialogs is captured by reference, so the DialogService must outlive the navigator.
        connect(button, &QToolButton::clicked, this, [this, b, &dialogs] {
            switch (b) {
            case Primeiro:
                m_table.first();
                break;
            case Anterior:
                m_table.prior();
                break;
            case Proximo:
                m_table.next();
                break;
            case Ultimo:
                m_table.last();
                break;
            case Inserir:
                m_table.insert();
                break;
            case Excluir:
                // Delete runs only when there is a current row and the person answers yes; the
                // question's default answer is No. tellFailure follows only when remove() returns
                // false.
                if (m_table.hasCurrentRow() && dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No) &&
                    !m_table.remove())
                    tellFailure(m_table, dialogs);
                break;
            case Editar:
                m_table.edit();
                break;
            case Salvar:
                if (!m_table.post())
                    tellFailure(m_table, dialogs);
                break;
            case Cancelar:
                m_table.cancel();
                break;
            case Atualizar:
                m_table.refresh();
                break;
            }
            // The after-action runs for every click, whether or not the button's action succeeded.
            if (m_after)
                m_after(b);
        });
    }
    layout->addStretch();
    connect(&table, &TableObject::stateChanged, this, &RecordNavigator::update);
    update();
}

void RecordNavigator::update()
{
    const bool editing = m_table.isEditing();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const bool whileEditing = it.key() == Salvar || it.key() == Cancelar;
        // Salvar and Cancelar are enabled only while editing. Atualizar and the four moves (enum
        // values up to Ultimo) are always enabled. Inserir, Excluir and Editar are enabled only
        // when not editing. For example, during an insert Salvar is on and Inserir is off.
        it.value()->setEnabled(whileEditing ? editing : (it.key() == Atualizar || it.key() <= Ultimo || !editing));
    }
}

EditingRowGridModel::EditingRowGridModel(TableObject &table, QList<GridColumn> columns, bool insertOnly, QObject *parent)
    : DataGridModel(table, std::move(columns), parent)
    , m_rows(table)
    , m_insertOnly(insertOnly)
{
    // The row's cells become editable (or stop being) as the table starts or ends editing.
    connect(&table, &TableObject::stateChanged, this, [this] {
        // Every cell is reported as changed so that views query flags() again. An empty grid has
        // nothing to report.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

Qt::ItemFlags EditingRowGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DataGridModel::flags(index);
    // With insertOnly, a row opened by edit() stays closed; only the Insert state opens it.
    const bool open = m_insertOnly ? m_rows.state() == TableObject::State::Insert : m_rows.isEditing();
    // Only the table's current row can be typed into; every other row loses ItemIsEditable.
    if (!open || index.row() != m_rows.currentIndex())
        f &= ~Qt::ItemIsEditable;
    return f;
}

std::optional<QString> invalidDateMessage(const QList<QLineEdit *> &boxes)
{
    for (QLineEdit *box : boxes) {
        const QString typed = box->text();
        bool anyDigit = false;
        // A box with no digit at all, such as a blank one or one holding only "/", counts as empty
        // and passes.
        for (QChar c : typed)
            anyDigit = anyDigit || c.isDigit();
        if (anyDigit && !dateFromText(typed).isValid())
            return QStringLiteral("'%1' não é uma data válida").arg(typed.trimmed());
    }
    return std::nullopt;
}

QString invalidAmountMessage()
{
    return QStringLiteral("valor informado é inválido");
}

bool amountsAcceptable(TableObject &table, const QStringList &fields)
{
    for (const QString &field : fields) {
        // NULL fields pass. Every other field is checked as Money.
        const QVariant v = table.value(field);
        if (!v.isNull() && !isAcceptableAmount(Money::fromDouble(v.toDouble())))
            return false;
    }
    return true;
}

} // namespace quelvara::finance
