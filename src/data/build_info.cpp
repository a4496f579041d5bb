#include "data/build_info.h"

// Set by the build (CMake cache QUELVARA_VERSION_TEXT and QUELVARA_BUILD_DATE).
#ifndef QUELVARA_BUILD_DATE
#define QUELVARA_BUILD_DATE "01/01/2026"
#endif
#ifndef QUELVARA_VERSION_TEXT
#define QUELVARA_VERSION_TEXT "2026"
#endif

namespace quelvara {

QString versionText()
{
    return QStringLiteral(QUELVARA_VERSION_TEXT);
}
QString buildDateText()
{
    return QStringLiteral(QUELVARA_BUILD_DATE);
}
QDate buildDate()
{
    return QDate::fromString(buildDateText(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace quelvara
