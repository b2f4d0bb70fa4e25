#pragma once
// Windows' data protection (DPAPI) for the current user: the key is the user's logon secret,
// held by the system, so no key file exists.

#include "support/secrets/SecretCipher.h"

namespace vitrel::platform::windows {

class DpapiSecretCipher final : public support::secrets::SecretCipher {
public:
    std::string seal(std::string_view plain) override;
    std::string open(std::string_view sealed) override;
};

}  // namespace vitrel::platform::windows
