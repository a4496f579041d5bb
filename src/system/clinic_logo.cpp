/*
 * Turns a picture file or an image into the stored logo bytes. logoFromFile decodes by content and
 * hands the image to logoFromImage. logoFromImage narrows wide pictures, flattens them onto white
 * and encodes them as JPEG at the fixed quality.
 */
#include "system/clinic_logo.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace quelvara {

std::optional<QByteArray> logoFromFile(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // a photo taken sideways shows upright
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return logoFromImage(image);
}

std::optional<QByteArray> logoFromImage(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QImage picture = image;
    if (picture.width() > LogoMaximumWidth) {
        // The height keeps the proportions and is at least 1: a 1200×400 picture becomes 300×100,
        // and a 3000×4 one becomes 300×1.
        const int height = qMax(1, qRound(double(picture.height()) * LogoMaximumWidth / picture.width()));
        picture = picture.scaled(LogoMaximumWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // JPEG has no transparency: transparent parts print white, as on paper.
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(LogoJpegQuality);
    // Writing fails, and nothing is returned, when no JPEG writer is available or the buffer
    // cannot be written.
    if (!writer.write(opaque))
        return std::nullopt;
    return bytes;
}

} // namespace quelvara
