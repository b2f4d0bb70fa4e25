/*
 * Seals and opens secrets through DPAPI, with no key handled here. Both directions wrap their
 * input and the same entropy text as blobs, forbid any system prompt, and copy the result into a
 * string before the system's buffer is freed. Failures are thrown as SecretError with the Windows
 * error number.
 */
#include "platform/windows/DpapiSecretCipher.h"

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <dpapi.h>
#include <windows.h>

#include <limits>
#include <string>

#include "support/secrets/SecretError.h"

namespace vitrel::platform::windows {

namespace {

using support::secrets::SecretError;

// Binds the values to this program: another program of the same user needs this text too.
constexpr char kEntropy[] = "vitrel-display secrets v1";

// The blob borrows the bytes, which must outlive it. The cast is needed because DATA_BLOB has no
// const pointer; these are inputs only.
DATA_BLOB blobOf(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        throw SecretError("the value is too large");
    DATA_BLOB blob;
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    blob.cbData = static_cast<DWORD>(bytes.size());
    return blob;
}

/// Frees what DPAPI allocated, wiping it first when it held a plain value.
struct LocalBlob {
    DATA_BLOB blob{0, nullptr};
    bool wipe = false;
    ~LocalBlob() {
        // Still null when the DPAPI call failed, so there is nothing to free.
        if (!blob.pbData) return;
        if (wipe) SecureZeroMemory(blob.pbData, blob.cbData);
        LocalFree(blob.pbData);
    }
};

std::string lastErrorText(const char* what) {
    return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

std::string DpapiSecretCipher::seal(std::string_view plain) {
    DATA_BLOB in = blobOf(plain);
    // Leaves out the terminating zero. open() must pass the same bytes: values sealed with another
    // text cannot be opened.
    DATA_BLOB entropy = blobOf(std::string_view(kEntropy, sizeof(kEntropy) - 1));
    LocalBlob out;
    if (!CryptProtectData(&in, L"vitrel", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out.blob))
        throw SecretError(lastErrorText("the value cannot be protected"));
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

std::string DpapiSecretCipher::open(std::string_view sealed) {
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB entropy = blobOf(std::string_view(kEntropy, sizeof(kEntropy) - 1));
    LocalBlob out;
    out.wipe = true;
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out.blob))
        throw SecretError(lastErrorText("the protected value cannot be read"));
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
}

}  // namespace vitrel::platform::windows

#endif  // _WIN32
