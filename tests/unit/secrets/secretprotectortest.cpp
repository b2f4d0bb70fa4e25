/*
 * Encrypts secrets with a key kept in a file of the user, reads them back, and checks what happens
 * when the stored text or the key is damaged. Each protector gets its own cipher over the same
 * folder, so a second protector plays the part of the next program start. Before each case a
 * logger that records into memory goes into the registry. The tests use that record both to find
 * the expected errors and to prove that no secret was written to the log.
 */
#include <sys/stat.h>

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/PrivateData.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/Logger.h"
#include "support/logging/OutputEvent.h"
#include "support/logging/SupportPrinter.h"
#include "support/registry/ServiceRegistry.h"
#include "support/secrets/ProtectedStorage.h"
#include "support/secrets/SecretCipher.h"
#include "support/secrets/SecretError.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

using namespace vitrel::support;
using secrets::SecretProtector;
namespace fs = std::filesystem;

namespace {

// The log checks search for the r-42 inside this text. If it changes here, they must change too,
// or they would pass without checking anything.
const std::string kAuthData =
    R"({"access_token":"eyJhbGciOi.payload.sig","refresh_token":"r-42","token_type":"bearer"})";

// Keeps the events in memory instead of printing them. errorLines picks out the Error level for
// counting, while all joins every level, so a secret that leaks into a warning or debug line is
// found as well.
struct RecordingOutput final : logging::LogOutput {
    std::vector<logging::OutputEvent> events;
    void output(const logging::OutputEvent& e) override { events.push_back(e); }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> lines;
        for (const auto& e : events)
            if (e.level == logging::Level::Error) lines.push_back(e.text());
        return lines;
    }
    std::string all() const {
        std::string text;
        for (const auto& e : events) text += e.text() + "\n";
        return text;
    }
};

// Uses lstat, so a symbolic link is judged by itself and not by its target. The mask drops the
// file type bits: 0100600 becomes 0600. A file that cannot be examined gives 0.
unsigned modeOf(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Needs a stored text with the marker and a body that is not empty. It decodes the body, flips one
// bit in the middle byte and encodes it again. The result is still well-formed base64 of the same
// length, so only the integrity check of the cipher can notice the change.
std::string withFlippedByte(const std::string& stored) {
    const auto body = stored.substr(SecretProtector::kMarker.size());
    QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(body));
    raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x01);
    return std::string(SecretProtector::kMarker) + raw.toBase64().toStdString();
}

}  // namespace

class SecretProtectorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the logger, so the test can read the events while the logger goes on adding to
    // them.
    std::shared_ptr<RecordingOutput> m_log;

    // The folder is not created by init. Tests that place files in it must create it first; the
    // others leave that to the code under test.
    fs::path folder() const { return fs::path(m_dir->path().toStdString()) / "data"; }
    fs::path keyFile() const { return folder() / "secret.key"; }
    // This user's cipher, as the start-up makes it, with the key file in the test's folder.
    std::unique_ptr<secrets::SecretCipher> cipher() const {
        return vitrel::platform::userSecretCipher(folder());
    }

