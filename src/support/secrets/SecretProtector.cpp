/*
 * Wraps a cipher's bytes as text that a preferences file can hold, and unwraps them again.
 * protect() seals, encodes as base64 and puts the marker in front; unprotect() undoes this in
 * reverse order. The marker alone decides whether a stored value is decoded or handed back
 * unchanged.
 */
#include "support/secrets/SecretProtector.h"

#include <QByteArray>

#include "support/logging/Log.h"
#include "support/secrets/SecretCipher.h"
#include "support/secrets/SecretError.h"

namespace vitrel::support::secrets {

namespace {

constexpr const char* kTag = "SecretProtector";

}  // namespace

SecretProtector::SecretProtector(std::unique_ptr<SecretCipher> cipher)
    : m_cipher(std::move(cipher)) {
    if (!m_cipher) throw SecretError("no cipher given");
}

SecretProtector::~SecretProtector() = default;

bool SecretProtector::isProtected(std::string_view stored) {
    // substr() shortens its count to what is there, so a text shorter than the marker, even an
    // empty one, simply compares unequal.
    return stored.substr(0, kMarker.size()) == kMarker;
}

std::string SecretProtector::protect(std::string_view text) const {
    const std::string sealed = m_cipher->seal(text);
    const QByteArray encoded =
        QByteArray::fromRawData(sealed.data(), static_cast<qsizetype>(sealed.size())).toBase64();
    std::string out(kMarker);
    out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return out;
}

std::optional<std::string> SecretProtector::unprotect(std::string_view stored) const {
    if (!isProtected(stored)) return std::string(stored);
    try {
        const std::string_view body = stored.substr(kMarker.size());
        // Without the abort option Qt skips characters outside the base64 alphabet, and a damaged
        // value would reach the cipher as different bytes instead of failing here.
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) throw SecretError("the protected value is not base64");
        const QByteArray& bytes = decoded.decoded;
        return m_cipher->open(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& e) {
        logging::TaggedLogger::error(
            kTag, std::string("stored secret cannot be read, treated as absent: ") + e.what());
    } catch (...) {
        logging::TaggedLogger::error(kTag, "stored secret cannot be read, treated as absent");
    }
    return std::nullopt;
}

}  // namespace vitrel::support::secrets
