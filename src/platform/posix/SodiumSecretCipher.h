#pragma once
// libsodium's secretbox (XSalsa20-Poly1305) with a random key of this user kept in a file that
// only the user may read (mode 0600). Used where the platform offers no protected storage.

#include <filesystem>

#include "support/secrets/SecretCipher.h"

namespace vitrel::platform::posix {

class SodiumSecretCipher final : public support::secrets::SecretCipher {
public:
    /// Name of the key file in the data folder.
    static constexpr const char* kKeyFileName = "secret.key";

    /// The key lives in `keyFile`; it is made at the first seal() and never by open().
    explicit SodiumSecretCipher(std::filesystem::path keyFile);

    /// Layout of the result: nonce (24 bytes), then the authenticated ciphertext.
    std::string seal(std::string_view plain) override;
    std::string open(std::string_view sealed) override;

    const std::filesystem::path& keyFile() const { return m_keyFile; }

private:
    std::filesystem::path m_keyFile;
};

}  // namespace vitrel::platform::posix
