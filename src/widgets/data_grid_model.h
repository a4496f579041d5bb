#pragma once
// Shows a table or query object in a QTableView: the rows read so far (more are read as the grid
// scrolls, and a table object releases those far from where the grid stands, so memory stays
// flat over a whole table), the columns a window chooses by field name, edited in place for table
// objects. Amounts (every number with decimals) are right-aligned.
#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <functional>

class QTableView;

namespace quelvara {

class QueryObject;
class TableObject;

struct GridColumn {
    QString field;
    QString header;
    // Text shown for a value; default: dates dd/mm/yyyy, times hh:mm:ss, numbers with ",".
    std::function<QString(const QVariant &)> format = {};
    bool editable = false;
};

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataGridModel(TableObject &table, QList<GridColumn> columns, QObject *parent = nullptr);
    DataGridModel(QueryObject &query, QList<GridColumn> columns, QObject *parent = nullptr);

    // Colours (or fonts) of a whole row: called with the row and Qt::ForegroundRole,
    // Qt::BackgroundRole or Qt::FontRole; an invalid QVariant keeps the default.
    void setRowStyle(std::function<QVariant(int row, int role)> style) { m_rowStyle = std::move(style); }
    // The value of a field in a row read so far (for row styles).
    QVariant rowValue(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Keeps view's current row and the object's current row together, both ways, and reads
    // earlier rows when the view is scrolled to the top of what was read. The columns take the
    // width of their contents and headers whenever the rows are read anew, widen for rows read or
    // changed later, and the last one takes the room that is left.
    void attach(QTableView *view);

    // For the grids of a table object whose order the window leaves open (after attach): a
    // click on a sortable column's header sorts by it, a second click reverses the order, and
    // the table gets its own order back when the view's window closes.
    void sortByHeader();
    // A column the rows may be sorted by: header sorting is on and the column's field leads an
    // index of the table (sorting by any other column would sort the whole table for every page).
    bool isSortable(int column) const;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void connectTable();
    void connectQuery();
    int fieldOf(int column) const;
    // The column shows a field of amounts (a number with decimals).
    bool showsAmounts(int column) const;
    void keepTopRow();
    void showSortIndicator();
    void fitColumns();
    void widenColumns();
    void widenColumnsSoon();
    void selectCurrent(int row);

    TableObject *m_table = nullptr;
    QueryObject *m_query = nullptr;
    QList<GridColumn> m_columns;
    QList<int> m_fields;
    std::function<QVariant(int, int)> m_rowStyle;
    QPointer<QTableView> m_view;
    bool m_syncing = false;   // the view is being moved to the table object's current row
    bool m_following = false; // the table object is adding a row
    bool m_releasing = false; // rows are being released: the view does not follow the current row
    bool m_autoScroll = true;
    // A hidden grid sizes its columns to what it shows when it is shown, not at each new set of rows.
    bool m_columnsToFit = false;
    bool m_widenPending = false;
    int m_keepAtTop = -1; // the row to show at the top once rows above it came or went
    bool m_sortByHeader = false;
    int m_sortColumn = -1; // -1: the table's own order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace quelvara
