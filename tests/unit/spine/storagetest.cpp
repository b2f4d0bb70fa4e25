/*
 * Checks the key and value store that keeps its data in preferences.json in a given folder. After
 * init a write changes memory and then the file at once, unless writes are held back. Reads come
 * from memory, so the tests open a second store over the same folder to see what is really on
 * disk.
 */
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/storage/ToolsStorage.h"
#include "testsupport/TestFiles.h"

using vitrel::support::storage::ToolsStorage;
namespace fs = std::filesystem;

namespace {
// The quotes need escaping in JSON and the Cyrillic letters take more than one byte, so both must
// survive the round trip.
const std::string kPayload = "{\"id\":\"Точка\"}";
// Finds copies by the start of their names, since what follows the prefix differs from copy to
// copy.
std::vector<fs::path> corruptCopies(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename().string().rfind("preferences.json.corrupt-", 0) == 0)
            found.push_back(e.path());
    }
    return found;
}
}  // namespace

class StorageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsBackWhatItWroteAcrossRestarts() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        {
            // The inner block destroys this store before the second one opens the file, as on a
            // restart.
            ToolsStorage s(folder);
            s.init();
            // The nullable getter tells an absent key from an empty text. The plain getters give
            // an empty string and false instead.
            QVERIFY(!s.getStringNullable("ServicePayloads.keyPayload"));
            QCOMPARE(s.getString("ServicePayloads.keyPayload"), std::string());
            QCOMPARE(s.getBool("ServiceMirvelDebug.keyDebugEnabled"), false);
            s.putString("ServicePayloads.keyPayload", kPayload);
            s.putBool("ServiceMirvelDebug.keyDebugEnabled", true);
            // a read right after a write sees the new value
            QCOMPARE(s.getString("ServicePayloads.keyPayload"), kPayload);
            QCOMPARE(s.getBool("ServiceMirvelDebug.keyDebugEnabled"), true);
            s.putString("ServiceDevice.keyDeviceName", "till-1");
            s.remove("ServiceDevice.keyDeviceName");
        }
        ToolsStorage again(folder);
        again.init();
        QCOMPARE(again.getString("ServicePayloads.keyPayload"), kPayload);
        QCOMPARE(again.getBool("ServiceMirvelDebug.keyDebugEnabled"), true);
        QVERIFY(!again.getStringNullable("ServiceDevice.keyDeviceName"));
        // The name of the temporary file must be free again after the last write.
        QVERIFY(!fs::exists(folder / "preferences.json.tmp"));
    }

    void heldWritesReachTheDiskOnceReleased() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        ToolsStorage s(folder);
        s.init();
        // The limit is far longer than the test runs, so only the release below can bring the
        // values to the disk.
        s.holdWrites(std::chrono::minutes(1));
        s.putString("ServiceTerminals.keyTerminalId", "t-1");
        s.putBool("ServiceMirvelDebug.keyDebugEnabled", true);
        // Holding delays the file and not the memory: the value can be read at once.
        QCOMPARE(s.getString("ServiceTerminals.keyTerminalId"), std::string("t-1"));
        QVERIFY(!fs::exists(folder / "preferences.json"));
        s.releaseWrites();
        // Opens a new store at each call, so it reports the file and not the memory of s. For the
        // first values it gives "t-1|on".
        auto reread = [&] {
            ToolsStorage other(folder);
            other.init();
            return other.getString("ServiceTerminals.keyTerminalId") + "|" +
                   (other.getBool("ServiceMirvelDebug.keyDebugEnabled") ? "on" : "off");
        };
        QCOMPARE(reread(), std::string("t-1|on"));
        // Released: the next write goes to the disk at once.
        s.putString("ServiceTerminals.keyTerminalId", "t-2");
        QCOMPARE(reread(), std::string("t-2|on"));
    }

    // No frame comes (a monitor that is off): what is held reaches the disk after the limit.
    void heldWritesReachTheDiskAfterTheLimit() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        ToolsStorage s(folder);
        s.init();
        s.holdWrites(std::chrono::milliseconds(50));
        s.putString("ServiceTerminals.keyTerminalId", "t-1");
        QVERIFY(!fs::exists(folder / "preferences.json"));
        // The waiting macro runs the event loop, which lets the limit of 50 ms pass and the held
        // write happen without a release.
        QTRY_VERIFY(fs::exists(folder / "preferences.json"));
        ToolsStorage other(folder);
        other.init();
        QCOMPARE(other.getString("ServiceTerminals.keyTerminalId"), std::string("t-1"));
    }

    void unchangedValueIsNotWrittenAgain() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        ToolsStorage s(folder);
        s.init();
        s.putBool("ServiceMirvelDebug.keyDebugEnabled", true);
        s.putString("text", "a");
        // The deleted file is the probe: any write would create it again, so its absence after the
        // next three calls shows that none took place.
        fs::remove(folder / "preferences.json");
        s.putBool("ServiceMirvelDebug.keyDebugEnabled", true);
        s.putString("text", "a");
        s.remove("absent");
        QVERIFY(!fs::exists(folder / "preferences.json"));
        // A changed value writes the whole store and not just its own key, so the flag from before
        // the deletion is back in the file too.
        s.putString("text", "b");
        ToolsStorage other(folder);
        other.init();
        QCOMPARE(other.getString("text"), std::string("b"));
        QCOMPARE(other.getBool("ServiceMirvelDebug.keyDebugEnabled"), true);
    }

    // After a failed write the file is behind memory: storing the same value again writes it.
    void failedWriteIsRetriedByTheSameValue() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        ToolsStorage s(folder);
        s.init();
        // Made after init, so the store opens normally and only the later write fails.
        fs::create_directory(folder / "preferences.json");  // the file cannot replace a folder
        s.putString("pairing", "kept");
        fs::remove(folder / "preferences.json");
        // Memory already holds this value, and after a successful write the call would be skipped.
        // It writes here because the store remembers that the file is behind.
        s.putString("pairing", "kept");
        ToolsStorage other(folder);
        other.init();
        QCOMPARE(other.getString("pairing"), std::string("kept"));
    }

    void typesDoNotCross() {
        QTemporaryDir dir;
        ToolsStorage s(dir.path().toStdString());
        s.init();
        s.putBool("flag", true);
        s.putString("text", "true");
        // Neither getter converts: a flag is not readable as text, and the text "true" does not
        // count as a set flag.
        QVERIFY(!s.getStringNullable("flag"));
        QCOMPARE(s.getBool("text"), false);
    }

    void unreadableFileIsMovedAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("{\"a\": \"b");
        // This is valid JSON, but the store needs an object with keys at the top level.
        QTest::newRow("not an object") << QByteArray("[\"a\"]");
        // The bytes 0xff and 0xfe never occur in valid UTF-8, while the JSON around them is well
        // formed.
        QTest::newRow("invalid utf-8") << QByteArray("{\"a\": \"\xff\xfe\"}");
        // The length is given because the first byte is zero and would otherwise end the array at
        // once.
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02", 3);
    }
    void unreadableFileIsMovedAside() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        QVERIFY(vitrel::testsupport::writeFile(folder / "preferences.json", content.toStdString()));

        ToolsStorage s(folder);
        s.init();
        // A damaged file does not keep the store from opening; it starts empty and can be written,
        // as the end of this test shows.
        QVERIFY(s.isOpen());
        QVERIFY(!s.getStringNullable("a"));
        const auto copies = corruptCopies(folder);
        QCOMPARE(copies.size(), size_t(1));
        std::ifstream in(copies.front(), std::ios::binary);
        // The additional parentheses keep the compiler from reading this line as the declaration
        // of a function.
        const std::string kept((std::istreambuf_iterator<char>(in)), {});
        QCOMPARE(QByteArray::fromStdString(kept), content);  // nothing stored is lost

        s.putString("a", "fresh");
        ToolsStorage again(folder);
        again.init();
        QCOMPARE(again.getString("a"), std::string("fresh"));
    }

    // A value of a foreign type costs only its key: the pairing beside it stays, and the next
    // write drops the foreign value.
    void valueOfAForeignTypeIsLeftOutAlone() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        QVERIFY(vitrel::testsupport::writeFile(folder / "preferences.json",
                                               "{\"ServicePayloads.keyPayload\": \"p\", \"a\": 5, "
                                               "\"b\": {\"c\": true}, \"d\": true}"));
        ToolsStorage s(folder);
        s.init();
        QCOMPARE(s.getString("ServicePayloads.keyPayload"), std::string("p"));
        QVERIFY(s.getBool("d"));
        QVERIFY(!s.getStringNullable("a"));
        // The file as a whole is readable, so it is not set aside: the number and the nested
        // object are skipped and the other two entries load.
        QVERIFY(corruptCopies(folder).empty());
    }

    // A write before init would replace the file with an empty store: it is refused.
    void writeBeforeInitIsRefused() {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        QVERIFY(vitrel::testsupport::writeFile(folder / "preferences.json",
                                               "{\"ServicePayloads.keyPayload\": \"p\"}"));
        // This store never gets init, so it knows nothing of the entry on disk. Each of the three
        // calls would change the file if it went through.
        ToolsStorage early(folder);
        early.putString("k", "v");
        early.putBool("f", true);
        early.remove("ServicePayloads.keyPayload");
        ToolsStorage s(folder);
        s.init();
        // Still present, so the early remove was refused as well as the two writes.
        QCOMPARE(s.getString("ServicePayloads.keyPayload"), std::string("p"));
        QVERIFY(!s.getStringNullable("k"));
    }

    // A Cyrillic folder (a Windows profile named in Russian) and no temporary file left behind.
    void cyrillicFolderAndNoLeftovers() {
        QTemporaryDir dir;
        // The u8 prefix makes the path convert from UTF-8 on every platform, also where narrow
        // strings use another encoding. The folder does not exist yet; the store has to create it.
        const fs::path folder = fs::path(dir.path().toStdString()) / fs::path(u8"Профиль");
        {
            ToolsStorage s(folder);
            s.init();
            s.putString("k", "значение");
        }
        ToolsStorage again(folder);
        again.init();
        QCOMPARE(again.getString("k"), std::string("значение"));
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // Compares the whole folder content, so a leftover under any name would show.
        QCOMPARE(names, std::vector<std::string>{"preferences.json"});
    }

    void unwritableFolderKeepsValuesInMemory() {
        QTemporaryDir dir;
        const fs::path folder = fs::path(dir.path().toStdString()) / "ro";
        fs::create_directories(folder);
        // The folder can still be entered and listed, but no file can be created in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        ToolsStorage s(folder);
        s.init();
        s.putString("k", "v");  // logged as a failure, never thrown
        // The value stays usable for this run although it did not reach the disk. The check looks
        // only at memory, so it also holds for a user whom the folder rights do not bind.
        QCOMPARE(s.getString("k"), std::string("v"));
        // Gives the rights back before QTemporaryDir deletes the tree.
        fs::permissions(folder, fs::perms::owner_all);
    }
};

QTEST_GUILESS_MAIN(StorageTest)
#include "storagetest.moc"
