/*
 * Turns barcode data into dark bars measured in modules, using zint. encodeBarcode rejects empty
 * data, lets prepared() check and rewrite the text for the chosen symbology, and maps the
 * symbology with zintSymbology. It then encodes the text in a zint symbol, owned through
 * SymbolDeleter, and renders it as vectors whose rectangles become the bars. On every failure the
 * result keeps its data and an error message, with no bars and zero modules, so isValid() is
 * false.
 */
#include "reports/barcode.h"

#include <zint.h>

#include <memory>

namespace quelvara {

namespace {

// Lets unique_ptr free the symbol with ZBarcode_Delete on every return path of encodeBarcode.
struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

// Codabar's start and stop characters are A to D, in either case.
bool isCodabarStartStop(QChar c)
{
    const QChar upper = c.toUpper();
    return upper >= u'A' && upper <= u'D';
}

// The text zint is given for each symbology, or an error message.
QString prepared(BarcodeSymbology symbology, const QString &data, QString *error)
{
    switch (symbology) {
    case BarcodeSymbology::Code128C: {
        for (QChar c : data) {
            // isDigit is also true for digits of other scripts, whose code points lie above '9',
            // so only ASCII 0 to 9 pass.
            if (!c.isDigit() || c.unicode() > u'9') {
                *error = QStringLiteral("Code 128 C aceita somente dígitos");
                return {};
            }
        }
        // Subset C packs two digits per symbol character: an odd count gets a leading zero so that
        // the whole symbol stays in subset C.
        return data.size() % 2 == 1 ? QStringLiteral("0") + data : data;
    }
    case BarcodeSymbology::Gs1_128: {
        QString text = data;
        text.replace(u'(', u'[').replace(u')', u']');
        // Once both bracket styles are turned into square brackets, the data must open with an
        // application identifier.
        if (!text.startsWith(u'[')) {
            *error = QStringLiteral("GS1-128 precisa de identificadores de aplicação, como (01)");
            return {};
        }
        return text;
    }
    case BarcodeSymbology::Codabar: {
        const QString text = data.toUpper();
        // A text of two or more characters that already starts and ends with A to D is kept, so
        // "a123b" becomes "A123B"; anything else, even a lone "A", is wrapped, so "123" becomes
        // "A123A".
        if (!text.isEmpty() && isCodabarStartStop(text.front()) && isCodabarStartStop(text.back()) && text.size() > 1)
            return text;
        return QStringLiteral("A") + text + QStringLiteral("A");
    }
    case BarcodeSymbology::Code128:
        return data;
    }
    return data;
}

int zintSymbology(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Gs1_128:
        return BARCODE_GS1_128;
    case BarcodeSymbology::Codabar:
        return BARCODE_CODABAR;
    case BarcodeSymbology::Code128C:
    case BarcodeSymbology::Code128:
        return BARCODE_CODE128;
    }
    return BARCODE_CODE128;
}

} // namespace

Barcode encodeBarcode(BarcodeSymbology symbology, const QString &data)
{
    Barcode barcode;
    barcode.symbology = symbology;
    barcode.data = data;
    if (data.isEmpty()) {
        barcode.error = QStringLiteral("código de barras vazio");
        return barcode;
    }
    const QString input = prepared(symbology, data, &barcode.error);
    if (!barcode.error.isEmpty())
        return barcode;

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        barcode.error = QStringLiteral("sem memória para o código de barras");
        return barcode;
    }
    symbol->symbology = zintSymbology(symbology);
    symbol->show_hrt = 0; // the report prints the digits itself, in its own font
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = input.toUtf8();
    const int encoded =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<int>(bytes.size()));
    // Encoding and rendering to vectors (rotation 0) must both succeed and leave a symbol at least
    // one module wide; zint's own message is preferred when it gave one.
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        barcode.error = QString::fromUtf8(symbol->errtxt);
        if (barcode.error.isEmpty())
            barcode.error = QStringLiteral("dados inválidos para o código de barras");
        return barcode;
    }
    // zint's vector units are a fixed multiple of the module; bring them back to modules.
    const double unitsPerModule = symbol->vector->width / symbol->width;
    // Example: if the vector is 160 units wide for 80 modules, a rectangle at x 20 and 4 units
    // wide becomes a bar at module 10, 2 modules wide.
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        barcode.bars.push_back({r->x / unitsPerModule, r->width / unitsPerModule});
    barcode.modules = symbol->width;
    switch (symbology) {
    case BarcodeSymbology::Code128C:
        // The data as given, without the leading zero an odd count received.
        barcode.text = data;
        break;
    case BarcodeSymbology::Gs1_128:
        // For GS1 the printed text comes from zint's own human-readable text.
        barcode.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
        break;
    default:
        // For Codabar this includes the added start and stop characters.
        barcode.text = input;
        break;
    }
    return barcode;
}

} // namespace quelvara
