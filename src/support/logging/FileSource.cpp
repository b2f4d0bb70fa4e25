/*
 * Reads and writes one text file line by line. Every read goes through scan, which splits raw
 * bytes in fixed chunks and hands each line to a callback that collects, counts or keeps the tail.
 * Decoding happens per whole line afterwards, so a character cut by a chunk border stays intact.
 * Appending and rewriting use standard streams and report failures by exception. The row counter
 * is stored for the caller: no read or write here updates it.
 */
#include "support/logging/FileSource.h"
#include "support/format/PathText.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>

namespace vitrel::support::logging {

namespace {

QString qPath(const std::filesystem::path& p) {
    return QString::fromStdU16String(p.u16string());
}

std::string decoded(std::string_view bytes) {
    // fromUtf8 replaces malformed sequences with U+FFFD.
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

std::string systemError(const std::string& fallback) {
    // Callers set errno to zero before their stream work, so a non-zero value here comes from that
    // work and not from an earlier call. Streams need not set errno, hence the fallback.
    return errno != 0 ? std::string(std::strerror(errno)) : fallback;
}

void printReadError(const std::exception& e) {
    std::printf("Error while reading file: %s\n", e.what());
    std::fflush(stdout);
}

}  // namespace

FileSource::FileSource(std::filesystem::path file, int rowCounter)
    : m_file(std::move(file)), m_rowCounter(rowCounter) {}

bool FileSource::exists() const {
    return QFileInfo::exists(qPath(m_file));
}

void FileSource::scan(const std::function<void(std::string_view)>& onLine) const {
    const QString path = qPath(m_file);
    const QFileInfo info(path);
    if (!info.exists()) return;
    // A device or pipe in place of the file would never end; only regular files are read.
    if (!info.isFile()) throw FileSourceError(path.toStdString() + " is not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileSourceError(file.errorString().toStdString());

    std::string line;
    // Lives outside the read loop so that a "\r\n" split between two chunks still ends one line.
    // For "a\r\nb" the '\r' delivers "a", the '\n' after it delivers nothing, and "b" is delivered
    // after the loop.
    bool afterCr = false;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, qint64(sizeof chunk));
        if (got < 0) throw FileSourceError(file.errorString().toStdString());
        if (got == 0) break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                if (!afterCr) onLine(line);
                line.clear();
                afterCr = false;
            } else if (c == '\r') {
                onLine(line);
                line.clear();
                afterCr = true;
            } else {
                line += c;
                afterCr = false;
            }
        }
    }
    // Delivers a last line that has no break. "a\n" gives just "a", while "a\n\n" gives "a" and an
    // empty line.
    if (!line.empty()) onLine(line);
}

std::vector<std::string> FileSource::readLines() const {
    std::vector<std::string> lines;
    try {
        scan([&](std::string_view l) { lines.push_back(decoded(l)); });
    } catch (const std::exception& e) {
        printReadError(e);
        // Lines gathered before the failure are discarded, so a caller gets the whole file or
        // nothing.
        return {};
    }
    return lines;
}

std::size_t FileSource::countLines() const {
    std::size_t count = 0;
    try {
        scan([&](std::string_view) { ++count; });
    } catch (const std::exception& e) {
        printReadError(e);
        return 0;
    }
    return count;
}

std::vector<std::string> FileSource::readLastLines(std::size_t count) const {
    // A sliding window of raw lines: with count 2, the lines a, b, c leave b and c. Memory stays
    // bound to the tail, and only the surviving lines are decoded. A count of 0 skips the scan,
    // since popping from the empty window would be undefined. Read errors pass to the caller, who
    // can then tell a failure from an empty file.
    std::deque<std::string> last;
    if (count > 0) {
        scan([&](std::string_view l) {
            if (last.size() == count) last.pop_front();
            last.emplace_back(l);
        });
    }
    std::vector<std::string> lines;
    lines.reserve(last.size());
    for (const auto& l : last) lines.push_back(decoded(l));
    return lines;
}

void FileSource::append(std::string_view text) {
    // A standard stream rather than QFile: QFile warns on stderr when asked to append to a device.
    errno = 0;
    std::ofstream file(m_file, std::ios::binary | std::ios::app);
    if (!file)
        throw FileSourceError(systemError("cannot open " + support::format::pathToUtf8(m_file)));
    file.write(text.data(), std::streamsize(text.size()));
    file.flush();
    if (!file)
        throw FileSourceError(systemError("cannot write " + support::format::pathToUtf8(m_file)));
    file.close();
    if (file.fail())
        throw FileSourceError(systemError("cannot close " + support::format::pathToUtf8(m_file)));
}

void FileSource::writeLines(const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& l : lines) {
        content += l;
        content += '\n';
    }
    // Written beside the file and renamed over it, so a failure leaves the old content whole.
    // No sync to disk: a rewrite must not hold the UI thread for the disk's flush time.
    std::error_code ec;
    // Renaming over a symbolic link would replace the link and leave its target unchanged, so a
    // link goes to the in-place rewrite below.
    if (!std::filesystem::is_symlink(m_file, ec)) {
        std::filesystem::path temp = m_file;
        temp += ".tmp";
        errno = 0;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(content.data(), std::streamsize(content.size()));
            out.close();
            // close() flushes what is still buffered, so a full disk may show only now; the state
            // must be tested after it and before the rename.
            if (!out.fail()) {
                std::filesystem::rename(temp, m_file, ec);
                if (!ec) return;
            }
            std::filesystem::remove(temp, ec);
        }
    }
    // No room for a second file (or a link to keep): rewrite in place.
    errno = 0;
    std::ofstream out(m_file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw FileSourceError(systemError("cannot open " + support::format::pathToUtf8(m_file)));
    out.write(content.data(), std::streamsize(content.size()));
    out.close();
    if (out.fail())
        throw FileSourceError(systemError("cannot write " + support::format::pathToUtf8(m_file)));
}

}  // namespace vitrel::support::logging
