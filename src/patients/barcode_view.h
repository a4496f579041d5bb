#pragma once
// A card code drawn on screen as its Code 128 C symbol with the digits under the bars.
#include "reports/barcode.h"

#include <QWidget>

namespace quelvara {

class BarcodeView : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeView(QWidget *parent = nullptr);

    // Shows the code's symbol; an empty or unencodable code shows nothing.
    void setCode(const QString &code);
    QString code() const { return m_barcode.data; }
    const Barcode &barcode() const { return m_barcode; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Barcode m_barcode;
};

} // namespace quelvara
