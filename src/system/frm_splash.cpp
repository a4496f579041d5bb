/*
 * A frameless splash window of a fixed 480×300 on white, with a mark painted in paintEvent, texts
 * laid out to its right, and a status line at the bottom. setStatus changes that line and then
 * processes pending events other than user input, so the new text appears while the caller's
 * startup work goes on in the same thread.
 */
#include "system/frm_splash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvara {

namespace {
// Shared by the painted rectangle and the texts' left margin, so both move together.
constexpr int LogoRight = 160; // the mark is painted from x = 40 to here
} // namespace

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

    // The texts beside the mark are labels in a layout: each gets the room it needs, the
    // tagline wraps rather than being cut.
    const QColor blue(29, 111, 165);
    const auto text = [this](const QString &caption, int pointSize, bool bold, const QColor &colour) {
        auto *label = new QLabel(caption, this);
        QFont f = label->font();
        f.setPointSize(pointSize);
        f.setBold(bold);
        label->setFont(f);
        QPalette look = label->palette();
        look.setColor(QPalette::WindowText, colour);
        label->setPalette(look);
        // Word wrap lets the tagline break onto a new line within the room beside the mark.
        label->setWordWrap(true);
        return label;
    };
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(text(QStringLiteral("Quelvara"), 26, true, blue));
    texts->addWidget(text(QStringLiteral("Profissional"), 14, false, QColor(90, 90, 90)));
    texts->addWidget(text(QStringLiteral("Gestão de clínicas odontológicas e de saúde"), 12, false, QColor(90, 90, 90)));
    texts->addStretch();
    auto *top = new QHBoxLayout;
    // The left margin is 160 + 20 = 180, so the texts start 20 pixels right of the mark; the top
    // margin of 60 matches the mark's top.
    top->setContentsMargins(LogoRight + 20, 60, 10, 0);
    top->addLayout(texts);
    auto *layout = new QVBoxLayout(this);
    // The top part takes the spare height, and the status label keeps only what it needs at the
    // bottom.
    layout->addLayout(top, 1);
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
    // The label is repainted at once, since the caller may not return to the event loop for a
    // while.
    m_status->repaint();
    // User input is excluded, so clicks and keys are not acted on during startup.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole window is filled white on every paint, whatever region was asked for.
    painter.fillRect(rect(), Qt::white);
    // The product's mark: a tooth with a cross, in the clinic blue.
    const QColor blue(29, 111, 165);
    painter.setBrush(blue);
    painter.setPen(Qt::NoPen);
    // The blue rectangle spans x 40 to 160 and y 60 to 180, with corners of radius 24.
    painter.drawRoundedRect(QRectF(40, 60, LogoRight - 40, 120), 24, 24);
    // The outline is symmetric about x = 100, the middle of the rectangle. For example, the points
    // at 76 and 124, and at 62 and 138, mirror each other.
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
    // Filled white with no pen, so the shape shows as a cutout on the blue.
    painter.drawPath(tooth);
}

} // namespace quelvara
