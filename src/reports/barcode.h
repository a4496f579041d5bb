#pragma once

#include <QString>

#include <vector>

namespace quelvara {

enum class BarcodeSymbology {
    Code128C, // digits only, in pairs (an odd count gets a leading zero): the patient card
    Code128,  // any ASCII text, subsets chosen for the shortest symbol
    Gs1_128,  // GS1-128 (EAN-128): application identifiers as "(01)..." or "[01]..."
    Codabar,  // digits and -$:/.+; start and stop A when the data brings none: booklet coupons
};

// One dark bar, in modules from the symbol's left edge.
struct BarcodeBar {
    double x = 0.0;
    double width = 0.0;
    friend bool operator==(const BarcodeBar &, const BarcodeBar &) = default;
};

// A linear barcode encoded by zint: its bars and its human-readable text.
struct Barcode {
    BarcodeSymbology symbology = BarcodeSymbology::Code128;
    QString data;    // what the symbol carries, as given
    QString text;    // the digits printed under the bars
    int modules = 0; // symbol width in modules
    std::vector<BarcodeBar> bars;
    QString error; // empty when the data could be encoded

    bool isValid() const { return error.isEmpty() && modules > 0; }
};

Barcode encodeBarcode(BarcodeSymbology symbology, const QString &data);

} // namespace quelvara
