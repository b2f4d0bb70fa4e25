#pragma once
// The platform's authenticated encryption of short secrets, as bytes in and bytes out.

#include <string>
#include <string_view>

namespace vitrel::support::secrets {

class SecretCipher {
public:
    virtual ~SecretCipher() = default;

    /// Encrypts `plain`; throws SecretError when it cannot (no key, no platform service).
    virtual std::string seal(std::string_view plain) = 0;

    /// Decrypts what seal() produced; throws SecretError when the bytes were altered, the key is
    /// missing or another key made them.
    virtual std::string open(std::string_view sealed) = 0;
};

}  // namespace vitrel::support::secrets
