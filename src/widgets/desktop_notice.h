#pragma once
// The short desktop notice ("Registro Salvo"): a frameless, translucent box (155 of 255 opaque,
// Tahoma) in the lower right corner of the screen that fades out by itself and takes no focus.
#include <QWidget>

class QLabel;

namespace quelvara {

class DesktopNotice : public QWidget {
    Q_OBJECT
public:
    // Shows a new notice for 300 ms before it fades; it deletes itself.
    static DesktopNotice *show(const QString &text, int milliseconds = 300);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit DesktopNotice(const QString &text);
    QLabel *m_label;
};

} // namespace quelvara
