#pragma once
// The constants of this build: the version text and the release date shown in the main window's
// caption and recorded in `atualiza`.
#include <QDate>
#include <QString>

namespace quelvara {

QString versionText();
QString buildDateText(); // dd/mm/yyyy
QDate buildDate();

} // namespace quelvara
