/*
 * Turns text into rows of dark and light modules. encodeBarcode() is the entry: it hands the
 * requested symbology to encodeWith(), which builds the EAN add-ons from the digit tables here and
 * leaves the other codes to ZXing. A refusal travels up as an exception and is caught in
 * encodeBarcode(), which then tries a QR code. If that fails too, the caller gets empty modules
 * with the reasons in their error text.
 */
#include "ui/greeting/BarcodeEncoder.h"

#include <QByteArray>
#include <stdexcept>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include "support/logging/Log.h"

namespace vitrel::ui::greeting {

namespace {

// The most a QR code holds (numeric data, lowest error correction); longer data is refused
// before the encoder spends time on it.
constexpr std::size_t kQrCapacity = 7089;

// The digit patterns of the EAN add-ons, odd (L) and even (G) parity.
constexpr const char* kOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                  "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each entry is the kOdd entry of the same digit inverted and read backwards: for 0, 0001101
// becomes 1110010 and then 0100111.
constexpr const char* kEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
// Parities of the five-digit add-on by its check value (G = even).
constexpr const char* kEan5Parity[10] = {"GGLLL", "GLGLL", "GLLGL", "GLLLG", "LGGLL",
                                         "LLGGL", "LLLGG", "LGLGL", "LGLLG", "LLGLG"};
// Parities of the two-digit add-on, indexed by its value modulo 4.
constexpr const char* kEan2Parity[4] = {"LL", "LG", "GL", "GG"};

// The add-on symbols (EAN-2, EAN-5): start guard 1011, digits separated by 01.
BarcodeModules encodeAddOn(const std::string& data, Symbology symbology) {
    // encodeWith() passes in nothing but Ean5 and Ean2, so whatever is not Ean5 has two digits.
    const std::size_t length = symbology == Symbology::Ean5 ? 5 : 2;
    if (data.size() != length)
        throw std::invalid_argument("needs exactly " + std::to_string(length) + " digits");
    int digits[5] = {};
    for (std::size_t i = 0; i < length; ++i) {
        if (data[i] < '0' || data[i] > '9') throw std::invalid_argument("accepts digits only");
        digits[i] = data[i] - '0';
    }
    const char* parity;
    if (symbology == Symbology::Ean5) {
        // The check value is not drawn as a digit; it shows in the choice of parities. For 52495:
        // 3 × (5 + 4 + 5) + 9 × (2 + 9) = 141, so the check is 1 and the parities are GLGLL.
        const int check =
            (3 * (digits[0] + digits[2] + digits[4]) + 9 * (digits[1] + digits[3])) % 10;
        parity = kEan5Parity[check];
    } else {
        // For 53: 53 % 4 = 1, so the first digit is odd and the second even (LG).
        parity = kEan2Parity[(digits[0] * 10 + digits[1]) % 4];
    }
    // The guard carries a leading light module that counts towards the width: 5 + 5 × 7 + 4 × 2 =
    // 48 modules for EAN-5 and 5 + 2 × 7 + 2 = 21 for EAN-2.
    std::string bars = "01011";
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0) bars += "01";
        bars += parity[i] == 'G' ? kEven[digits[i]] : kOdd[digits[i]];
    }
    BarcodeModules m;
    m.symbology = symbology;
    m.width = int(bars.size());
    m.height = 1;
    for (char c : bars) m.dark.push_back(c == '1');
    return m;
}

// Ean5 and Ean2 must not get here: they would fall into the default and come out as QR codes.
// encodeWith() branches them off first.
ZXing::BarcodeFormat formatOf(Symbology symbology) {
    switch (symbology) {
        case Symbology::Code128:
            return ZXing::BarcodeFormat::Code128;
        case Symbology::Ean13:
            return ZXing::BarcodeFormat::EAN13;
        case Symbology::UpcA:
            return ZXing::BarcodeFormat::UPCA;
        case Symbology::UpcE:
            return ZXing::BarcodeFormat::UPCE;
        case Symbology::Ean8:
            return ZXing::BarcodeFormat::EAN8;
        case Symbology::Code39:
            return ZXing::BarcodeFormat::Code39;
        default:
            return ZXing::BarcodeFormat::QRCode;
    }
}

