// The logs viewer's reading of one printed log line (from the log file or the in-memory
// buffer): timestamp, level, and the parts of a request line with their JSON, down to the tree
// shown under an expanded request entry.

#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "support/debug/DebugPayload.h"
#include "ui/debug/LogEntry.h"

using vitrel::ui::debug::LogEntry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LogEntry entry = LogEntry::fromLine(line, true);
    VITREL_FUZZ_CHECK(entry.raw == line);
    (void)entry.levelColor();
    if (entry.kind == LogEntry::Kind::Request) (void)entry.requestPayload().toFilteredText("a");
    (void)LogEntry::parseLenient(line);
    return 0;
}
