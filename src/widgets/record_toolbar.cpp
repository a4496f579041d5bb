/*
 * A horizontal bar of push buttons that drive one TableObject and report its failures through
 * DialogService. The constructor builds the listed buttons, and each click looks up its action in
 * m_actions by button, so setAction can replace an action at any time after construction. A click
 * clears the table's failure, runs the action, then calls tellFailure; save and remove call
 * tellFailure themselves, and because it clears the failure the message appears once. addButton
 * places extra buttons before the stretch that precedes Sair and redoes the tab order.
 */
#include "widgets/record_toolbar.h"

#include "data/table_object.h"
#include "widgets/dialog_service.h"
#include "widgets/window_rules.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quelvara {

QList<RecordToolbar::Button> RecordToolbar::standardButtons()
{
    return {Novo, Salvar, Editar, Cancelar, Excluir, Atualizar, First, Prior, Next, Last, Sair};
}

RecordToolbar::RecordToolbar(TableObject &table, DialogService &dialogs, QWidget *window, QList<Button> buttons)
    : QWidget(window)
    , m_table(table)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_layout(new QHBoxLayout(this))
{
    // Keyed by Button, so the order on screen comes from the list passed in; a button missing from
    // these tables gets an empty caption or object name.
    static const QHash<Button, QString> captions{{Novo, QStringLiteral("Novo")},       {Salvar, QStringLiteral("Salvar")},
                                                 {Editar, QStringLiteral("Editar")},   {Cancelar, QStringLiteral("Cancelar")},
                                                 {Excluir, QStringLiteral("Excluir")}, {Atualizar, QStringLiteral("Atualizar")},
                                                 {Sair, QStringLiteral("Sair")},       {First, QStringLiteral("|<")},
                                                 {Prior, QStringLiteral("<")},         {Next, QStringLiteral(">")},
                                                 {Last, QStringLiteral(">|")}};
    static const QHash<Button, QString> names{{Novo, "BtNovo"},         {Salvar, "BtSalvar"},   {Editar, "BtEditar"},
                                              {Cancelar, "BtCancelar"}, {Excluir, "BtExcluir"}, {Atualizar, "BtAtualizar"},
                                              {Sair, "BtSair"},         {First, "BtPrimeiro"},  {Prior, "BtAnterior"},
                                              {Next, "BtProximo"},      {Last, "BtUltimo"}};
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Filled before any button is made and read at click time, so the click lambdas always run the
    // current entry.
    m_actions = {{Novo, [this] { m_table.insert(); }},  {Salvar, [this] { save(); }},
                 {Editar, [this] { m_table.edit(); }},  {Cancelar, [this] { m_table.cancel(); }},
                 {Excluir, [this] { remove(); }},       {Atualizar, [this] { m_table.refresh(); }},
                 {Sair, [this] { m_window->close(); }}, {First, [this] { m_table.first(); }},
                 {Prior, [this] { m_table.prior(); }},  {Next, [this] { m_table.next(); }},
                 {Last, [this] { m_table.last(); }}};
    for (Button b : buttons) {
        auto *button = new QPushButton(captions.value(b), this);
        button->setObjectName(names.value(b));
        button->setAutoDefault(false); // Enter in a field presses no button of the bar
        // The range test relies on the enum order First, Prior, Next, Last; these buttons carry
        // only arrow captions.
        if (b >= First && b <= Last)
            button->setMaximumWidth(36);
        // The stretch goes in just before Sair and pushes it to the right end; addButton relies on
        // that item sitting one place before Sair.
        if (b == Sair)
            m_layout->addStretch();
        m_layout->addWidget(button);
        m_buttons.insert(b, button);
        connect(button, &QPushButton::clicked, this, [this, b] {
            // A button whose action was replaced by an empty function skips the failure handling;
            // only the Novo focus check below still runs.
            if (const auto action = m_actions.value(b)) {
                // Clearing first means tellFailure reports only a failure from this click, not one
                // left over from an earlier call.
                m_table.clearFailure();
                action(); // a move saves a pending edit first
                tellFailure();
            }
            // Checked after the action, so when insert did not leave the table in Insert state the
            // cursor stays where it was.
            if (b == Novo && m_table.state() == TableObject::State::Insert)
                focusFirstField(m_window); // a new record is typed from its first field on
        });
    }
}

QPushButton *RecordToolbar::addButton(const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setAutoDefault(false);
    // With the standard buttons the layout holds ten buttons at 0–9, the stretch at 10 and Sair at
    // 11, so at is 10 and the new button lands before the stretch, next to the others; without
    // Sair it goes at the end.
    const int at = m_buttons.contains(Sair) ? m_layout->indexOf(m_buttons.value(Sair)) - 1 : m_layout->count();
    m_layout->insertWidget(at, button);
    // Tab goes along the bar as it reads, the new button in its place.
    QList<QWidget *> inOrder;
    // Only widget items are collected; the stretch has no widget and is skipped.
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *w = m_layout->itemAt(i)->widget())
            inOrder << w;
    setReadingOrder(inOrder);
    return button;
}

void RecordToolbar::setAction(Button which, std::function<void()> action)
{
    m_actions.insert(which, std::move(action));
}

void RecordToolbar::tellFailure()
{
    // A failure the person need not hear about is left set on the table, not cleared.
    if (!m_table.failureConcernsUser())
        return;
    const QString message = m_table.lastError();
    // Cleared before the dialog opens, so the click handler's own tellFailure after save or remove
    // finds nothing and the message is not shown twice.
    m_table.clearFailure();
    m_dialogs.message(message);
}

bool RecordToolbar::save()
{
    if (!m_table.post()) {
        tellFailure();
        return false;
    }
    m_dialogs.notice(QStringLiteral("Registro Salvo"));
    return true;
}

bool RecordToolbar::remove()
{
    // The default answer is No, so dismissing the question keeps the record.
    if (!m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        return false;
    if (m_table.remove())
        return true;
    tellFailure();
    return false;
}

} // namespace quelvara
