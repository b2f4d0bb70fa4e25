#pragma once
// The failure of protecting or reading a secret. Its text names the cause, never the value.

#include <stdexcept>

namespace vitrel::support::secrets {

class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vitrel::support::secrets
