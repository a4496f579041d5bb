/*
 * Builds and shows a short self-deleting notice. The private constructor puts a bold white label
 * inside padded margins. paintEvent draws the rounded blue box behind it on a translucent window.
 * The static show places the notice in the lower right of the primary screen, waits the given
 * time, fades the window's opacity to zero over 400 ms and then closes it, which deletes it.
 */
#include "widgets/desktop_notice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace quelvara {

DesktopNotice::DesktopNotice(const QString &text)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("DesktopNotice"));
    // Only the rounded rectangle drawn in paintEvent is painted, so the corners outside it stay
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing at the end of the fade frees the widget, so the pointer show returns is only good
    // until then.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("Tahoma"));
    // The label's default point size plus 3.
    font.setPointSize(m_label->font().pointSize() + 3);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setStyleSheet(QStringLiteral("color: white;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(28, 18, 28, 18);
    layout->addWidget(m_label);
    // Sizes the widget before show reads width() and height() to place it.
    adjustSize();
}

QString DesktopNotice::text() const
{
    return m_label->text();
}

void DesktopNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 90, 140));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect(), 10, 10);
}

DesktopNotice *DesktopNotice::show(const QString &text, int milliseconds)
{
    auto *notice = new DesktopNotice(text);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // 24 px from the right and bottom edges of the area not taken by task bars; without a
        // primary screen the notice keeps its default position.
        notice->move(area.right() - notice->width() - 24, area.bottom() - notice->height() - 24);
    }
    // At most 155 of 255 opaque, then it fades away.
    constexpr double Opacity = 155.0 / 255.0;
    notice->setWindowOpacity(Opacity);
    notice->QWidget::show();
    auto *fade = new QPropertyAnimation(notice, "windowOpacity", notice);
    fade->setDuration(400);
    fade->setStartValue(Opacity);
    fade->setEndValue(0.0);
    // With notice as the context, the fade never starts if the notice is gone before the delay
    // ends.
    QTimer::singleShot(milliseconds, notice, [fade] { fade->start(); });
    QObject::connect(fade, &QPropertyAnimation::finished, notice, &QWidget::close);
    return notice;
}

} // namespace quelvara