private Q_SLOTS:
    void init() {
        // A new folder for each data row, so no row finds the key made by the row before it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_log = std::make_shared<RecordingOutput>();
        registry::ServiceRegistry::instance().registerSingleton<logging::Logger>(
            std::make_shared<logging::Logger>(std::make_shared<logging::LogFilterAll>(),
                                              std::make_shared<logging::SupportPrinter>(), m_log));
    }
    void cleanup() {
        // The registry lets go of the logger first; after that the temporary folder and the key in
        // it are deleted.
        registry::ServiceRegistry::instance().reset();
        m_dir.reset();
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("auth data") << QByteArray::fromStdString(kAuthData);
        QTest::newRow("cyrillic") << QByteArray(R"({"name":"Кафе «Ёлка»","pin":"1234"})");
        QTest::newRow("empty") << QByteArray();
        // The length is given because the text holds a zero byte: without it the array would end
        // after the first letter. The four bytes are a, 0, b and 0xff.
        QTest::newRow("binary with zero bytes") << QByteArray("a\0b\xff", 4);
        QTest::newRow("1 MB") << QByteArray(1 << 20, 'x');
    }
    void roundTrip() {
        QFETCH(QByteArray, text);
        const std::string plain = text.toStdString();
        SecretProtector protector(cipher());

        const std::string stored = protector.protect(plain);
        QVERIFY(SecretProtector::isProtected(stored));
        // A very short text could turn up in the encoded form by chance, and an empty one is found
        // in any string, so the search is made only from four bytes on.
        if (plain.size() > 3) QVERIFY(stored.find(plain) == std::string::npos);
        // a fresh nonce each time: equal secrets do not give equal stored texts
        QVERIFY(protector.protect(plain) != stored);

        // another protector over the same folder (the next start) reads it
        SecretProtector next(cipher());
        QCOMPARE(next.unprotect(stored), std::optional<std::string>(plain));
        // A normal round trip, including the making of the first key, logs no error.
        QVERIFY(m_log->errorLines().empty());
    }

    void plainValueIsReadAsItIs_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("json object") << QByteArray::fromStdString(kAuthData);
        QTest::newRow("empty") << QByteArray();
        // The marker counts only at the very start. With a space before it the text is plain and
        // comes back unchanged.
        QTest::newRow("marker not at start") << QByteArray(" enc:v1:AAAA");
        QTest::newRow("cyrillic") << QByteArray("\"Точка\"");
    }
    void plainValueIsReadAsItIs() {
        QFETCH(QByteArray, stored);
        SecretProtector protector(cipher());
        QCOMPARE(protector.unprotect(stored.toStdString()),
                 std::optional<std::string>(stored.toStdString()));
        // reading plain values never makes a key
        QVERIFY(!fs::exists(keyFile()));
    }

    // The first four rows damage the stored text, the last three the key file. The caller sees the
    // same in each case: no value, and one error in the log.
    void unreadableValueIsAbsentAndLoggedWithoutIt_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("altered ciphertext") << "flip";
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("not base64") << "garbage";
        QTest::newRow("marker only") << "marker";
        QTest::newRow("key file lost") << "lose key";
        QTest::newRow("key file replaced") << "other key";
        QTest::newRow("key file cut short") << "short key";
    }
    void unreadableValueIsAbsentAndLoggedWithoutIt() {
        QFETCH(QString, damage);
        // This temporary protector also creates the key file that the key rows below then remove,
        // replace or shorten.
        std::string stored = SecretProtector(cipher()).protect(kAuthData);
        if (damage == "flip") stored = withFlippedByte(stored);
        // Twelve characters are three whole base64 groups, so what is left still decodes; the
        // damage shows only as missing bytes at the end.
        if (damage == "truncate") stored.resize(stored.size() - 12);
        if (damage == "garbage") stored = std::string(SecretProtector::kMarker) + "%%not*base64%%";
        if (damage == "marker") stored = std::string(SecretProtector::kMarker);
        if (damage == "lose key") fs::remove(keyFile());
        // Protecting any text after the removal makes a new and valid key. Nothing is wrong with
        // the file then, but it does not fit the older text.
        if (damage == "other key") {
            fs::remove(keyFile());
            (void)SecretProtector(cipher()).protect("makes a new key");
        }
        // Half of the 32 bytes a full key has.
        if (damage == "short key") fs::resize_file(keyFile(), 16);
        // Drops what the preparation logged, so the count below covers the read alone.
        m_log->events.clear();

        SecretProtector protector(cipher());
        QCOMPARE(protector.unprotect(stored), std::nullopt);
        const auto errors = m_log->errorLines();
        // Exactly one line: a failed read must not be silent, nor be reported again by each layer
        // it passes through.
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY(errors.front().find("SecretProtector") != std::string::npos);
        QVERIFY(m_log->all().find("r-42") == std::string::npos);
        // In the marker only row the rest is empty, and searching for an empty string always
        // succeeds, so the check would fail without this condition.
        if (stored.size() > SecretProtector::kMarker.size())
            QVERIFY(m_log->all().find(stored.substr(SecretProtector::kMarker.size())) ==
                    std::string::npos);
        if (damage == "lose key") QVERIFY(!fs::exists(keyFile()));  // reading never makes a key
    }

    void keyFileIsPrivateToTheUser() {
        SecretProtector protector(cipher());
        const std::string stored = protector.protect(kAuthData);
        QVERIFY(fs::is_regular_file(keyFile()));
        // 0600 lets the owner read and write and gives nobody else any right.
        QCOMPARE(modeOf(keyFile()), 0600u);
        QCOMPARE(fs::file_size(keyFile()), std::uintmax_t(32));

        // opened up by someone: still read, and restricted again with a warning
        fs::permissions(keyFile(), fs::perms::owner_read | fs::perms::owner_write |
                                       fs::perms::group_read | fs::perms::others_read);
        QCOMPARE(protector.unprotect(stored), std::optional<std::string>(kAuthData));
        // The read itself put the mode back; no protect call was needed for it.
        QCOMPARE(modeOf(keyFile()), 0600u);
        QVERIFY(m_log->all().find("[W]") != std::string::npos);
    }

    void damagedKeyIsSetAsideWhenProtecting() {
        fs::create_directories(folder());
        { std::ofstream(keyFile(), std::ios::binary) << "too short"; }
        // Sets the mode a proper key file has, so that the length of nine bytes is the only thing
        // wrong with it.
        fs::permissions(keyFile(), fs::perms::owner_read | fs::perms::owner_write);

        SecretProtector protector(cipher());
        // Protecting needs a usable key, so it replaces the damaged one. A read in the same
        // situation only fails and leaves the file alone.
        const std::string stored = protector.protect("Точка продаж");
        QCOMPARE(protector.unprotect(stored), std::optional<std::string>("Точка продаж"));
        QCOMPARE(fs::file_size(keyFile()), std::uintmax_t(32));
        int asides = 0;
        // rfind with position 0 tests whether the name starts with the prefix. The result counts
        // as 0 or 1, and the total of one shows that the old key was kept under another name and
        // not deleted.
        for (const auto& e : fs::directory_iterator(folder()))
            asides += e.path().filename().string().rfind("secret.key.corrupt-", 0) == 0;
        QCOMPARE(asides, 1);
    }

    void unusableKeyPathRefusesToProtect_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("folder") << "folder";
    }
    void unusableKeyPathRefusesToProtect() {
        QFETCH(QString, what);
        fs::create_directories(folder());
        if (what == "link") {
            // The target holds 32 bytes, the length of a real key, so it can be refused only
            // because the path is a link.
            const fs::path elsewhere = fs::path(m_dir->path().toStdString()) / "elsewhere.key";
            { std::ofstream(elsewhere, std::ios::binary) << std::string(32, 'k'); }
            fs::create_symlink(elsewhere, keyFile());
        } else {
            fs::create_directory(keyFile());
        }
        SecretProtector protector(cipher());
        // Refusal is an exception and not an empty or plain result, so a caller cannot store the
        // secret unencrypted by mistake.
        QVERIFY_THROWS_EXCEPTION(secrets::SecretError, (void)protector.protect(kAuthData));
    }

    void protectedStorage() {
        // The raw store and the protected one work on the same entries. Writing through one and
        // reading through the other shows what is really kept.
        storage::ToolsStorage store(folder());
        store.init();
        SecretProtector protector(cipher());
        secrets::ProtectedStorage secure(store, protector);
        const std::string key = "ServiceAuth.keyStorageAuthData";

        QCOMPARE(secure.getStringNullable(key), std::nullopt);

        // a plain value from before protection is still read, and written protected next time
        store.putString(key, kAuthData);
        QCOMPARE(secure.getStringNullable(key), std::optional<std::string>(kAuthData));
        secure.putString(key, kAuthData);
        QVERIFY(SecretProtector::isProtected(store.getString(key)));
        QCOMPARE(secure.getStringNullable(key), std::optional<std::string>(kAuthData));

        // a value that cannot be read any more is removed
        fs::remove(keyFile());
        // The failed read also deletes the entry, so later reads find a plain absence and not the
        // same error again.
        QCOMPARE(secure.getStringNullable(key), std::nullopt);
        QCOMPARE(store.getStringNullable(key), std::nullopt);
        QVERIFY(m_log->all().find("r-42") == std::string::npos);
    }
};

QTEST_GUILESS_MAIN(SecretProtectorTest)
#include "secretprotectortest.moc"
