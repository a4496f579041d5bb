/*
 * Builds a certificate's disease text: the code plus the full description when it is short enough,
 * otherwise the description trimmed to fit 255 characters and closed with an ellipsis.
 */
#include "domain/cid_text.h"

namespace quelvara {

QString certificateCidText(const QString &codigo, const QString &doenca)
{
    constexpr qsizetype DescriptionLimit = 80;
    if (doenca.size() < DescriptionLimit) {
        const QString whole = codigo + u" (" + doenca + u')';
        if (whole.size() <= CertificateCidMaximumLength)
            return whole;
    }
    const qsizetype room = CertificateCidMaximumLength - codigo.size() - 6; // " (" and "...)"
    if (room < 0)
        return codigo.left(CertificateCidMaximumLength);
    return codigo + u" (" + doenca.left(qMin(DescriptionLimit, room)) + u"...)";
}

} // namespace quelvara
