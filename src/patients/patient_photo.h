#pragma once
// A patient's photo from a picture file: at most 300 pixels wide, stored as a JPEG of quality 30
// named after the patient's code in the clinic's photo folder.
#include <QString>
#include <optional>

namespace quelvara {

inline constexpr int PhotoMaximumWidth = 300;
inline constexpr int PhotoJpegQuality = 30;

// Re-encodes the picture in source as a JPEG of quality |quality| (0 taken as 1, above 100 as 100)
// into destination (which may be source). False when source cannot be read as a picture or
// destination cannot be written.
bool setjpgcompression(int quality, const QString &source, const QString &destination);

// The photo steps: the chosen file is copied to the work file; a picture wider than 300 pixels is
// scaled to 300 wide, its height in proportion (rounded down), smoothly; the work file is made a
// JPEG of quality 30 and copied to "<code>.jpg" in the photo folder, replacing an older one. The
// full path of the stored photo, or nothing when any step fails (the file is not a picture, the
// folder is missing or not writable, ...). Pictures are recognised by their content: a JPEG, a
// bitmap or a PNG, whatever the file's name.
std::optional<QString> storePatientPhoto(const QString &chosenFile, const QString &workFile, const QString &photoFolder,
                                         qlonglong patientCode);

} // namespace quelvara
