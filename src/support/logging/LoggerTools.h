#pragma once

#include <string>
#include <vector>

namespace vitrel::support::logging {

/// The process-wide list of texts whose presence hides a whole message (empty unless someone
/// adds to it, for instance while hunting a noisy line).
class LoggerTools {
public:
    /// The list itself; compared without regard to case.
    static std::vector<std::string>& collapseLogsWithThisText();

    /// The text, or "HIDED BY LoggerTools.collapseLogsWithThisText key[<entry>]" for the first
    /// entry of the list that the text contains.
    static std::string modifyLogMessage(std::string text);
};

}  // namespace vitrel::support::logging
