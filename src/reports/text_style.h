#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

namespace quelvara {

// How a text of a report looks. Sizes in points; the family is the one the layout names
// (Verdana, Arial, ...) and the system's font configuration picks the face that stands in for it.
struct TextStyle {
    QString family = QStringLiteral("Verdana");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;

    static TextStyle of(const QString &family, double pointSize, bool bold = false);
    static TextStyle verdana(double pointSize, bool bold = false) { return of(QStringLiteral("Verdana"), pointSize, bold); }
    // A size given as a pixel height at 96 per inch ("Arial 13 pixels").
    static TextStyle ofPixels(const QString &family, double pixels, bool bold = false);

    TextStyle bolded(bool on = true) const
    {
        TextStyle s = *this;
        s.bold = on;
        return s;
    }
    TextStyle italicised(bool on = true) const
    {
        TextStyle s = *this;
        s.italic = on;
        return s;
    }
    TextStyle underlined(bool on = true) const
    {
        TextStyle s = *this;
        s.underline = on;
        return s;
    }
    TextStyle sized(double points) const
    {
        TextStyle s = *this;
        s.pointSize = points;
        return s;
    }
    TextStyle coloured(const QColor &c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    TextStyle aligned(Qt::Alignment a) const
    {
        TextStyle s = *this;
        s.alignment = a;
        return s;
    }
    TextStyle onBackground(const QColor &c) const
    {
        TextStyle s = *this;
        s.background = c;
        return s;
    }

    // The font for painting and measuring: outlines without hinting, so that a text measures the
    // same at every resolution (layout, PDF, printer).
    QFont font() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// A stroke: lines, frames and the borders of rectangles.
struct Pen {
    double widthMm = 0.26; // one report pixel
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;

    static Pen thin() { return {}; }
    static Pen dashed(double widthMm = 0.26) { return {widthMm, Qt::black, Qt::DashLine}; }

    friend bool operator==(const Pen &, const Pen &) = default;
};

} // namespace quelvara
