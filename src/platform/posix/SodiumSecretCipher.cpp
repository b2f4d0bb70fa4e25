/*
 * Seals and opens short secrets with libsodium's secretbox under one random key kept in a file.
 * The key stays in memory only for the length of a call: seal() and open() each read it from disk
 * into a Key that wipes itself. Sealing creates a key when there is none and replaces one of the
 * wrong size, while opening throws in both cases. Several processes may start on the same folder,
 * so a new key is put in place in a way that lets the first one win and makes the others read it.
 */
#include "platform/posix/SodiumSecretCipher.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/secrets/SecretError.h"

namespace vitrel::platform::posix {

namespace logging = support::logging;
using support::secrets::SecretError;

namespace {

constexpr const char* kTag = "SecretProtector";

/// The key bytes, wiped when they go out of scope.
struct Key {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    Key() = default;
    // Not copyable, so that no second copy of the bytes is left behind by the wipe in the
    // destructor.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

// The outcomes on which sealing and opening differ; other trouble with the file is thrown by
// readKey().
enum class KeyState { Ok, Missing, WrongSize };

/// Closes a descriptor on every path.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        // A failed open() leaves a negative value here, which is no descriptor to close.
        if (fd >= 0) ::close(fd);
    }
};

std::string errnoText(int err) {
    return std::strerror(err);
}

void ensureSodium() {
    // sodium_init() gives 1 when the library was started before, so only a negative result is a
    // failure.
    if (sodium_init() < 0) throw SecretError("the encryption library cannot start");
}

/// Reads the key file into `key`. Tightens the file's permissions to 0600 when they are wider.
/// Throws SecretError for a file that exists but must not be used (not a regular file, another
/// owner, unreadable).
KeyState readKey(const std::filesystem::path& file, Key& key) {
    // With O_NOFOLLOW a symbolic link at this path fails to open. The checks below go through the
    // descriptor, not the path, so they apply to the very file that is read even if the name is
    // changed meanwhile.
    Fd f(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd < 0) {
        if (errno == ENOENT) return KeyState::Missing;
        throw SecretError("the key file cannot be opened: " + errnoText(errno));
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        throw SecretError("the key file cannot be examined: " + errnoText(errno));
    if (!S_ISREG(st.st_mode)) throw SecretError("the key file is not a regular file");
    if (st.st_uid != ::geteuid()) throw SecretError("the key file belongs to another user");
    // Any group or other bit counts: 0640 & 0077 leaves 0040, so the file is restricted.
    if ((st.st_mode & 0077) != 0) {
        if (::fchmod(f.fd, 0600) != 0)
            throw SecretError("the key file is readable by others and cannot be restricted: " +
                              errnoText(errno));
        logging::log(
            logging::Level::Warning,
            std::string(kTag) + " the key file was readable by others; restricted to 0600");
    }
    // The size must match exactly. The loop below stops after the key's length and would not
    // notice a file that is too long.
    if (st.st_size != static_cast<off_t>(key.bytes.size())) return KeyState::WrongSize;
    std::size_t got = 0;
    while (got < key.bytes.size()) {
        const ssize_t n = ::read(f.fd, key.bytes.data() + got, key.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SecretError("the key file cannot be read: " + errnoText(errno));
        // The file ended early although its size was right a moment ago: it was shortened in
        // between.
        if (n == 0) return KeyState::WrongSize;
        got += static_cast<std::size_t>(n);
    }
    return KeyState::Ok;
}

void writeAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        // Interrupted before anything was written: try again. A short write is no error either;
        // the loop goes on from `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SecretError("the key file cannot be written: " + errnoText(errno));
        done += static_cast<std::size_t>(n);
    }
}

/// Makes a new random key file without replacing one that another process made meanwhile:
/// the key is written to a private temporary file that is then hard-linked into place.
/// Returns false when a key file appeared in the meantime.
bool createKey(const std::filesystem::path& file, Key& key) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) throw SecretError("the data folder cannot be created: " + ec.message());

    // When this function returns false, `key` holds these bytes, which match no file; the caller
    // has to read the key file again before using it.
    randombytes_buf(key.bytes.data(), key.bytes.size());
    // The temporary file sits beside the final one because a hard link cannot cross file systems.
    // The process id keeps concurrent processes apart, and a leftover under the same name is
    // removed first, as O_EXCL would refuse it.
    std::filesystem::path temp = file;
    temp += ".tmp-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    {
        Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (f.fd < 0) throw SecretError("the key file cannot be created: " + errnoText(errno));
        try {
            // The mode given to open() is reduced by the creation mask; this sets exactly 0600.
            if (::fchmod(f.fd, 0600) != 0)
                throw SecretError("the key file cannot be restricted: " + errnoText(errno));
            writeAll(f.fd, key.bytes.data(), key.bytes.size());
            // The contents are flushed before the file gets its final name, so that the name does
            // not stand for a key that is not yet on disk.
            if (::fsync(f.fd) != 0)
                throw SecretError("the key file cannot be flushed: " + errnoText(errno));
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    // link() fails with EEXIST when the name is taken, where rename() would replace the other
    // process's key and make values sealed with it unreadable.
    const int linked = ::link(temp.c_str(), file.c_str());
    // Saved at once, because the unlink() below may change errno.
    const int linkErr = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return true;
    if (linkErr == EEXIST) return false;
    throw SecretError("the key file cannot be put in place: " + errnoText(linkErr));
}

