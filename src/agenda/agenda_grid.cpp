/*
 * Decides each appointment row's colours and builds the agenda's grid and colour legend from that
 * rule. listingRowTone reads one buffered row of a listing query into AgendaRowFacts and passes it
 * to agendaRowTone. rowColours turns the tone into a text and background colour.
 * AgendaCellDelegate repeats this for every cell at paint time, reading the row and the clock
 * afresh, so a repaint alone can turn a row late. createAgendaGrid puts a DataGridModel, this
 * delegate and a column-width policy on a new QTableView, and createColourLegend draws the
 * matching key.
 */
#include "agenda/agenda_grid.h"

#include "data/query_object.h"
#include "domain/clock.h"
#include "widgets/data_grid_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace quelvara {

// Each coloured tone pairs white text with its palette background. Plain leaves the switch and
// takes the black-on-white default below.
RowColours rowColours(RowTone tone)
{
    switch (tone) {
    case RowTone::Return:
        return {Qt::white, palette::Green};
    case RowTone::Late:
        return {Qt::white, palette::Red};
    case RowTone::Attended:
        return {Qt::white, palette::Blue};
    case RowTone::Plain:
        break;
    }
    return {Qt::black, Qt::white};
}

// Fields are read by name from the query's buffer, so the listing is expected to carry Paciente,
// Retorno, Data, Hora and Status. The row is the view's row index, passed straight to
// bufferedValue.
RowTone listingRowTone(const QueryObject &listing, int row, const QDateTime &now)
{
    // The field index is looked up on every call, so one painted cell costs five name lookups.
    const auto value = [&](const char *field) {
        return listing.bufferedValue(row, listing.fieldIndex(QString::fromLatin1(field)));
    };
    AgendaRowFacts facts;
    facts.paciente = value("Paciente").toString();
    facts.retorno = value("Retorno").toInt();
    facts.data = value("Data").toDate();
    facts.hora = value("Hora").toTime();
    facts.status = value("Status").toString();
    return agendaRowTone(facts, now);
}

AgendaCellDelegate::AgendaCellDelegate(QueryObject &listing, const Clock &clock, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_listing(listing)
    , m_clock(clock)
{
}

void AgendaCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Nothing is cached: the tone is worked out per cell from the current buffer and the clock's
    // time at this paint.
    const RowColours colours = rowColours(listingRowTone(m_listing, index.row(), m_clock.now()));
    // Saving and restoring stops the pen and font set here from carrying over to the next cell
    // painted with the same painter.
    painter->save();
    painter->fillRect(option.rect, colours.background);
    painter->setPen(colours.text);
    painter->setFont(option.font);
    // The text is inset 2 px on the left and 1 px on the right. It is drawn on one line and cut
    // with an ellipsis to that width, never wrapped.
    const QRect text = option.rect.adjusted(2, 0, -1, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    // The grid's cursor: a dotted frame around the current row's cells.
    if (const auto *view = qobject_cast<const QTableView *>(option.widget); view && view->currentIndex().row() == index.row()) {
        // The frame uses the row's text colour, so it is white on coloured rows and black on plain
        // ones.
        QPen dotted(colours.text, 1, Qt::DotLine);
        painter->setPen(dotted);
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        // Only the outermost cells draw the vertical edges, so the dotted lines make one rectangle
        // around the whole row instead of a box per cell.
        if (index.column() == 0)
            painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
        if (index.column() == index.model()->columnCount() - 1)
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    }
    painter->restore();
}

// The model and delegate are parented to the grid and go with it. The delegate keeps listing and
// clock by reference, so both must outlive the grid.
QTableView *createAgendaGrid(QWidget *parent, QueryObject &listing, const Clock &clock, const QList<AgendaGridColumn> &columns,
                             const QColor &headerColour, GridWidths widths)
{
    auto *grid = new QTableView(parent);
    QList<GridColumn> gridColumns;
    for (const AgendaGridColumn &c : columns)
        gridColumns.append({c.field, c.header});
    // gridColumns is built in the same order as columns, so view column i matches columns[i] in
    // the width loops below.
    auto *model = new DataGridModel(listing, gridColumns, grid);
    model->attach(grid);
    grid->setItemDelegate(new AgendaCellDelegate(listing, clock, grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    // A row is the font height plus 4 px, for example 17 px for a 13 px font.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid #808080; padding: 1px 3px; }")
            .arg(headerColour.name()));
    for (int i = 0; i < columns.size(); ++i)
        grid->setColumnWidth(i, columns[i].width);
    if (widths == GridWidths::Narrow) {
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without a scroll bar the day never moves sideways, not even to bring a clicked cell
        // into view: the times at its left stay readable.
        QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, grid, [grid](int value) {
            // setValue(0) emits valueChanged(0) again, and this check ignores it, so the handler
            // does not loop.
            if (value != 0)
                grid->horizontalScrollBar()->setValue(0);
        });
        // The first columns keep their widths (wide enough for a time), however the rows change.
        const auto keep = [grid, columns] {
            // The last column is skipped because stretchLastSection sizes it. Each other column
            // takes the larger of its given width and the width of "00:00:00" plus 8 px. For
            // example, a given width of 50 against a 48 px time gives 56.
            for (int i = 0; i + 1 < columns.size(); ++i)
                grid->setColumnWidth(
                    i, std::max(columns[i].width, grid->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 8));
        };
        // The widths are applied once now as well, because the model may already hold rows before
        // any reset.
        keep();
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, keep);
        // Returning here keeps the Fit handler below off Narrow grids.
        return grid;
    }
    // A column keeps its width unless its texts need more.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid, columns] {
        // In Fit mode, widths change only on a model reset; until then the widths set above stand.
        // For example, with a given width of 80, contents of 60 px give 80 and contents of 120 px
        // give 120.
        for (int i = 0; i < columns.size(); ++i) {
            grid->resizeColumnToContents(i);
            if (grid->columnWidth(i) < columns[i].width)
                grid->setColumnWidth(i, columns[i].width);
        }
    });
    return grid;
}

// The squares use the same colours rowColours gives Return, Late and Attended. Plain rows have no
// entry.
QWidget *createColourLegend(QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("Legenda"));
    auto *layout = new QHBoxLayout(legend);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QColor &colour, const QString &caption) {
        auto *square = new QLabel(legend);
        square->setFixedSize(14, 14);
        square->setAutoFillBackground(true);
        square->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
        layout->addWidget(square);
        layout->addWidget(new QLabel(caption, legend));
        // The 12 px gap separates each caption from the next square.
        layout->addSpacing(12);
    };
    add(palette::Green, QStringLiteral("Retorno"));
    add(palette::Red, QStringLiteral("Atrasado"));
    add(palette::Blue, QStringLiteral("Atendido"));
    // The trailing stretch keeps the entries packed to the left.
    layout->addStretch();
    return legend;
}

} // namespace quelvara
