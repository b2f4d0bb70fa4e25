#pragma once
// Text to barcode modules: the symbology chosen by its name, the linear codes falling back to a
// QR code when they reject the data, and data that cannot be encoded at all reported instead of
// thrown.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace vitrel::ui::greeting {

enum class Symbology { Code128, Ean13, UpcA, UpcE, Ean8, Ean5, Ean2, Code39, Qr };

/// The symbology for a type name, trimmed and lower-cased first ("code128", "ean13", "upca",
/// "upce", "ean8", "ean5", "ean2", "code39"); anything else, "qr" among them, is a QR code.
Symbology symbologyFor(std::string_view type);
QString symbologyName(Symbology symbology);

/// The modules of one code, without a quiet zone: a square of width × width for a QR code,
/// one row of bars (height 1) for a linear code.
struct BarcodeModules {
    Symbology symbology = Symbology::Qr;
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    /// Why nothing could be encoded; empty when the modules exist.
    std::string error;

    bool isEmpty() const { return width == 0; }
    bool isLinear() const { return symbology != Symbology::Qr; }
    bool at(int x, int y) const {
        return dark[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

/// Encodes the data. A linear symbology that rejects it logs "Barcode error" and gives a QR
/// code instead; data beyond a QR code's capacity gives empty modules and one "Barcode error"
/// line.
BarcodeModules encodeBarcode(const std::string& data, Symbology symbology);

}  // namespace vitrel::ui::greeting
