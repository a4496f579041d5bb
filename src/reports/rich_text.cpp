/*
 * Fills a document from a stored column value: bytes and strings each go through their own RTF
 * reader, and whatever is not RTF becomes plain text.
 */
#include "reports/rich_text.h"

#include <QTextDocument>

namespace quelvara::richtext {

void load(const QVariant &stored, QTextDocument &document)
{
    if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        if (!readRtf(bytes, document))
            document.setPlainText(QString::fromUtf8(bytes));
        return;
    }
    const QString text = stored.toString();
    if (!readRtf(text, document))
        document.setPlainText(text);
}

} // namespace quelvara::richtext
