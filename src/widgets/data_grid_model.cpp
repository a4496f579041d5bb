#include "widgets/data_grid_model.h"

#include "data/query_object.h"
#include "data/table_object.h"
#include "domain/formats.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

namespace quelvara {

namespace {

// A width given to the last column (fitting or widening it) stays until the view is resized:
// asked again, the header gives it the room that is left now — never less than its contents.
void stretchLastColumn(QTableView *view)
{
    QHeaderView *header = view->horizontalHeader();
    int last = -1;
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            last = header->logicalIndex(visual);
    if (!header->stretchLastSection() || last < 0)
        return;
    const int contents = header->sectionSize(last);
    header->setStretchLastSection(false);
    header->setStretchLastSection(true);
    if (header->sectionSize(last) < contents)
        header->resizeSection(last, contents);
}

} // namespace

DataGridModel::DataGridModel(TableObject &table, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(&table)
    , m_columns(std::move(columns))
{
    for (const GridColumn &c : m_columns)
        m_fields << table.fieldIndex(c.field);
    connectTable();
}

DataGridModel::DataGridModel(QueryObject &query, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_query(&query)
    , m_columns(std::move(columns))
{
    connectQuery();
}

void DataGridModel::connectTable()
{
    TableObject *t = m_table;
    connect(t, &TableObject::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(t, &TableObject::rowsReset, this, [this] { endResetModel(); });
    connect(t, &TableObject::rowsAboutToBeAppended, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(t, &TableObject::rowsAppended, this, [this] { endInsertRows(); });
    // Rows read before what the view shows, or released above it, leave it showing the same rows.
    connect(t, &TableObject::rowsAboutToBePrepended, this, [this](int count) {
        m_keepAtTop = m_view && m_view->rowAt(0) >= 0 ? m_view->rowAt(0) + count : -1;
        beginInsertRows({}, 0, count - 1);
    });
    connect(t, &TableObject::rowsPrepended, this, [this] {
        endInsertRows();
        keepTopRow();
    });
    connect(t, &TableObject::rowsAboutToBeReleased, this, [this](int first, int last) {
        m_keepAtTop = m_view && first == 0 && m_view->rowAt(0) > last ? m_view->rowAt(0) - (last + 1) : -1;
        // The current row may go with the released rows, and another become current: that must
        // not pull the view back to it.
        if (m_view && !m_releasing) {
            m_autoScroll = m_view->hasAutoScroll();
            m_view->setAutoScroll(false);
        }
        m_releasing = true;
        beginRemoveRows({}, first, last);
    });
    connect(t, &TableObject::rowsReleased, this, [this] {
        endRemoveRows();
        keepTopRow();
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_releasing = false;
                if (m_view)
                    m_view->setAutoScroll(m_autoScroll);
            },
            Qt::QueuedConnection);
    });
    // While the table object adds a row (and makes it current) the view only follows: what it
    // does meanwhile (moving its current cell, committing an editor left open on another row)
    // must not move the table or write into its rows.
    connect(t, &TableObject::rowAboutToBeInserted, this, [this](int row) {
        m_following = true;
        beginInsertRows({}, row, row);
    });
    connect(t, &TableObject::rowInserted, this, [this] {
        endInsertRows();
        m_following = false;
    });
    connect(t, &TableObject::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(t, &TableObject::rowRemoved, this, [this] { endRemoveRows(); });
    connect(t, &TableObject::rowChanged, this, [this](int row) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DataGridModel::connectQuery()
{
    QueryObject *q = m_query;
    const auto refields = [this] {
        m_fields.clear();
        for (const GridColumn &c : m_columns)
            m_fields << m_query->fieldIndex(c.field);
    };
    refields();
    connect(q, &QueryObject::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(q, &QueryObject::rowsReset, this, [this, refields] {
        refields();
        endResetModel();
    });
    connect(q, &QueryObject::rowsAboutToBeAppended, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(q, &QueryObject::rowsAppended, this, [this] { endInsertRows(); });
}

void DataGridModel::keepTopRow()
{
    if (m_view && m_keepAtTop >= 0 && m_keepAtTop < rowCount())
        m_view->scrollTo(index(m_keepAtTop, 0), QAbstractItemView::PositionAtTop);
    m_keepAtTop = -1;
}

int DataGridModel::fieldOf(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
}

QVariant DataGridModel::rowValue(int row, const QString &field) const
{
    if (m_table)
        return m_table->bufferedValue(row, m_table->fieldIndex(field));
    return m_query->bufferedValue(row, m_query->fieldIndex(field));
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_table ? m_table->bufferedRowCount() : m_query->bufferedRowCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

bool DataGridModel::showsAmounts(int column) const
{
    return m_table && m_table->fieldType(fieldOf(column)) == QMetaType::Double;
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int field = fieldOf(index.column());
    const QVariant value = m_table ? m_table->bufferedValue(index.row(), field) : m_query->bufferedValue(index.row(), field);
    switch (role) {
    case Qt::DisplayRole: {
        const auto &format = m_columns[index.column()].format;
        return format ? format(value) : plainText(value);
    }
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        // Amounts (and every other number with decimals) line up on the right, as in a ledger.
        if (showsAmounts(index.column()) || value.typeId() == QMetaType::Double)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole:
        return m_rowStyle ? m_rowStyle(index.row(), role) : QVariant();
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].header;
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && isSortable(section))
        return QStringLiteral("Clique para ordenar por %1").arg(m_columns[section].header);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_table && index.isValid() && m_columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || role != Qt::EditRole || !index.isValid())
        return false;
    // An editor closed on a row the table object has moved away from by itself belongs to that
    // row's past: its text is dropped rather than written into the row (or the move undone).
    if (m_following || m_syncing)
        return false;
    // An editor gives back its text whenever it closes: an unchanged value starts no edit (an
    // empty editor over an empty cell included).
    const QVariant stored = m_table->bufferedValue(index.row(), fieldOf(index.column()));
    if (stored == value || (stored.isNull() && value.metaType().id() == QMetaType::QString && value.toString().isEmpty()))
        return true;
    if (!m_table->setCurrentIndex(index.row()) || !m_table->edit())
        return false;
    return m_table->setValue(m_columns[index.column()].field, value);
}

bool DataGridModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid())
        return false;
    return m_table ? !m_table->atEnd() : !m_query->atEnd();
}

void DataGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    if (m_table)
        m_table->fetchMore();
    else
        m_query->fetchMore();
}

void DataGridModel::sortByHeader()
{
    Q_ASSERT_X(m_view && m_table, "DataGridModel::sortByHeader", "attach a table object's grid first");
    if (!m_view || !m_table || m_sortByHeader)
        return;
    m_sortByHeader = true;
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // The header turns its indicator on every click; it shows the table's order again.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (isSortable(column))
            sort(column, m_sortColumn == column && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        showSortIndicator();
    });
    m_view->window()->installEventFilter(this);
}

bool DataGridModel::isSortable(int column) const
{
    return m_table && m_sortByHeader && column >= 0 && column < m_columns.size() && m_table->canSortBy(m_columns[column].field);
}

void DataGridModel::sort(int column, Qt::SortOrder order)
{
    if (!isSortable(column) || !m_table->sortBy(m_columns[column].field, order))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    showSortIndicator();
}

void DataGridModel::showSortIndicator()
{
    if (!m_view)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    header->setSortIndicatorShown(m_sortColumn >= 0);
    if (m_sortColumn >= 0)
        header->setSortIndicator(m_sortColumn, m_sortOrder);
}

void DataGridModel::fitColumns()
{
    if (!m_view)
        return;
    m_columnsToFit = !m_view->isVisible();
    if (!m_columnsToFit) {
        m_view->resizeColumnsToContents();
        stretchLastColumn(m_view);
    }
}

void DataGridModel::widenColumns()
{
    m_widenPending = false;
    if (!m_view)
        return;
    if (!m_view->isVisible()) {
        m_columnsToFit = true;
        return;
    }
    // The view's own measure of what the rows in sight need (protected in QTableView, public in its base).
    const QAbstractItemView *view = m_view.data();
    QHeaderView *header = m_view->horizontalHeader();
    for (int c = 0; c < columnCount(); ++c) {
        if (m_view->isColumnHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        const int needed = qMax(view->sizeHintForColumn(c), header->isHidden() ? 0 : header->sectionSizeHint(c));
        if (m_view->columnWidth(c) < needed)
            m_view->setColumnWidth(c, needed);
    }
    stretchLastColumn(m_view);
}

void DataGridModel::widenColumnsSoon()
{
    if (m_widenPending || !m_view)
        return;
    m_widenPending = true;
    QMetaObject::invokeMethod(this, &DataGridModel::widenColumns, Qt::QueuedConnection);
}

void DataGridModel::selectCurrent(int row)
{
    if (!m_view || m_syncing || row < 0)
        return;
    m_syncing = true;
    const QModelIndex current = m_view->currentIndex();
    m_view->setCurrentIndex(index(row, current.isValid() ? current.column() : 0));
    m_syncing = false;
}

bool DataGridModel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_view && watched == m_view && m_columnsToFit)
        fitColumns();
    if (event->type() == QEvent::Hide && m_view && watched == m_view->window() && m_sortColumn >= 0) {
        m_sortColumn = -1;
        m_table->sortBy({});
        showSortIndicator();
    }
    return QAbstractTableModel::eventFilter(watched, event);
}

void DataGridModel::attach(QTableView *view)
{
    m_view = view;
    view->setModel(this);
    // One line per row; columns as wide as what they show (headers included), each time new rows
    // replace the old ones; rows read later or changed widen a column they do not fit; the last
    // column takes the room that is left.
    view->setWordWrap(false);
    view->horizontalHeader()->setStretchLastSection(true);
    connect(this, &QAbstractItemModel::modelReset, this, &DataGridModel::fitColumns);
    connect(this, &QAbstractItemModel::rowsInserted, this, &DataGridModel::widenColumns);
    connect(this, &QAbstractItemModel::dataChanged, this, &DataGridModel::widenColumnsSoon);
    view->installEventFilter(this);
    if (m_table)
        connect(m_table, &TableObject::currentChanged, this, &DataGridModel::selectCurrent);
    else
        connect(m_query, &QueryObject::currentChanged, this, &DataGridModel::selectCurrent);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || m_following || !current.isValid())
            return;
        m_syncing = true;
        bool moved = m_table ? m_table->setCurrentIndex(current.row()) : m_query->setCurrentIndex(current.row());
        m_syncing = false;
        if (!moved && m_table) // a pending edit could not be saved: stay on its row
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_view && m_table->currentIndex() >= 0)
                        m_view->setCurrentIndex(index(m_table->currentIndex(), 0));
                },
                Qt::QueuedConnection);
    });
    if (m_table)
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (value == 0 && !m_table->atStart())
                QMetaObject::invokeMethod(
                    m_table, [t = m_table] { t->fetchBefore(); }, Qt::QueuedConnection);
        });
}

} // namespace quelvara
