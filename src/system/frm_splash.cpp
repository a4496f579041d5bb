#include "system/frm_splash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvara {

TFrmSplash::TFrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_status(new QLabel(QStringLiteral("Carregando"), this))
{
    setObjectName(QStringLiteral("TFrmSplash"));
    setFixedSize(480, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_status);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TFrmSplash::status() const
{
    return m_status->text();
}

void TFrmSplash::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    // The product's mark: a tooth with a cross, in the clinic blue.
    const QColor blue(29, 111, 165);
    painter.setBrush(blue);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(40, 60, 120, 120), 24, 24);
    QPainterPath tooth;
    tooth.moveTo(76, 84);
    tooth.cubicTo(58, 84, 56, 110, 62, 128);
    tooth.cubicTo(68, 150, 70, 166, 80, 166);
    tooth.cubicTo(90, 166, 88, 138, 100, 138);
    tooth.cubicTo(112, 138, 110, 166, 120, 166);
    tooth.cubicTo(130, 166, 132, 150, 138, 128);
    tooth.cubicTo(144, 110, 142, 84, 124, 84);
    tooth.cubicTo(112, 84, 108, 90, 100, 90);
    tooth.cubicTo(92, 90, 88, 84, 76, 84);
    painter.setBrush(Qt::white);
    painter.drawPath(tooth);
    QFont title = font();
    title.setPointSize(26);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(blue);
    painter.drawText(QRectF(180, 70, 290, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quelvara"));
    QFont subtitle = font();
    subtitle.setPointSize(14);
    painter.setFont(subtitle);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(QRectF(182, 120, 290, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Profissional"));
    painter.drawText(QRectF(182, 150, 290, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Gestão de clínicas odontológicas e de saúde"));
}

} // namespace quelvara
