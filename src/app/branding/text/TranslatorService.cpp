/*
 * Reads the translation table file and turns it into rows. readTranslate checks that the file
 * opens and fits the size limit, then passes its bytes to parse, which works line by line. A
 * header line sets the list of languages, and the data lines after it are matched to that list by
 * column position, so the header has to come first. Failures have two levels: a problem with the
 * file throws, while a bad line is noted in the result and reading goes on.
 */
#include "app/branding/text/TranslatorService.h"
#include "support/format/PathText.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace vitrel::app::branding {

namespace {

constexpr std::string_view kHeaderStart = "Ключ";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Returns one part more than there are separators, keeping empty ones: "a\t\tb" gives "a", "" and
// "b". Even an empty text gives one part, which is why readDataLine may use columns[0] unchecked.
// The parts are views into the input, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

/// Every backslash followed by "n" becomes a line break.
std::string unescapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test keeps a lone backslash at the very end from reading past the text; it is
        // copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Trimming and lower-casing follow Unicode (a no-break space is trimmed, "RU" becomes "ru"), so
// they go through QString; the line is valid UTF-8 by then.
QString decoded(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string encoded(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool isValidUtf8(std::string_view line) {
    // Stateless makes a character cut off at the end of the line an error at once, instead of a
    // start to be completed by a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is converted to QString, so this unused text is needed
    // before hasError can tell anything.
    const QString text = decoder(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    Q_UNUSED(text);
    return !decoder.hasError();
}

std::vector<std::string> readHeader(std::string_view line) {
    std::vector<std::string> languages;
    const auto columns = split(line, '\t');
    // Column 0 is the title of the key column, so languages[i] belongs to column i + 1. Trimming
    // also removes the "\r" of a "\r\n" file: "Ключ\tRU\tEN\r" gives "ru" and "en".
    for (std::size_t i = 1; i < columns.size(); ++i)
        languages.push_back(unescapeLineBreaks(encoded(decoded(columns[i]).toLower().trimmed())));
    return languages;
}

/// The row of a data line, or an empty key when the line holds no key.
TranslateRow readDataLine(std::string_view line, const std::vector<std::string>& languages) {
    const auto columns = split(line, '\t');
    std::string rawKey;
    rawKey.reserve(columns[0].size());
    for (char c : columns[0])
        if (c != ' ' && c != '\t') rawKey.push_back(c);

    TranslateRow row;
    row.key = encoded(decoded(rawKey).trimmed());
    if (row.key.empty()) return row;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        std::string text;
        // A short line gives empty texts for the missing languages, and columns beyond the header
        // are ignored.
        if (i + 1 < columns.size()) {
            text = unescapeLineBreaks(columns[i + 1]);
            if (!text.empty() && text.back() == '\r') text.pop_back();
        }
        row.texts.insert_or_assign(languages[i], std::move(text));
    }
    return row;
}

}  // namespace

TranslatorService::TranslatorService(std::filesystem::path assetsFolder)
    : m_assetsFolder(std::move(assetsFolder)) {}

void TranslatorService::setAssetsFolder(std::filesystem::path assetsFolder) {
    m_assetsFolder = std::move(assetsFolder);
}

QString TranslatorService::filePath() const {
    return support::format::pathToQString(m_assetsFolder / "translate.txt");
}

QCoro::Task<ReadTranslateFileResult> TranslatorService::readTranslate() const {
    const QString path = filePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TranslateFileError("cannot read the translation table [" + path.toStdString() +
                                 "]: " + file.errorString().toStdString());
    if (file.size() > static_cast<qint64>(kMaxFileBytes))
        throw TranslateFileError("translation table too large [" + path.toStdString() +
                                 "]: " + std::to_string(file.size()) + " bytes");
    // Asks for one byte more than allowed, so a file that grew after the size check, or whose size
    // was not reported, is still recognised as too large.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxFileBytes) + 1);
    if (bytes.size() > static_cast<qsizetype>(kMaxFileBytes))
        throw TranslateFileError("translation table too large [" + path.toStdString() + "]");
    co_return parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

ReadTranslateFileResult TranslatorService::parse(std::string_view contents) {
    // A byte-order mark left by a spreadsheet export would otherwise hide the header.
    if (contents.starts_with(kUtf8Bom)) contents.remove_prefix(kUtf8Bom.size());

    ReadTranslateFileResult result;
    std::vector<std::string> languages;
    for (std::string_view line : split(contents, '\n')) {
        try {
            // Thrown to the handler below in the same pass of the loop, so one bad line does not
            // stop the lines after it.
            if (!isValidUtf8(line)) throw TranslateFileError("not UTF-8");
            if (line.starts_with(kHeaderStart)) {
                languages = readHeader(line);
                continue;
            }
            TranslateRow row = readDataLine(line, languages);
            if (!row.key.empty()) result.rows.push_back(std::move(row));
        } catch (const std::exception&) {
            if (!line.empty()) result.error += "Неверный формат [" + encoded(decoded(line)) + "]\n";
        }
    }
    return result;
}

}  // namespace vitrel::app::branding
