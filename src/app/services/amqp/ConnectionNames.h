#pragma once
// Connection names that tell displays apart at the broker even when they share a configured
// name: eight random characters, "_", then the configured name.

#include <random>
#include <string>
#include <string_view>

namespace vitrel::app::services {

class ConnectionNames {
public:
    /// The 62 characters the random part is drawn from.
    static constexpr std::string_view kAlphabet =
        "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890";
    static constexpr int kRandomLength = 8;

    /// Eight characters drawn independently and uniformly from kAlphabet.
    static std::string randomString(std::mt19937& generator);
    static std::string randomString();
    /// randomString(), "_", name.
    static std::string unique(std::string_view name, std::mt19937& generator);
    static std::string unique(std::string_view name);
};

}  // namespace vitrel::app::services
