#pragma once
// The grids of the appointment book: a listing query shown with every cell painted in its row's
// colours (green return, red late, blue attended; free slots black on white), the text 2 pixels
// from the cell's left edge at its top; and the legend of those colours.
#include "agenda/agenda_rules.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <QWidget>

class QTableView;

namespace quelvara {

class Clock;
class DataGridModel;
class QueryObject;

// The colours of the desktop's palette the windows were drawn in.
namespace palette {
inline const QColor SkyBlue(166, 202, 240);
inline const QColor MoneyGreen(192, 220, 192);
inline const QColor Light3D(227, 227, 227);
inline const QColor Green(0, 128, 0);
inline const QColor Red(255, 0, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Silver(192, 192, 192);
inline const QColor LightYellow(243, 241, 150); // 9892339
} // namespace palette

struct RowColours {
    QColor text;
    QColor background;
};
RowColours rowColours(RowTone tone);

// The tone of a row of a listing query (columns Paciente, Retorno, Data, Hora, Status).
RowTone listingRowTone(const QueryObject &listing, int row, const QDateTime &now);

class AgendaCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    AgendaCellDelegate(QueryObject &listing, const Clock &clock, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QueryObject &m_listing;
    const Clock &m_clock;
};

// A read-only grid over a listing query with the given columns (field, header, width in pixels),
// its cells painted by the row colour rule, the header in headerColour.
struct AgendaGridColumn {
    QString field;
    QString header;
    int width;
};
// Widths: Fit widens a column whose texts need more than its width; Narrow keeps the first
// columns at their widths and gives the last one what is left (texts cut short).
enum class GridWidths { Fit, Narrow };
QTableView *createAgendaGrid(QWidget *parent, QueryObject &listing, const Clock &clock, const QList<AgendaGridColumn> &columns,
                             const QColor &headerColour, GridWidths widths = GridWidths::Fit);

// The legend: a green square "Retorno", a red square "Atrasado", a blue square "Atendido".
QWidget *createColourLegend(QWidget *parent);

} // namespace quelvara
