/*
 * An about dialog that shows a logo drawn in code, then the maker's address as a link, the support
 * phone and the e-mail, all taken from the installation settings. The logo label is watched by an
 * event filter, so releasing a mouse button on it opens the stored address. The address label
 * opens its link through the label's own external-link handling.
 */
#include "system/frm_sobre.h"

#include "data/installation_settings.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quelvara {

namespace {
QPixmap makerLogo()
{
    // A 220×70 white pixmap: a filled circle holding a letter, with a name beside it in the same
    // blue.
    QPixmap logo(220, 70);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(29, 111, 165));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(6, 8, 54, 54));
    QFont font;
    font.setPointSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The letter is centred in the same rectangle as the circle.
    painter.drawText(QRectF(6, 8, 54, 54), Qt::AlignCenter, QStringLiteral("T"));
    painter.setPen(QColor(29, 111, 165));
    painter.drawText(QRectF(70, 8, 150, 54), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tormalin"));
    return logo;
}
} // namespace

TFrmSobre::TFrmSobre(const InstallationSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_address(settings.makerAddress)
    , m_logo(new QLabel(this))
{
    setObjectName(QStringLiteral("TFrmSobre"));
    setWindowTitle(QStringLiteral("Tormalin"));
    m_logo->setPixmap(makerLogo());
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->installEventFilter(this);
    // The escaped address serves as both the href and the visible text.
    auto *address = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(m_address.toHtmlEscaped()), this);
    address->setObjectName(QStringLiteral("LbSite"));
    address->setOpenExternalLinks(true);
    auto *close = new QPushButton(QStringLiteral("OK"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_logo, 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QStringLiteral("Quelvara Profissional"), this), 0, Qt::AlignCenter);
    layout->addWidget(address, 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QStringLiteral("Suporte: ") + settings.makerPhone, this), 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(settings.makerEmail, this), 0, Qt::AlignCenter);
    layout->addWidget(close, 0, Qt::AlignCenter);
}

bool TFrmSobre::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button counts. The event is not consumed, so the label still receives it.
    if (watched == m_logo && event->type() == QEvent::MouseButtonRelease)
        QDesktopServices::openUrl(QUrl(m_address));
    return QDialog::eventFilter(watched, event);
}

} // namespace quelvara
