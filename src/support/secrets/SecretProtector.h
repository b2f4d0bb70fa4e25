#pragma once
// Protection at rest of the secrets kept in the preferences (tokens, the connect reply, the
// debug secret). A protected value is text: the marker "enc:v1:" followed by base64 of what the
// cipher made; the start-up gives the platform's cipher for the current user.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vitrel::support::secrets {

class SecretCipher;

class SecretProtector {
public:
    static constexpr std::string_view kMarker = "enc:v1:";

    /// Throws SecretError without a cipher.
    explicit SecretProtector(std::unique_ptr<SecretCipher> cipher);
    ~SecretProtector();
    SecretProtector(const SecretProtector&) = delete;
    SecretProtector& operator=(const SecretProtector&) = delete;

    /// The text to store in place of `text`. Throws SecretError when the platform cannot
    /// protect it (for example the data folder is not writable); the message never holds `text`.
    std::string protect(std::string_view text) const;

    /// The original text of a stored value. A value without the marker was stored before
    /// protection existed and is given back as it is. A marked value that cannot be read (key
    /// lost, value altered, not base64) gives nothing and one error line without the value.
    /// Never throws.
    std::optional<std::string> unprotect(std::string_view stored) const;

    /// Whether `stored` carries the marker of a protected value.
    static bool isProtected(std::string_view stored);

private:
    std::unique_ptr<SecretCipher> m_cipher;
};

}  // namespace vitrel::support::secrets
