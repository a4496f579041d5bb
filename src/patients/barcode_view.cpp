/*
 * Shows the Barcode that encodeBarcode returns. setCode encodes the code and asks for a repaint;
 * paintEvent fills the widget white, draws each bar scaled by ModulePixels inside the quiet zone,
 * and writes the text beneath.
 */
#include "patients/barcode_view.h"

#include <QPainter>

namespace quelvara {

namespace {
constexpr int ModulePixels = 2;
constexpr int QuietZone = 10; // modules of white on each side
} // namespace

BarcodeView::BarcodeView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImgCodigoBarras"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(sizeHint());
}

void BarcodeView::setCode(const QString &code)
{
    // An empty code resets to a default Barcode without calling the encoder.
    m_barcode = code.isEmpty() ? Barcode{} : encodeBarcode(BarcodeSymbology::Code128C, code);
    update();
}

// Gives (90 + 20) * 2 = 220 pixels wide by 90 high.
QSize BarcodeView::sizeHint() const
{
    // Room for ten digits: 11 modules per symbol character, 5 of them, start, check and stop.
    return {(90 + 2 * QuietZone) * ModulePixels, 90};
}

void BarcodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_barcode.isValid())
        return;
    const int textHeight = fontMetrics().height();
    // The bars get the height less one text line and 8 pixels: with a height of 90 and text 16
    // high, the bars are 66 high.
    const int barHeight = height() - textHeight - 8;
    const int width = (m_barcode.modules + 2 * QuietZone) * ModulePixels;
    // Centres the symbol when the widget is wider; when it is narrower, the margin clamps at 0,
    // plus the quiet zone.
    const int left = qMax(0, (this->width() - width) / 2) + QuietZone * ModulePixels;
    for (const BarcodeBar &bar : m_barcode.bars)
        painter.fillRect(QRectF(left + bar.x * ModulePixels, 4, bar.width * ModulePixels, barHeight), Qt::black);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 4 + barHeight, this->width(), textHeight + 4), Qt::AlignHCenter | Qt::AlignTop, m_barcode.text);
}

} // namespace quelvara