/// The key for sealing: the existing one, or a new one when there is none. A key file of the
/// wrong size can decrypt nothing; it is kept aside for inspection and replaced.
void keyForSealing(const std::filesystem::path& file, Key& key) {
    // A damaged file takes two rounds: the first moves it aside, the second finds none and creates
    // one. The third is for losing that creation to another process and reading its key.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (readKey(file, key)) {
            case KeyState::Ok:
                return;
            case KeyState::Missing:
                if (createKey(file, key)) {
                    logging::TaggedLogger::info(kTag, "created a new key file");
                    return;
                }
                break;  // another process made one: read it
            case KeyState::WrongSize: {
                const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
                std::filesystem::path aside = file;
                // The time in milliseconds keeps files set aside earlier from being overwritten.
                aside += ".corrupt-" + std::to_string(stamp);
                std::error_code ec;
                std::filesystem::rename(file, aside, ec);
                if (ec)
                    throw SecretError("the damaged key file cannot be moved aside: " +
                                      ec.message());
                logging::TaggedLogger::error(
                    kTag, "the key file was damaged; kept as " +
                              support::format::pathToUtf8(aside.filename()) +
                              " and replaced, values protected with it cannot be read any more");
                break;
            }
        }
    }
    throw SecretError("the key file keeps changing");
}

}  // namespace

SodiumSecretCipher::SodiumSecretCipher(std::filesystem::path keyFile)
    : m_keyFile(std::move(keyFile)) {
    // Done here because seal() and open() use the library without starting it themselves.
    ensureSodium();
}

std::string SodiumSecretCipher::seal(std::string_view plain) {
    Key key;
    keyForSealing(m_keyFile, key);

    // Room for nonce, authentication tag and text: 5 bytes of text give 24 + 16 + 5 = 45.
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A new nonce for each value: secretbox loses its secrecy when a nonce is repeated under one
    // key. It is no secret itself and travels in front of the ciphertext.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.bytes.data());
    return out;
}

std::string SodiumSecretCipher::open(std::string_view sealed) {
    constexpr std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Also keeps the subtraction below from wrapping round. Exactly 40 bytes is allowed: that is a
    // sealed empty text.
    if (sealed.size() < overhead) throw SecretError("the protected value is too short");

    Key key;
    // No key is made here, since a new one could not open a value sealed earlier.
    switch (readKey(m_keyFile, key)) {
        case KeyState::Ok:
            break;
        case KeyState::Missing:
            throw SecretError("the key file is missing");
        case KeyState::WrongSize:
            throw SecretError("the key file is damaged");
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string plain(sealed.size() - overhead, '\0');
    // The length passed covers tag and ciphertext: of 45 sealed bytes, 21 go in and 5 come out.
    // The tag is checked before anything is decrypted.
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes.data());
    if (rc != 0)
        throw SecretError(
            "the protected value does not match the key (altered, or made with another key)");
    return plain;
}

}  // namespace vitrel::platform::posix
