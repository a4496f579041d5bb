/*
 * Builds TextStyle values from a family and size, and turns a style into the
 * resolution-independent QFont that layout and painting use.
 */
#include "reports/text_style.h"

#include "reports/units.h"

namespace quelvara {

TextStyle TextStyle::of(const QString &family, double pointSize, bool bold)
{
    TextStyle style;
    style.family = family;
    style.pointSize = pointSize;
    style.bold = bold;
    return style;
}

TextStyle TextStyle::ofPixels(const QString &family, double pixels, bool bold)
{
    // The pixel height is converted to points by units::pointsFromReportPixels.
    return of(family, units::pointsFromReportPixels(pixels), bold);
}

QFont TextStyle::font() const
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferQuality));
    // Kerning is on here, as it is in shapeSimply's kerned advances.
    font.setKerning(true);
    return font;
}

} // namespace quelvara
