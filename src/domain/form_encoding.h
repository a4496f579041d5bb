#pragma once

#include <QByteArray>
#include <QString>

namespace quelvara {

// The text in Windows-1252 bytes; a character that code page lacks becomes "?".
QByteArray toWindows1252(const QString &text);
// Windows-1252 bytes as text; together with toWindows1252 every byte comes back as it was.
QString fromWindows1252(const QByteArray &bytes);

// Form encoding (application/x-www-form-urlencoded) of a text's Windows-1252 bytes: "!", "$",
// "'", "(", ")", "*", "-", ".", "@", "_", digits and letters A–Z, a–z pass unchanged, a blank
// becomes "+", every other byte "%" and two lower-case hexadecimal digits ("pão doce" →
// "p%e3o+doce", "/" → "%2f").
QByteArray formEncode(const QString &text);

// The drug-leaflet search body: "txtmedicamento=" or "txtempresa=" + the encoded text +
// "&txtpagesize=100".
enum class LeafletSearchField { Medicamento, Empresa };
QByteArray leafletSearchBody(LeafletSearchField field, const QString &text);

} // namespace quelvara
