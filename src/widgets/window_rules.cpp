/*
 * Widget behaviour shared by windows: makeReadOnly locks and restyles a line edit, setReadingOrder
 * chains the tab order, and focusFirstField walks a window's focus chain, using takesInput to find
 * the first editable widget.
 */
#include "widgets/window_rules.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quelvara {

void makeReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette look = edit->palette();
    look.setColor(QPalette::Base, look.color(QPalette::Window));
    edit->setPalette(look);
}

void setReadingOrder(const QList<QWidget *> &readingOrder)
{
    // Each pair links one widget to the next, so a list of zero or one widget changes nothing.
    for (qsizetype i = 1; i < readingOrder.size(); ++i)
        QWidget::setTabOrder(readingOrder[i - 1], readingOrder[i]);
}

namespace {
bool takesInput(QWidget *w)
{
    // Buttons and any other widget type not tested below return false even when they take Tab
    // focus.
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<QTextEdit *>(w))
        return !edit->isReadOnly();
    if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
        return !box->isReadOnly();
    return qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w);
}
} // namespace

bool focusFirstField(QWidget *window)
{
    // The focus chain is circular, so the walk stops when it comes back to the window; a null link
    // also ends it.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The w->window() test skips widgets of dialogs or other windows that share the chain.
        if (w->window() == window && takesInput(w)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace quelvara
