/*
 * Reads a broker port from text and falls back to 5672 on bad input.
 */
#include "support/amqp/AmqpSettings.h"

#include <charconv>

namespace vitrel::support::amqp {

int AmqpSettings::parsePort(std::string_view text) {
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    // "5671x" leaves ptr before end; "70000" exceeds the range.
    if (ec != std::errc() || ptr != end || port < 1 || port > 65535) return kDefaultPort;
    return port;
}

}  // namespace vitrel::support::amqp