// Throws std::exception when the symbology refuses the data.
BarcodeModules encodeWith(const std::string& data, Symbology symbology) {
    if (symbology == Symbology::Ean5 || symbology == Symbology::Ean2)
        return encodeAddOn(data, symbology);
    // The size counts bytes, not characters. Passing this check does not promise a fit: the limit
    // holds for digits, so shorter text can still be refused by the writer.
    if (symbology == Symbology::Qr && data.size() > kQrCapacity)
        throw std::invalid_argument("data too long for a QR code (" + std::to_string(data.size()) +
                                    " bytes)");
    if (data.empty()) throw std::invalid_argument("no data");
    ZXing::MultiFormatWriter writer(formatOf(symbology));
    // No quiet zone, so that the matrix width is the module count the callers divide by.
    writer.setMargin(0);
    if (symbology == Symbology::Qr) writer.setEncoding(ZXing::CharacterSet::UTF8);
    // Size 0 asks for the smallest matrix, one cell per module; a linear code needs a single row
    // of it.
    const ZXing::BitMatrix matrix = writer.encode(data, 0, symbology == Symbology::Qr ? 0 : 1);
    BarcodeModules m;
    m.symbology = symbology;
    m.width = matrix.width();
    m.height = symbology == Symbology::Qr ? matrix.height() : 1;
    m.dark.reserve(std::size_t(m.width) * std::size_t(m.height));
    // Row by row, the order BarcodeModules::at() relies on with y * width + x.
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) m.dark.push_back(matrix.get(x, y));
    // Zero width means "failed" to the callers, so it has to leave as an exception to get an error
    // text.
    if (m.width == 0) throw std::invalid_argument("the encoder gave no modules");
    return m;
}

}  // namespace

// Only outer spaces and case are forgiven: " EAN13 " gives Ean13, while "ean-13" matches no name
// and gives a QR code.
Symbology symbologyFor(std::string_view type) {
    const QString name = QString::fromUtf8(type.data(), qsizetype(type.size())).trimmed().toLower();
    if (name == QLatin1String("code128")) return Symbology::Code128;
    if (name == QLatin1String("ean13")) return Symbology::Ean13;
    if (name == QLatin1String("upca")) return Symbology::UpcA;
    if (name == QLatin1String("upce")) return Symbology::UpcE;
    if (name == QLatin1String("ean8")) return Symbology::Ean8;
    if (name == QLatin1String("ean5")) return Symbology::Ean5;
    if (name == QLatin1String("ean2")) return Symbology::Ean2;
    if (name == QLatin1String("code39")) return Symbology::Code39;
    return Symbology::Qr;
}

QString symbologyName(Symbology symbology) {
    // Without a default, the compiler can warn when a new symbology has no name here.
    switch (symbology) {
        case Symbology::Code128:
            return QStringLiteral("code128");
        case Symbology::Ean13:
            return QStringLiteral("ean13");
        case Symbology::UpcA:
            return QStringLiteral("upca");
        case Symbology::UpcE:
            return QStringLiteral("upce");
        case Symbology::Ean8:
            return QStringLiteral("ean8");
        case Symbology::Ean5:
            return QStringLiteral("ean5");
        case Symbology::Ean2:
            return QStringLiteral("ean2");
        case Symbology::Code39:
            return QStringLiteral("code39");
        case Symbology::Qr:
            break;
    }
    return QStringLiteral("qr");
}

// After a fallback the result's symbology is Qr, not the one asked for, so callers must read it
// from the result before laying out the code.
BarcodeModules encodeBarcode(const std::string& data, Symbology symbology) {
    std::string linearError;
    if (symbology != Symbology::Qr) {
        try {
            return encodeWith(data, symbology);
        } catch (const std::exception& e) {
            linearError = symbologyName(symbology).toStdString() + ": " + e.what();
        }
    }
    try {
        BarcodeModules qr = encodeWith(data, Symbology::Qr);
        // Logged after the QR attempt, not in the handler above, so that a double failure writes
        // one line instead of two.
        if (!linearError.empty()) support::logging::logE("Barcode error", linearError);
        return qr;
    } catch (const std::exception& e) {
        BarcodeModules none;
        // Empty data as EAN-2, for example, gives "ean2: needs exactly 2 digits; qr: no data".
        none.error = (linearError.empty() ? std::string() : linearError + "; ") + "qr: " + e.what();
        support::logging::logE("Barcode error", none.error);
        return none;
    }
}

}  // namespace vitrel::ui::greeting
