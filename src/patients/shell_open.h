#pragma once
// Opening a file with the station's default program for its type, and the messages shown when
// the system cannot.
#include <QString>

namespace quelvara {

// Hands the file to the desktop's default program for its type. 0 when it was handed over;
// otherwise the code of the failure: 2 the file is missing, 3 its folder is missing, 5 access
// denied, 31 no program is associated with the type.
int openWithDefaultProgram(const QString &path);

// The message of a failure code; empty for codes that show nothing.
QString openFailureMessage(int code);

} // namespace quelvara
