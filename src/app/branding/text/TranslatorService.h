#pragma once
// Reader of the translation table file "translate.txt" of the assets folder: a tab-separated
// table whose header line starts with "Ключ" and names one language per further column, and
// whose other lines each hold a key and one text per language ("\n" written as backslash-n).

#include <QString>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <QCoro/QCoroTask>

#include "app/branding/text/TranslateRow.h"

namespace vitrel::app::branding {

/// The translation table file cannot be read at all (missing, unreadable, too large).
class TranslateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TranslatorService {
public:
    /// Files larger than this are refused rather than read into memory.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} * 1024 * 1024;

    /// `assetsFolder` is the folder that holds the brand's assets: a file system path or a Qt
    /// resource path such as ":/assets".
    explicit TranslatorService(std::filesystem::path assetsFolder);

    void setAssetsFolder(std::filesystem::path assetsFolder);
    const std::filesystem::path& assetsFolder() const { return m_assetsFolder; }

    /// The full path of "translate.txt" in the assets folder.
    QString filePath() const;

    /// Reads and parses the file; throws TranslateFileError when the file cannot be read.
    /// Lines that cannot be parsed do not fail the read: they are collected in the error text.
    QCoro::Task<ReadTranslateFileResult> readTranslate() const;

    /// Parses the file's contents (UTF-8, "\n" or "\r\n" line ends).
    static ReadTranslateFileResult parse(std::string_view contents);

private:
    std::filesystem::path m_assetsFolder;
};

}  // namespace vitrel::app::branding
