/*
 * Turns a chosen picture file into the patient's stored photo. The file is copied to a work file,
 * read by its content, shrunk to the maximum width, re-encoded as a JPEG, and copied into the
 * photo folder. Every write goes through QSaveFile with owner-only permissions, so each step
 * either replaces its target whole or leaves it as it was.
 */
#include "patients/patient_photo.h"

#include "security/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace quelvara {

namespace {

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // a photo taken sideways shows upright
    return reader.read();
}

// Written whole or not at all: a failed write leaves the older file as it was.
bool writeJpeg(const QImage &picture, const QString &path, int quality)
{
    // JPEG has no transparency: transparent parts become white, as on paper.
    QImage opaque(picture.size(), QImage::Format_RGB32);
    // The white fill shows through wherever the picture is transparent once it is painted on top.
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, picture);
    }
    QSaveFile file(path);
    // An early return never commits, so QSaveFile discards the partial file and the target stays
    // untouched.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    return writer.write(opaque) && file.commit();
}

bool copyReplacing(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || !target.setPermissions(OwnerOnly))
        return false;
    target.write(source.readAll());
    // A read error on the source fails the copy before commit, so a truncated copy never replaces
    // the target.
    return source.error() == QFileDevice::NoError && target.commit();
}

} // namespace

bool setjpgcompression(int quality, const QString &source, const QString &destination)
{
    const QImage picture = readPicture(source);
    if (picture.isNull())
        return false;
    // qAbs then qBound: -50 gives 50, 0 gives 1, 250 gives 100.
    return writeJpeg(picture, destination, qBound(1, qAbs(quality), 100));
}

std::optional<QString> storePatientPhoto(const QString &chosenFile, const QString &workFile, const QString &photoFolder,
                                         qlonglong patientCode)
{
    // Nothing is written, not even the work file, for a blank or missing folder or a non-positive
    // code.
    if (photoFolder.trimmed().isEmpty() || !QFileInfo(photoFolder).isDir() || patientCode <= 0)
        return std::nullopt;
    if (!copyReplacing(chosenFile, workFile))
        return std::nullopt;
    const QImage picture = readPicture(workFile);
    if (picture.isNull())
        return std::nullopt;
    if (picture.width() > PhotoMaximumWidth) {
        // Example: 1200×900 gives 900 × 300 / 1200 = 225. The qint64 product avoids int overflow,
        // and qMax keeps a very wide picture at least 1 pixel high.
        const int height = qMax(1, int(qint64(picture.height()) * PhotoMaximumWidth / picture.width()));
        // Written at quality 100, so only the later quality-30 step loses detail.
        if (!writeJpeg(picture.scaled(PhotoMaximumWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), workFile, 100))
            return std::nullopt;
    }
    // Runs for every picture, so a narrow one is also re-encoded as a quality-30 JPEG.
    if (!setjpgcompression(PhotoJpegQuality, workFile, workFile))
        return std::nullopt;
    // Named <code>.jpg, so a second photo of the same patient overwrites the first.
    const QString stored = QDir(photoFolder).absoluteFilePath(QString::number(patientCode) + QStringLiteral(".jpg"));
    if (!copyReplacing(workFile, stored))
        return std::nullopt;
    return stored;
}

} // namespace quelvara
