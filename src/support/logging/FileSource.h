#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vitrel::support::logging {

/// A failed read or write of a FileSource; what() is the system's description.
class FileSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One UTF-8 text file treated as lines, with the number of rows it is believed to hold.
/// Lines end at "\n", "\r\n" or "\r"; a final line break does not start another line.
class FileSource {
public:
    explicit FileSource(std::filesystem::path file, int rowCounter = 0);

    const std::filesystem::path& file() const { return m_file; }
    int rowCounter() const { return m_rowCounter; }
    void setRowCounter(int rows) { m_rowCounter = rows; }

    bool exists() const;

    /// All lines, malformed UTF-8 replaced. A missing file has none; a read failure prints
    /// "Error while reading file: <error>" to standard output and gives none.
    std::vector<std::string> readLines() const;
    /// The number of lines, counted the way readLines splits them; failures as in readLines.
    std::size_t countLines() const;

    /// The last `count` lines, malformed UTF-8 replaced; throws FileSourceError on a read failure.
    std::vector<std::string> readLastLines(std::size_t count) const;
    /// Appends the text (creating the file if needed) and flushes; throws FileSourceError.
    void append(std::string_view text);
    /// Replaces the file's content by the lines, each followed by "\n", through a temporary file
    /// renamed over it where the folder allows; throws FileSourceError.
    void writeLines(const std::vector<std::string>& lines);

private:
    // Calls onLine with the raw bytes of each line; throws FileSourceError.
    void scan(const std::function<void(std::string_view)>& onLine) const;

    std::filesystem::path m_file;
    int m_rowCounter;
};

}  // namespace vitrel::support::logging
