/*
 * Draws the blank chart once, then colours it with flood fills. For each of the 32 teeth the blank
 * holds a side view, a five-face surface diagram with root boxes, and the tooth's number, all on a
 * Background field with Outline lines. Every closed face is whitened as it is drawn, so white
 * marks a region a click may colour, and any chart colour marks a region a click turns back to
 * white. click changes the image and reports the colour identifier and tooth. apply repeats a
 * stored mark, and replay calls reset before applying marks in order, because each mark's effect
 * depends on what earlier marks left at its point.
 */
#include "chart/odontogram_chart.h"

#include <QHash>

#include <array>
#include <cmath>
#include <vector>

namespace quelvara {

namespace {

// Keeps the RGB bits and drops alpha, so pixels compare by colour alone whatever their alpha byte.
constexpr QRgb Mask = 0xFFFFFF;

// Upper arch from the viewer's left to right, then the lower arch.
constexpr std::array<int, 16> UpperTeeth{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
// Same column order as the upper arch: column 0 holds 18 above and 48 below, and column 8 holds 21
// above and 31 below. toothOf reads both arrays by column.
constexpr std::array<int, 16> LowerTeeth{48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};

// Drawing -------------------------------------------------------------------------------------------

class Canvas {
public:
    // Every pixel starts as Background. Outlines, digits and closed pockets are then drawn in
    // Outline, and faces are whitened.
    Canvas()
        : image(OdontogramChart::Width, OdontogramChart::Height, QImage::Format_RGB32)
    {
        image.fill(QColor::fromRgb(OdontogramChart::Background));
    }

    // Pixels off the image are dropped silently, so shapes near the edge need no clipping. The
    // alpha byte is always forced opaque.
    void dot(int x, int y, QRgb color = OdontogramChart::Outline)
    {
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = 0xFF000000 | color;
    }

    // A one-pixel line whose pixels touch at least at their corners: it closes a region for a
    // fill that spreads to the four neighbours only.
    void line(QPoint a, QPoint b)
    {
        // Integer error-stepping line. Trace from (0,0) to (3,1): dx is 3, dy is -1 and error
        // starts at 2, and the dots are (0,0), (1,0), (2,1), (3,1).
        int x0 = a.x(), y0 = a.y();
        const int dx = std::abs(b.x() - x0), dy = -std::abs(b.y() - y0);
        const int sx = x0 < b.x() ? 1 : -1, sy = y0 < b.y() ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            dot(x0, y0);
            if (x0 == b.x() && y0 == b.y())
                break;
            // Doubling the error keeps the test in integers. Both branches may run in one pass,
            // which moves x and y together as one diagonal step.
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

    // The modulo joins the last point back to the first. An empty list draws nothing, and a single
    // point draws one dot.
    void closedOutline(const QList<QPoint> &points)
    {
        for (qsizetype i = 0; i < points.size(); ++i)
            line(points[i], points[(i + 1) % points.size()]);
    }

    void rectangle(int left, int top, int right, int bottom)
    {
        closedOutline({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    }

    // Whitens the region of background around seed (it must be closed by outlines).
    void whiten(QPoint seed) { OdontogramChart::floodFill(image, seed, OdontogramChart::White); }

    // Background pixels inside box that the background around the box cannot reach (slivers
    // left where two outlines run close together) become outline, so that no grey speck stays
    // inside a drawing.
    void closePockets(QRect box)
    {
        // Grown by one pixel so the search also starts from the ring just outside the drawing's
        // bounds, then clipped to the image so scanLine stays in range.
        box = box.adjusted(-1, -1, 1, 1).intersected(image.rect());
        QImage mark(box.size(), QImage::Format_Grayscale8);
        mark.fill(0);
        // Depth-first search from every border pixel of the box over background pixels, confined
        // to the box. mark records each pixel reached, as 0 or 1.
        std::vector<QPoint> stack;
        const auto background = [&](int x, int y) {
            return OdontogramChart::pixel(image, {x, y}) == OdontogramChart::Background;
        };
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y : {box.top(), box.bottom()})
                stack.push_back({x, y});
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x : {box.left(), box.right()})
                stack.push_back({x, y});
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            if (!box.contains(p) || !background(p.x(), p.y()))
                continue;
            uchar &seen = mark.scanLine(p.y() - box.top())[p.x() - box.left()];
            if (seen)
                continue;
            seen = 1;
            stack.push_back({p.x() + 1, p.y()});
            stack.push_back({p.x() - 1, p.y()});
            stack.push_back({p.x(), p.y() + 1});
            stack.push_back({p.x(), p.y() - 1});
        }
        // Background pixels the search never reached are enclosed by outlines, and they get the
        // Outline colour through dot's default argument.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (background(x, y) && !mark.scanLine(y - box.top())[x - box.left()])
                    dot(x, y);
    }

    QImage image;
};

// The side view of a tooth, in units across the column (u, from its centre) and along the tooth
// (t, from the biting edge towards the root tips).
struct SideView {
    enum class Edge { Flat, Point, OneCusp, TwoCusps };
    Edge edge;
    int crownHalf; // half width of the crown
    int neckHalf;  // half width where crown meets root
    int neck;      // t of the neck
    int roots;     // 1, 2 or 3
    int length;    // t of the root tips
};

// Side-view measurements by position (the last digit of the tooth number, 1 to 8) and arch. The
// default branch covers position 8 and any other value. The upper root counts here agree with
// drawBlank's root boxes: two for position 4 and three for positions 6 to 8.
SideView sideViewOf(int position, bool upper)
{
    using E = SideView::Edge;
    switch (position) {
    case 1:
        return upper ? SideView{E::Flat, 7, 5, 20, 1, 48} : SideView{E::Flat, 5, 4, 18, 1, 46};
    case 2:
        return upper ? SideView{E::Flat, 6, 4, 19, 1, 46} : SideView{E::Flat, 5, 4, 18, 1, 47};
    case 3:
        return upper ? SideView{E::Point, 7, 5, 22, 1, 53} : SideView{E::Point, 6, 5, 21, 1, 53};
    case 4:
        return upper ? SideView{E::OneCusp, 8, 6, 19, 2, 48} : SideView{E::OneCusp, 7, 5, 19, 1, 49};
    case 5:
        return upper ? SideView{E::OneCusp, 8, 6, 19, 1, 49} : SideView{E::OneCusp, 7, 5, 19, 1, 49};
    case 6:
        return upper ? SideView{E::TwoCusps, 13, 11, 18, 3, 46} : SideView{E::TwoCusps, 13, 11, 18, 2, 46};
    case 7:
        return upper ? SideView{E::TwoCusps, 12, 11, 18, 3, 44} : SideView{E::TwoCusps, 12, 11, 18, 2, 44};
    default:
        return upper ? SideView{E::TwoCusps, 12, 10, 17, 3, 40} : SideView{E::TwoCusps, 12, 10, 17, 2, 40};
    }
}

// The outline of a side view, clockwise from the left end of the biting edge, in (u, t).
QList<QPoint> sideViewOutline(const SideView &v)
{
    using E = SideView::Edge;
    // Edge points come first. The outline then runs down the right side, through the crown's
    // widest point at half the neck depth, to the neck, round the roots and up the left side.
    // closedOutline adds the segment back to the first point.
    const int h = v.crownHalf;
    QList<QPoint> p;
    switch (v.edge) {
    case E::Flat:
        p << QPoint(-h, 0) << QPoint(h, 0);
        break;
    case E::Point:
        p << QPoint(-h, 6) << QPoint(0, 0) << QPoint(h, 6);
        break;
    case E::OneCusp:
        p << QPoint(-h, 4) << QPoint(-2, 0) << QPoint(2, 0) << QPoint(h, 4);
        break;
    case E::TwoCusps:
        p << QPoint(-h, 4) << QPoint(-h / 2, 0) << QPoint(0, 3) << QPoint(h / 2, 0) << QPoint(h, 4);
        break;
    }
    const int c = v.neckHalf;
    p << QPoint(h, v.neck / 2) << QPoint(c, v.neck);
    if (v.roots == 1) {
        p << QPoint(2, v.length) << QPoint(-2, v.length);
    } else if (v.roots == 2) {
        // Necks of molar width (neckHalf 10 or more) get wider, earlier forks. A lower position 6
        // has neckHalf 11, so its tips reach in to u ±6 and the fork sits at t 18+9=27 with half
        // width 2. An upper position 4 has neckHalf 6, so its fork is at t 19+11=30 with half
        // width 1.
        const int inner = c >= 10 ? 6 : 2; // inner edge of a root tip
        const int fork = c >= 10 ? 2 : 1;  // half width of the fork between the roots
        const int forkAt = v.neck + (c >= 10 ? 9 : 11);
        p << QPoint(c, v.length) << QPoint(inner, v.length) << QPoint(fork, forkAt) << QPoint(-fork, forkAt)
          << QPoint(-inner, v.length) << QPoint(-c, v.length);
    } else {
        // Three roots: the outer two end at the root tips as with two roots, and a middle root
        // between the two forks ends two units shorter than they do.
        const int forkAt = v.neck + 10;
        p << QPoint(c, v.length) << QPoint(c - 4, v.length) << QPoint(4, forkAt) << QPoint(2, v.length - 2)
          << QPoint(-2, v.length - 2) << QPoint(-4, forkAt) << QPoint(-(c - 4), v.length) << QPoint(-c, v.length);
    }
    p << QPoint(-c, v.neck) << QPoint(-h, v.neck / 2);
    return p;
}

// Bold digits, 5 × 7 dots each drawn twice side by side.
constexpr std::array<std::array<const char *, 7>, 10> Digits{{
    {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
    {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
    {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
    {"11111", "00010", "00100", "00010", "00001", "10001", "01110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
    {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
    {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
    {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
}};

// Each digit takes 7 pixels across: five glyph columns, the last one doubled, and one blank
// column. Rows and columns index the glyph strings, where '1' is a dot.
void drawNumber(Canvas &canvas, int number, int left, int top)
{
    const QString text = QString::number(number);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto &glyph = Digits[text.at(i).digitValue()];
        const int x0 = left + int(i) * 7;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[row][col] == '1') {
                    canvas.dot(x0 + col, top + row);
                    canvas.dot(x0 + col + 1, top + row);
                }
    }
}

// Five faces: a square holding a smaller square joined to it by the diagonals; root boxes on the
// side away from the other arch.
void drawSurfaceDiagram(Canvas &canvas, int column, bool upper, int roots)
{
    // The outer square spans bx+1 to bx+34 and 33 rows down from top, and the inner square lies 11
    // pixels inside it. Upper diagrams start at row 81 and lower ones at row 160.
    const int bx = column * OdontogramChart::ColumnWidth;
    const int top = upper ? 81 : 160;
    const int left = bx + 1, right = bx + 34, bottom = top + 33;
    const int innerLeft = bx + 12, innerRight = bx + 23, innerTop = top + 11, innerBottom = top + 22;
    canvas.rectangle(left, top, right, bottom);
    canvas.rectangle(innerLeft, innerTop, innerRight, innerBottom);
    // The four diagonals split the ring between the squares into four faces, each closed for the
    // four-neighbour fill.
    canvas.line({left, top}, {innerLeft, innerTop});
    canvas.line({right, top}, {innerRight, innerTop});
    canvas.line({left, bottom}, {innerLeft, innerBottom});
    canvas.line({right, bottom}, {innerRight, innerBottom});

    // Root boxes, 15 pixels high, sharing the square's edge.
    QList<QPair<int, int>> boxes;
    if (roots == 3)
        boxes = {{3, 10}, {14, 21}, {25, 32}};
    else if (roots == 2)
        boxes = {{7, 15}, {20, 28}};
    else
        boxes = {{13, 22}};
    // Upper root boxes stand on the square's top edge (rows top-14 to top), and lower ones hang
    // from its bottom edge, so the shared row is a single outline.
    const int boxTop = upper ? top - 14 : bottom;
    const int boxBottom = upper ? top : bottom + 14;
    for (const auto &[from, to] : boxes)
        canvas.rectangle(bx + from, boxTop, bx + to, boxBottom);

    // One seed in each of the top, bottom, left and right faces and one in the inner square. If
    // the geometry above changes, the seeds must stay inside their faces: a seed on an outline
    // would flood the outline pixels joined to it instead.
    const int middle = bx + 17;
    for (QPoint seed : {QPoint(middle, top + 5), QPoint(middle, bottom - 5), QPoint(bx + 5, top + 17), QPoint(bx + 29, top + 17),
                        QPoint(middle, top + 17)})
        canvas.whiten(seed);
    for (const auto &[from, to] : boxes)
        canvas.whiten({bx + (from + to) / 2, (boxTop + boxBottom) / 2});
}

void drawSideView(Canvas &canvas, int column, bool upper, int position)
{
    // The column centre is 17 pixels in, the same as middle in drawSurfaceDiagram, so the side
    // view lines up with its diagram.
    const int centre = column * OdontogramChart::ColumnWidth + 17;
    // Upper teeth grow upwards from row 60, roots towards the top edge, and lower teeth grow
    // downwards from row 213, so both crowns point towards the middle of the chart.
    const auto place = [&](QPoint ut) { return QPoint(centre + ut.x(), upper ? 60 - ut.y() : 213 + ut.y()); };
    const SideView view = sideViewOf(position, upper);
    QList<QPoint> outline;
    QRect bounds;
    for (QPoint ut : sideViewOutline(view)) {
        outline << place(ut);
        // bounds grows to hold every vertex, which gives closePockets its box.
        bounds |= QRect(outline.back(), QSize(1, 1));
    }
    canvas.closedOutline(outline);
    // The crown's middle (u 0 at half the neck depth) lies inside every outline, and it whitens
    // the whole tooth as one region.
    canvas.whiten(place({0, view.neck / 2}));
    // This runs after the whitening, so the white interior is left alone and only background
    // slivers enclosed within the bounds become outline.
    canvas.closePockets(bounds);
}

QImage drawBlank()
{
    Canvas canvas;
    for (int column = 0; column < 16; ++column) {
        for (const bool upper : {true, false}) {
            const int tooth = OdontogramChart::toothOf(column, upper);
            const int position = tooth % 10;
            const bool molar = position >= 6;
            // Root boxes per tooth: 3 for upper molars, 2 for upper position 4, 2 for lower molars
            // and 1 otherwise. Tooth 16, for example, is position 6, a molar, and gets 3 boxes.
            const int roots = upper ? (molar ? 3 : position == 4 ? 2 : 1) : (molar ? 2 : 1);
            drawSideView(canvas, column, upper, position);
            drawSurfaceDiagram(canvas, column, upper, roots);
            // Numbers start 11 pixels into the column. Upper numbers take rows 121 to 127, below
            // the upper diagram that ends at row 114. Lower numbers take rows 145 to 151, above
            // the lower diagram at row 160.
            drawNumber(canvas, tooth, column * OdontogramChart::ColumnWidth + 11, upper ? 121 : 145);
        }
    }
    // The arch line and the vertical midline at the left edge of column 8 are drawn last, over
    // whatever lies in their path.
    canvas.line({0, OdontogramChart::ArchLine}, {OdontogramChart::Width - 1, OdontogramChart::ArchLine});
    canvas.line({8 * OdontogramChart::ColumnWidth, 0}, {8 * OdontogramChart::ColumnWidth, OdontogramChart::Height - 1});
    return canvas.image;
}

// Colour names as marks store them; values as $00BBGGRR turned into RGB.
const QHash<QString, QRgb> &namedColors()
{
    // Keys are lower case because colorOf lowercases before the lookup. Several names share one
    // value, such as clgray and cldkgray.
    static const QHash<QString, QRgb> colors{
        {QStringLiteral("clblack"), 0x000000},
        {QStringLiteral("clmaroon"), 0x800000},
        {QStringLiteral("clgreen"), 0x008000},
        {QStringLiteral("clolive"), 0x808000},
        {QStringLiteral("clnavy"), 0x000080},
        {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x008080},
        {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0},
        {QStringLiteral("clred"), 0xFF0000},
        {QStringLiteral("cllime"), 0x00FF00},
        {QStringLiteral("clyellow"), 0xFFFF00},
        {QStringLiteral("clblue"), 0x0000FF},
        {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0x00FFFF},
        {QStringLiteral("clltgray"), 0xC0C0C0},
        {QStringLiteral("cldkgray"), 0x808080},
        {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clmoneygreen"), 0xC0DCC0},
        {QStringLiteral("clskyblue"), 0xA6CAF0},
        {QStringLiteral("clcream"), 0xFFFBF0},
        {QStringLiteral("clmedgray"), 0xA4A0A0},
        // The button face of the chart's silver marks.
        {QStringLiteral("clbtnface"), 0xC0C0C0},
    };
    return colors;
}

} // namespace

const QList<ChartColor> &OdontogramChart::colors()
{
    // isChartColor checks every entry, the unnamed silver one included, so silver regions also
    // clear on a click.
    static const QList<ChartColor> all{
        {"Azul", "clBlue", 0x0000FF},    {"Cinza", "clGray", 0x808080}, {"Marrom", "clMaroon", 0x800000},
        {"Vermelho", "clRed", 0xFF0000}, {"", "clBtnFace", 0xC0C0C0}, // silver: recognised on the chart, not offered in the list
    };
    return all;
}

std::optional<QRgb> OdontogramChart::colorOf(const QString &identifier)
{
    // The identifier is trimmed and lowercased first, so "clBlue" and " CLBLUE " find the same
    // entry.
    const QString name = identifier.trimmed().toLower();
    if (const auto found = namedColors().constFind(name); found != namedColors().constEnd())
        return *found;
    bool ok = false;
    qlonglong value = 0;
    // If no name matches, the identifier is read as a number: hexadecimal after '$' or '0x',
    // decimal otherwise. An empty or malformed remainder leaves ok false.
    if (name.startsWith(u'$'))
        value = name.mid(1).toLongLong(&ok, 16);
    else if (name.startsWith(QStringLiteral("0x")))
        value = name.mid(2).toLongLong(&ok, 16);
    else
        value = name.toLongLong(&ok, 10);
    // Negative values and values above 0xFFFFFF are rejected. For the rest, the low byte is red:
    // "$0000FF" gives value 0xFF, so red is 255, the same as clred.
    if (!ok || value < 0 || value > 0xFFFFFF)
        return std::nullopt;
    // $00BBGGRR
    return qRgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)) & Mask;
}

int OdontogramChart::toothOf(int column, bool upper)
{
    // 0 means no tooth, and toothAt and click rely on it.
    if (column < 0 || column >= 16)
        return 0;
    return upper ? UpperTeeth[column] : LowerTeeth[column];
}

int OdontogramChart::toothAt(QPoint point)
{
    // Rows up to LastUpperRow belong to the upper arch and rows from FirstLowerRow on to the lower
    // arch. Rows between them, and columns past the sixteenth (through toothOf), give 0.
    if (point.x() < 0 || point.y() < 0 || point.y() >= Height)
        return 0;
    const int column = point.x() / ColumnWidth;
    if (point.y() <= LastUpperRow)
        return toothOf(column, true);
    if (point.y() >= FirstLowerRow)
        return toothOf(column, false);
    return 0;
}

const QImage &OdontogramChart::blank()
{
    // A function-local static, so the drawing runs only once, on the first call, and every chart
    // starts from that picture.
    static const QImage picture = drawBlank();
    return picture;
}

OdontogramChart::OdontogramChart()
    : m_image(blank())
{
}

QRgb OdontogramChart::pixel(const QImage &image, QPoint point)
{
    // Points outside the image read as Background, so callers treat them like empty space.
    if (!image.rect().contains(point))
        return Background;
    return reinterpret_cast<const QRgb *>(image.constScanLine(point.y()))[point.x()] & Mask;
}

bool OdontogramChart::isChartColor(QRgb rgb)
{
    for (const ChartColor &c : colors())
        if (c.rgb == rgb)
            return true;
    return false;
}

int OdontogramChart::floodFill(QImage &image, QPoint point, QRgb color)
{
    if (!image.rect().contains(point))
        return 0;
    color &= Mask;
    const QRgb target = pixel(image, point);
    // Returns at once if the seed already has the new colour. Without this check, filled pixels
    // would still match the target and the loop would never end.
    if (target == color)
        return 0;
    const QRgb fill = 0xFF000000 | color;
    const int width = image.width(), height = image.height();
    int changed = 0;
    std::vector<QPoint> stack{point};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(p.y()));
        if ((line[p.x()] & Mask) != target)
            continue;
        // Scanline fill: the run of target pixels is widened to its full length in this row and
        // filled at once.
        int left = p.x(), right = p.x();
        while (left > 0 && (line[left - 1] & Mask) == target)
            --left;
        while (right < width - 1 && (line[right + 1] & Mask) == target)
            ++right;
        for (int x = left; x <= right; ++x)
            line[x] = fill;
        changed += right - left + 1;
        // The runs right above and below the filled run: its four-neighbours.
        for (const int y : {p.y() - 1, p.y() + 1}) {
            if (y < 0 || y >= height)
                continue;
            const auto *next = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            // Only the first pixel of each matching run in the neighbour row is pushed. Filling 10
            // to 14 above a row whose target pixels are at 10, 11 and 13 pushes 10 and 13.
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool same = (next[x] & Mask) == target;
                if (same && !inRun)
                    stack.push_back({x, y});
                inRun = same;
            }
        }
    }
    // The count of pixels recoloured: 0 when the seed is outside the image or already has the
    // colour.
    return changed;
}

std::optional<OdontogramChart::Click> OdontogramChart::click(QPoint point, const ChartColor &current)
{
    if (!m_image.rect().contains(point))
        return std::nullopt;
    const QRgb color = pixel(m_image, point);
    if (color != White && !isChartColor(color))
        return std::nullopt; // background, an outline or a digit
    const int tooth = toothAt(point);
    if (tooth == 0)
        return std::nullopt; // the band between the arches
    // A white region takes the current colour, and any chart colour, silver included, goes back to
    // white and is reported with ClearIdentifier. The whole region changes, not just the clicked
    // pixel, and the tooth comes from the clicked point.
    if (color == White) {
        floodFill(m_image, point, current.rgb);
        return Click{QString::fromLatin1(current.identifier), tooth};
    }
    floodFill(m_image, point, White);
    return Click{QString::fromLatin1(ClearIdentifier), tooth};
}

void OdontogramChart::apply(const ChartMark &mark)
{
    // Non-finite or huge coordinates are rejected before the int conversion, which would be
    // undefined for them.
    if (!std::isfinite(mark.x) || !std::isfinite(mark.y) || std::abs(mark.x) > 1e6 || std::abs(mark.y) > 1e6)
        return;
    // floor maps 10.7 to 10 and -0.5 to -1, and -1 then falls outside the image and is skipped.
    const QPoint point(int(std::floor(mark.x)), int(std::floor(mark.y)));
    if (!m_image.rect().contains(point))
        return;
    const QRgb at = pixel(m_image, point);
    if (mark.cor == QLatin1String(ClearIdentifier)) {
        // The region of blue, red, gray, maroon or silver there goes back to white.
        if (isChartColor(at))
            floodFill(m_image, point, White);
        return;
    }
    // An unknown colour name does nothing, and so does a colour mark on a region that is not
    // white.
    const std::optional<QRgb> color = colorOf(mark.cor);
    if (color && at == White)
        floodFill(m_image, point, *color);
}

void OdontogramChart::replay(const QList<ChartMark> &marks)
{
    // Marks are applied in their stored order, because each one tests the colour that earlier
    // marks left at its point.
    reset();
    for (const ChartMark &mark : marks)
        apply(mark);
}

} // namespace quelvara
