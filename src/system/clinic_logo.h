#pragma once
// The clinic's logo as it is stored in dados.Logo: a JPEG picture, quality 30, at most 300
// pixels wide.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace quelvara {

inline constexpr int LogoMaximumWidth = 300;
inline constexpr int LogoJpegQuality = 30;

// The picture of a JPEG or bitmap file (any picture format the program reads, recognised by
// its content, not its name), scaled down to 300 pixels wide keeping its proportions when it is
// wider, as stored JPEG bytes. Nothing when the file cannot be read as a picture.
std::optional<QByteArray> logoFromFile(const QString &path);
// The same for a picture already read.
std::optional<QByteArray> logoFromImage(const QImage &image);

} // namespace quelvara
