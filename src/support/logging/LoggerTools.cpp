/*
 * Replaces a whole message with a short notice when it contains a text from a process-wide list.
 */
#include "support/logging/LoggerTools.h"

#include <QString>

namespace vitrel::support::logging {

// Handing out a reference lets callers edit the list in place; changes apply from the next message
// on.
std::vector<std::string>& LoggerTools::collapseLogsWithThisText() {
    static std::vector<std::string> texts;
    return texts;
}

std::string LoggerTools::modifyLogMessage(std::string text) {
    const auto& texts = collapseLogsWithThisText();
    // With nothing listed, the usual case, the conversion to QString is skipped.
    if (texts.empty()) return text;
    // Lower-cased through QString so that Cyrillic entries match whatever their case.
    const QString lower = QString::fromStdString(text).toLower();
    for (const auto& entry : texts) {
        if (lower.contains(QString::fromStdString(entry).toLower()))
            return "HIDED BY LoggerTools.collapseLogsWithThisText key[" + entry + "]";
    }
    return text;
}

}  // namespace vitrel::support::logging
