#pragma once

#include <QPointF>
#include <QRectF>

// Reports are laid out in millimetres. Older layouts of this system were drawn in report pixels at
// 96 per inch; these helpers turn such positions into millimetres.
namespace quelvara::units {

inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kReportPixelsPerInch = 96.0;
inline constexpr double kPointsPerInch = 72.0;

constexpr double fromReportPixels(double pixels)
{
    return pixels * kMillimetresPerInch / kReportPixelsPerInch;
}
constexpr double toReportPixels(double millimetres)
{
    return millimetres * kReportPixelsPerInch / kMillimetresPerInch;
}
constexpr double fromPoints(double points)
{
    return points * kMillimetresPerInch / kPointsPerInch;
}
constexpr double toDevicePixels(double millimetres, double dotsPerInch)
{
    return millimetres * dotsPerInch / kMillimetresPerInch;
}
constexpr double fromDevicePixels(double pixels, double dotsPerInch)
{
    return pixels * kMillimetresPerInch / dotsPerInch;
}
// Font sizes given as a pixel height at 96 per inch ("Arial 13 pixels").
constexpr double pointsFromReportPixels(double pixels)
{
    return pixels * kPointsPerInch / kReportPixelsPerInch;
}

inline QPointF pxPoint(double left, double top)
{
    return {fromReportPixels(left), fromReportPixels(top)};
}
inline QRectF pxRect(double left, double top, double width, double height)
{
    return {fromReportPixels(left), fromReportPixels(top), fromReportPixels(width), fromReportPixels(height)};
}

} // namespace quelvara::units
