/*
 * Drives a line edit paired with a list that is a window of its own beneath it. Typing or the
 * arrow action emits searchRequested so the window can narrow the model, then showRows places and
 * shows the list when the model has rows, or hides it when it has none. Keys move the list's
 * current row while focus stays in the box. Enter or a click goes through choose, which closes the
 * list, copies column 0 of that row into the box and emits chosen. The list is hidden when focus
 * leaves for elsewhere or the box is hidden, and is placed again when the box is resized.
 */
#include "widgets/lookup_box.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace quelvara {

namespace {
// The most rows the list shows at once; a page key moves one less than this, 11 rows.
constexpr int VisibleRows = 12;
}

LookupBox::LookupBox(QWidget *parent)
    : QLineEdit(parent)
    , m_popup(new QListView(this))
{
    // A window of its own that never takes the focus: typing stays in the box.
    m_popup->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popup->setFocusPolicy(Qt::NoFocus);
    m_popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_popup->setUniformItemSizes(true);
    m_popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_popup->setObjectName(QStringLiteral("ListaPesquisa"));
    // A click on a row goes through the same choose as Enter.
    connect(m_popup, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });

    QAction *arrow = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    arrow->setObjectName(QStringLiteral("AbrirLista"));
    connect(arrow, &QAction::triggered, this, [this] {
        // Focus goes to the box first, so the keys that follow reach keyPressEvent and a later
        // loss of focus closes the list.
        setFocus();
        openList();
    });
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        Q_EMIT searchRequested(text);
        // textEdited fires only for user typing, so the setText in choose does not start a new
        // search.
        showRows();
    });
}

void LookupBox::setModel(QAbstractItemModel *model)
{
    m_popup->setModel(model);
    // A new search starts at its first row.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_popup->model()->rowCount() > 0)
            m_popup->setCurrentIndex(m_popup->model()->index(0, 0));
    });
}

QAbstractItemModel *LookupBox::model() const
{
    return m_popup->model();
}

void LookupBox::openList()
{
    Q_EMIT searchRequested(text());
    showRows();
}

void LookupBox::closeList()
{
    m_popup->hide();
}

void LookupBox::placePopup()
{
    // Between 1 and VisibleRows rows tall: 30 rows read give 12, and an empty or absent model
    // still gives 1.
    const int rows = qMin(VisibleRows, qMax(1, m_popup->model() ? m_popup->model()->rowCount() : 1));
    // Before any row is laid out the row's size hint can be 0 or less, so the font's height plus 4
    // is used instead.
    const int rowHeight = m_popup->sizeHintForRow(0) > 0 ? m_popup->sizeHintForRow(0) : fontMetrics().height() + 4;
    const int frame = 2 * m_popup->frameWidth();
    QPoint at = mapToGlobal(QPoint(0, height()));
    QSize size(width(), rows * rowHeight + frame);
    // Above the box when there is no room under it.
    if (const QScreen *s = screen(); s && at.y() + size.height() > s->availableGeometry().bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    m_popup->setGeometry(QRect(at, size));
}

void LookupBox::showRows()
{
    if (!m_popup->model() || m_popup->model()->rowCount() == 0) {
        closeList();
        return;
    }
    // Keeps the row the keys moved to; only a list with no current row starts at the first.
    if (!m_popup->currentIndex().isValid())
        m_popup->setCurrentIndex(m_popup->model()->index(0, 0));
    placePopup();
    m_popup->show();
}

void LookupBox::choose(int row)
{
    closeList();
    if (!m_popup->model() || row < 0 || row >= m_popup->model()->rowCount())
        return;
    setText(m_popup->model()->index(row, 0).data().toString());
    Q_EMIT chosen(row);
}

void LookupBox::keyPressEvent(QKeyEvent *event)
{
    const bool open = m_popup->isVisible();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // With the list closed only Down opens it; Up and the page keys are swallowed and do not
        // reach the box.
        if (!open) {
            if (event->key() == Qt::Key_Down)
                openList();
            return;
        }
        const int page = VisibleRows - 1;
        const int step = event->key() == Qt::Key_Down       ? 1
                         : event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_PageDown ? page
                                                            : -page;
        const int last = m_popup->model()->rowCount() - 1;
        int row = qBound(0, m_popup->currentIndex().row() + step, last);
        // With 50 rows read and row 45 current, Page Down is bounded to 49; if the model can read
        // more it does, and the step is taken again against the new count, landing on 56 once at
        // least 57 rows exist.
        if (row == last && m_popup->model()->canFetchMore({})) { // reading on past the last row read
            m_popup->model()->fetchMore({});
            row = qBound(0, m_popup->currentIndex().row() + step, m_popup->model()->rowCount() - 1);
        }
        m_popup->setCurrentIndex(m_popup->model()->index(row, 0));
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open && m_popup->currentIndex().isValid()) {
            choose(m_popup->currentIndex().row());
            return;
        }
        // Enter with the list closed, or with no current row, goes on to the box's own handling.
        break;
    case Qt::Key_Escape:
        if (open) {
            closeList();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void LookupBox::focusOutEvent(QFocusEvent *event)
{
    // A click on the list (a window of its own) is no reason to close it.
    if (!m_popup->isVisible() || !m_popup->geometry().contains(QCursor::pos()))
        closeList();
    QLineEdit::focusOutEvent(event);
}

void LookupBox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The list is a separate window, so it does not follow the box's size by itself.
    if (m_popup->isVisible())
        placePopup();
}

void LookupBox::hideEvent(QHideEvent *event)
{
    // Being a separate window, the list would otherwise stay on screen after the box is hidden.
    closeList();
    QLineEdit::hideEvent(event);
}

} // namespace quelvara
