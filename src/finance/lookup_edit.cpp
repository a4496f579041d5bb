/*
 * Typing refills a model with the search results for the text so far, and the completer shows
 * those rows unfiltered below the box. A row becomes the value when it is activated in that list,
 * when its whole name is typed and the box is left, or when Enter is pressed. The box keeps m_code
 * and m_name together, so text equal to m_name means nothing changed. setCode only shows a row,
 * while choose also emits chosen().
 */
#include "finance/lookup_edit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace quelvara::finance {

namespace {
// Each row keeps its code, and its bare name apart from the shown text, which may carry a detail;
// the completer matches NameRole, so picking a row puts only the name into the box.
constexpr int CodeRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;
} // namespace

LookupEdit::LookupEdit(Search search, NameOf nameOf, QWidget *parent)
    : QLineEdit(parent)
    , m_search(std::move(search))
    , m_nameOf(std::move(nameOf))
    , m_model(new QStandardItemModel(this))
    , m_completer(new QCompleter(m_model, this))
{
    // The search has already matched the prefix, so the completer must show every row it was given
    // rather than filter them again.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionRole(NameRole);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { choose(index.data(CodeRole).toLongLong()); });
    connect(this, &QLineEdit::textEdited, this, &LookupEdit::offer);
}

void LookupEdit::setCode(qlonglong code)
{
    // Negative codes are kept as 0, meaning no row.
    m_code = code > 0 ? code : 0;
    m_name = m_code > 0 && m_nameOf ? m_nameOf(m_code) : QString();
    if (text() != m_name)
        setText(m_name);
}

void LookupEdit::choose(qlonglong code)
{
    setCode(code);
    Q_EMIT chosen(m_code);
}

QStringList LookupEdit::offered() const
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row)
        names << m_model->item(row)->data(NameRole).toString();
    return names;
}

void LookupEdit::offer(const QString &text)
{
    // Clearing first means an emptied box, or one with no search, offers nothing.
    m_model->clear();
    if (text.isEmpty() || !m_search)
        return;
    for (const Choice &choice : m_search(text)) {
        auto *item =
            new QStandardItem(choice.detail.isEmpty() ? choice.text : choice.text + QStringLiteral("   ") + choice.detail);
        item->setData(choice.code, CodeRole);
        item->setData(choice.text, NameRole);
        m_model->appendRow(item);
    }
    if (hasFocus() && m_model->rowCount() > 0)
        m_completer->complete();
}

// Leaving the box: an emptied box chooses nothing, a whole name typed chooses its row, anything
// else shows the chosen row again.
void LookupEdit::settle()
{
    // Leaving a read-only box, or one whose text still shows the chosen name, settles nothing and
    // emits nothing.
    if (isReadOnly() || text() == m_name)
        return;
    if (text().trimmed().isEmpty()) {
        choose(0);
        return;
    }
    const QString typed = text().trimmed();
    // The typed text is searched again as a prefix, and only a name equal to it, ignoring case, is
    // chosen; the first such row wins, so with "Ana" and "Ana Maria" offered, typing "ana" chooses
    // "Ana".
    for (const Choice &choice : m_search ? m_search(typed) : QList<Choice>())
        if (choice.text.compare(typed, Qt::CaseInsensitive) == 0) {
            choose(choice.code);
            return;
        }
    // The code is unchanged and no signal is emitted.
    setText(m_name);
}

void LookupEdit::focusOutEvent(QFocusEvent *event)
{
    // The list below the box taking the keys is not leaving the box.
    if (event->reason() != Qt::PopupFocusReason) {
        // The list is hidden before settling so it does not stay open once the box is left.
        m_completer->popup()->hide();
        settle();
    }
    QLineEdit::focusOutEvent(event);
}

void LookupEdit::keyPressEvent(QKeyEvent *event)
{
    // The base class handles the key first, so Enter settles the text as it stands after that key.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        settle();
}

} // namespace quelvara::finance
