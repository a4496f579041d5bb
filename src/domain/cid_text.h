#pragma once

#include <QString>

namespace quelvara {

// Room of `atestados.Cid`.
constexpr int CertificateCidMaximumLength = 255;

// The disease code put on a certificate by "Adicionar ao Atestado": code + " (" + description +
// ")" when the description is shorter than 80 characters, otherwise code + " (" + its first 80
// characters + "...)". A result longer than the column's 255 characters keeps less of the
// description, still closing with "...)"; a code that alone leaves no room is cut to the column.
QString certificateCidText(const QString &codigo, const QString &doenca);

} // namespace quelvara
