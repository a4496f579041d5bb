#pragma once
// Small pieces the printed clinical documents share.
#include "reports/band.h"

#include <QString>

namespace quelvara {

// As many underscores as fill the width in the style: a signature line.
QString underscoreLine(double widthMm, const TextStyle &style);

// A text at (left, top) cut to the room up to `right` (millimetres from the band's left).
TextElement &addTextUpTo(Band &band, double left, double top, double right, const QString &text, const TextStyle &style);

// A value of a row printed as its plain text; NULL prints nothing.
QString valueText(const QVariant &value);
// An amount with two decimals ("33,33"); NULL prints nothing.
QString amountText(const QVariant &value);

} // namespace quelvara
