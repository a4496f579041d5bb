#pragma once
// The dental chart picture and its painting rules, apart from any window.
//
// The picture (562 × 273 pixels) is drawn by the program itself, the same on every station:
// 16 columns of 35 pixels, one per tooth, upper arch above the line at y = 137, lower arch below
// it. For each tooth: a side view (crown and roots), a five-face surface diagram with its root
// boxes, and the tooth number. Every paintable region is pure white and closed by black
// outlines; the background is $F0F0F0 and nothing else in the picture is white.
//
// A chart is kept as the patient's ordered list of clicks (table odontograma). A click on a white
// region paints it with the current colour; a click on a painted region clears it back to white;
// both add one mark. Showing the chart replays the marks in order on the blank picture.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>

#include <optional>

namespace quelvara {

// One colour of the chart: the caption of the "Cor" list, how a mark stores it, and its pixels.
struct ChartColor {
    const char *caption; // "Azul", ...; empty for silver, which the list does not offer
    const char *identifier;
    QRgb rgb;
};

// One stored click: the colour identifier ("clBlue", ..., or "clwhite" for a clear) and the point.
struct ChartMark {
    QString cor;
    double x = 0;
    double y = 0;
};

class OdontogramChart {
public:
    static constexpr int Width = 562;
    static constexpr int Height = 273;
    static constexpr int ColumnWidth = 35;
    static constexpr int ArchLine = 137;      // the line between the arches
    static constexpr int LastUpperRow = 129;  // clicks at y <= 129 are on the upper tooth
    static constexpr int FirstLowerRow = 161; // clicks at y >= 161 are on the lower tooth
    static constexpr QRgb Background = 0xF0F0F0;
    static constexpr QRgb White = 0xFFFFFF;
    static constexpr QRgb Outline = 0x000000;
    static constexpr auto ClearIdentifier = "clwhite";

    // The four colours of the "Cor" list, in list order ("Azul" first), then silver.
    static const QList<ChartColor> &colors();
    static const ChartColor &blue() { return colors().front(); }
    // The colour of a stored identifier: the colour names of the chart's marks and the other
    // common colour names ("clGreen", "clYellow", ...), case-insensitive, and numbers written
    // "$00BBGGRR" or in decimal; nothing for a text that names no colour.
    static std::optional<QRgb> colorOf(const QString &identifier);

    // FDI number of the tooth drawn in a column (0–15), upper or lower arch.
    static int toothOf(int column, bool upper);
    // FDI number of the tooth whose column and half hold the point; 0 in the band between the
    // arches (130 <= y <= 160) and outside the columns.
    static int toothAt(QPoint point);

    // The blank chart (drawn once, then copied).
    static const QImage &blank();

    OdontogramChart();

    const QImage &image() const { return m_image; }
    void reset() { m_image = blank(); }

    // What a click did: the mark to store (colour identifier and tooth), or nothing when the
    // click was on the background, an outline, a digit or the band between the arches.
    struct Click {
        QString cor;
        int tooth = 0;
    };
    std::optional<Click> click(QPoint point, const ChartColor &current);

    // Rebuilds the chart from the blank picture and the marks, in their order.
    void replay(const QList<ChartMark> &marks);
    // Applies one stored mark to the chart as it is: a colour fills the white region at its
    // point; "clwhite" clears the painted region there. Anything else changes nothing.
    void apply(const ChartMark &mark);

    // Fills the region of pixels of the start colour 4-connected to point with color; returns
    // the number of pixels changed.
    static int floodFill(QImage &image, QPoint point, QRgb color);
    static QRgb pixel(const QImage &image, QPoint point);

private:
    static bool isChartColor(QRgb rgb);
    QImage m_image;
};

} // namespace quelvara
