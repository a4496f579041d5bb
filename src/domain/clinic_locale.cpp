/*
 * Builds the Brazilian Portuguese locale with default number options and installs it as the
 * process-wide default.
 */
#include "domain/clinic_locale.h"

namespace quelvara {

QLocale clinicLocale()
{
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

void applyFormats()
{
    QLocale::setDefault(clinicLocale());
}

} // namespace quelvara
