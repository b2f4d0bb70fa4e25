#pragma once
// What becomes of a text before it is printed as (part of) a log event: the masking rules hide
// credentials and guests' personal data, control characters and line breaks are escaped so that
// one event is always one line in every sink (file, standard error and the journal, the viewer),
// and the text is cut to its byte budget with a mark that says how much was left out.

#include <cstddef>
#include <string>
#include <string_view>

namespace vitrel::support::logging {

class LogText {
public:
    /// The most text one event keeps (message and error together), in bytes.
    static constexpr std::size_t kMaxEventBytes = std::size_t{64} * 1024;
    /// The most an attached error text keeps; the message has the rest of the event's budget.
    static constexpr std::size_t kMaxErrorBytes = std::size_t{16} * 1024;
    /// Text beyond this is left out before masking, which reads the whole text.
    static constexpr std::size_t kMaxScannedBytes = std::size_t{1024} * 1024;

    /// Masked, escaped and cut to `limit` bytes (the mark comes on top).
    static std::string clean(std::string_view text, std::size_t limit = kMaxEventBytes);

    /// Line breaks as "\n" and "\r", a tab as "\t", other control characters (C0, DEL, C1) as
    /// "\xHH" or "\u0085", and the Unicode line and paragraph separators as "\u2028" and
    /// "\u2029". Everything else is kept byte for byte.
    static std::string escapeControls(std::string_view text);

    /// `text` cut to at most `limit` bytes at a character boundary, followed by
    /// " …[cut N bytes]" when anything was cut (N counts `dropped` on top of the cut bytes).
    static std::string cut(std::string text, std::size_t limit, std::size_t dropped = 0);
};

}  // namespace vitrel::support::logging
