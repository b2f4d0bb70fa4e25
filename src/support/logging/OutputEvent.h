#pragma once
// The printed form of one log event, as the outputs receive it.

#include <string>
#include <vector>

#include "support/logging/Log.h"

namespace vitrel::support::logging {

/// The printed lines of one event (the printer makes exactly one) and the event's level.
struct OutputEvent {
    Level level = Level::Info;
    std::vector<std::string> lines;

    /// The lines joined by line breaks: the text the file output and the replay use.
    std::string text() const {
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) joined += '\n';
            joined += lines[i];
        }
        return joined;
    }
};

}  // namespace vitrel::support::logging
